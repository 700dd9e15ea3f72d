set(HLVD_DSP_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngineTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectHostTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineEffectTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoiseEffectTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectGoldenTests.cpp)
