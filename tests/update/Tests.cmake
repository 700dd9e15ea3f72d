# Update checker tests: the signed list, the connection against a server the tests start on
# 127.0.0.1, the checker's whole flow and its cards (pictures land in <build>/pictures).
hlvd_add_test_executable(update_tests update
    ${PROJECT_SOURCE_DIR}/tests/update/UpdateListTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/PlatformTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/ConnectionTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/UpdateCheckerTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/UpdateWorkerTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/UpdateOverlayTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/BuildVersionTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/WithoutLibcurlTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/LocalHttpServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/update/UpdateTestMain.cpp)
target_link_libraries(update_tests PRIVATE hlvd_plugin_for_tests hlvd_resources nlohmann_json::nlohmann_json)
target_include_directories(update_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(update_tests PRIVATE HLVD_PICTURE_DIR="${CMAKE_BINARY_DIR}/pictures")

# A small module that pins itself as the plug-in does, to see a pinned module outlive its last
# close. gcc's unique symbols would keep any module loaded; the probe has none.
add_library(hlvd_pin_probe MODULE ${PROJECT_SOURCE_DIR}/tests/update/PinProbe.cpp
    ${PROJECT_SOURCE_DIR}/update/ModulePin.cpp)
target_include_directories(hlvd_pin_probe PRIVATE ${PROJECT_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(hlvd_pin_probe PRIVATE -fno-gnu-unique)
endif()
add_dependencies(update_tests hlvd_pin_probe)
target_compile_definitions(update_tests PRIVATE HLVD_PIN_PROBE="$<TARGET_FILE:hlvd_pin_probe>")
