set(HLVD_DSP_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngineTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectHostTests.cpp)
