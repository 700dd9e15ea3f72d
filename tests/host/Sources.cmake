set(HLVD_HOST_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HostTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostProgramTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostProgramChangeTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostEditorTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostParameterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostMenuTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenshotTests.cpp)
