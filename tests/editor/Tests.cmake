# Editor tests: the widget kit and the window painted into images, and real windows under Xvfb;
# pictures land in <build>/pictures.
hlvd_add_test_executable(editor_tests editor
    ${PROJECT_SOURCE_DIR}/tests/editor/PaletteFontsTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/DrawTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/KeysTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/LedMeterTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/KnobTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/KnobPainterTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/LookAndFeelTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/ResourcesTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/NoticesOverlayTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/NoticesTextTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorWindowTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorSceneTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorRefreshTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorConcurrencyTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorActionsTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorMenusTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/EditorChoosersTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/LocalHttpServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ForgivingXErrors.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp)
target_link_libraries(editor_tests PRIVATE hlvd_plugin_for_tests hlvd_resources hlvd_notices)
# Its windows share a display with other test processes.
pkg_check_modules(HLVD_TEST_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(editor_tests PRIVATE PkgConfig::HLVD_TEST_X11)
target_compile_definitions(editor_tests PRIVATE HLVD_TESTS_OPEN_WINDOWS=1)
target_include_directories(editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(editor_tests PRIVATE HLVD_PICTURE_DIR="${CMAKE_BINARY_DIR}/pictures"
    HLVD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HLVD_FONT_DIR="${HLVD_FONT_DIR}"
    HLVD_VST3_SDK_DIR="${HLVD_VST3_SDK_DIR}"
    HLVD_NOTICES_TOOL="$<TARGET_FILE:hlvd-notices>")
add_dependencies(editor_tests hlvd-notices)

# The check that keeps the widget kit from including another floor of the house, on the kit and
# on made-up kit files.
add_test(NAME KitIncludes.AnIncludeOutsideTheKitStopsTheBuild
    COMMAND "${CMAKE_COMMAND}" "-DPROJECT_DIR=${PROJECT_SOURCE_DIR}"
        "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/kit-includes-test" -P "${PROJECT_SOURCE_DIR}/tests/editor/KitIncludesTest.cmake")
set_tests_properties(KitIncludes.AnIncludeOutsideTheKitStopsTheBuild PROPERTIES LABELS editor)
