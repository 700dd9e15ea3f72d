# One GoogleTest executable per layer, so a DSP change rebuilds little.
include(GoogleTest)

function(hlvd_add_test_executable name label)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest)
    # What the build must call itself wherever it shows or compares its version.
    target_compile_definitions(${name} PRIVATE HLVD_PROJECT_VERSION="${PROJECT_VERSION}")
    hlvd_warn(${name})
    set(properties LABELS ${label})
    # The editor tests' windows share one display, where a window opening in one test takes the
    # keyboard focus another test is using: they run one at a time (beside the other layers).
    if(label STREQUAL "editor")
        list(APPEND properties RESOURCE_LOCK shared-display)
    endif()
    gtest_discover_tests(${name}
        PROPERTIES ${properties}
        DISCOVERY_TIMEOUT 60)
endfunction()

include(${PROJECT_SOURCE_DIR}/tests/dsp/Sources.cmake)
hlvd_add_test_executable(dsp_tests dsp ${HLVD_DSP_TEST_SOURCES})
target_link_libraries(dsp_tests PRIVATE hlvd_dsp hlvd_juce_dsp GTest::gtest_main)
target_include_directories(dsp_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)

if(HLVD_BUILD_PLUGIN)
    include(${PROJECT_SOURCE_DIR}/tests/plugin/Sources.cmake)
    hlvd_add_test_executable(plugin_tests plugin
        ${HLVD_PLUGIN_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
    target_link_libraries(plugin_tests PRIVATE hlvd_plugin_for_tests)
    target_include_directories(plugin_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)

    # Loads the built VST3 through the host harness's own code, as a host would.
    include(${PROJECT_SOURCE_DIR}/tests/host/Sources.cmake)
    hlvd_add_test_executable(host_tests host
        ${HLVD_HOST_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/tests/host/HostTestMain.cpp)
    target_link_libraries(host_tests PRIVATE hlvd_hostkit)
    target_include_directories(host_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_dependencies(host_tests HalvaneDropout_VST3 hlvd-host)
    target_compile_definitions(host_tests PRIVATE
        HLVD_TEST_VST3_BUNDLE="$<TARGET_FILE_DIR:HalvaneDropout_VST3>/../.."
        HLVD_TEST_HOST_TOOL="$<TARGET_FILE:hlvd-host>"
        HLVD_TEST_UPDATE_HOST="${HLVD_UPDATE_HOST}"
        HLVD_PICTURE_DIR="${CMAKE_BINARY_DIR}/pictures"
        HLVD_TEST_CMAKE="${CMAKE_COMMAND}"
        HLVD_TEST_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
        HLVD_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        HLVD_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
        HLVD_TEST_VST3_INSTALL_DIR="${HLVD_VST3_INSTALL_DIR}"
        HLVD_TEST_SANITIZERS="${HLVD_SANITIZE}")
endif()

# Every layer is named here; include() stops the configure when a layer's file is missing, so a
# renamed file cannot drop a layer from CI unnoticed.
if(HLVD_BUILD_PLUGIN)
    include(${PROJECT_SOURCE_DIR}/tests/editor/Tests.cmake)
    include(${PROJECT_SOURCE_DIR}/tests/update/Tests.cmake)
    include(${PROJECT_SOURCE_DIR}/tests/daw/Tests.cmake)
endif()
