# Figures for the record, never asserted. Run: build/bench/hlvd_bench
include(${PROJECT_SOURCE_DIR}/bench/Sources.cmake)
add_executable(hlvd_bench ${HLVD_BENCH_SOURCES})
target_link_libraries(hlvd_bench PRIVATE hlvd_dsp hlvd_juce_dsp benchmark::benchmark benchmark::benchmark_main)
hlvd_warn(hlvd_bench)
set_target_properties(hlvd_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The editor's paint figures need the plug-in's GUI code: an executable of their own, so that the
# DSP figures above stay free of it. Run: build/bench/hlvd_editor_bench
if(HLVD_BUILD_PLUGIN)
    add_executable(hlvd_editor_bench ${PROJECT_SOURCE_DIR}/bench/EditorBench.cpp
        ${PROJECT_SOURCE_DIR}/bench/UpdateCardBench.cpp ${PROJECT_SOURCE_DIR}/tests/update/LocalHttpServer.cpp)
    target_link_libraries(hlvd_editor_bench PRIVATE hlvd_plugin_for_tests hlvd_resources benchmark::benchmark
        nlohmann_json::nlohmann_json)
    target_include_directories(hlvd_editor_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    hlvd_warn(hlvd_editor_bench)
    set_target_properties(hlvd_editor_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# The callgrind driver of tools/profile-engine.sh: the engine in a shared object, as a host loads it.
add_library(hlvd_profile_engine SHARED ${PROJECT_SOURCE_DIR}/bench/ProfileEngine.cpp)
target_link_libraries(hlvd_profile_engine PRIVATE hlvd_dsp hlvd_juce_dsp)
hlvd_warn(hlvd_profile_engine)
add_executable(hlvd_profile ${PROJECT_SOURCE_DIR}/bench/ProfileMain.cpp)
target_link_libraries(hlvd_profile PRIVATE hlvd_profile_engine)
hlvd_warn(hlvd_profile)
set_target_properties(hlvd_profile hlvd_profile_engine PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
