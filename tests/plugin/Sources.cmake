set(HLVD_PLUGIN_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParametersTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllocationTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/AllocationCounter.cpp)
