# The plug-in in a real DAW: Ardour's headless Lua session tool loads, drives, stores and recalls it.
# One process runs one Ardour round for all its cases, so the cases are not discovered one by one.
add_executable(daw_tests ${CMAKE_CURRENT_LIST_DIR}/ArdourSessionTests.cpp)
target_link_libraries(daw_tests PRIVATE GTest::gtest_main hlvd_juce_dsp)
hlvd_warn(daw_tests)
add_dependencies(daw_tests HalvaneDropout_VST3)
target_compile_definitions(daw_tests PRIVATE
    HLVD_TEST_VST3_BUNDLE="$<TARGET_FILE_DIR:HalvaneDropout_VST3>/../..")
add_test(NAME daw.ardour COMMAND daw_tests)
set_tests_properties(daw.ardour PROPERTIES LABELS daw TIMEOUT 900)
