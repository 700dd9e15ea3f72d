set(HLVD_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditorScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditorRefresh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditorActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditorMenus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TesselEditorChoosers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoticesOverlay.cpp)
