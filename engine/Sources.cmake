set(HLVD_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CalibrationCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngineLanes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngineChain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropoutEngineArtefacts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterQuad.cpp)
