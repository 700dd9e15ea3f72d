# hlvd-art: draws the editor's images into resources/images/ (they are committed). Not part of the
# normal build: `cmake --build <dir> --target art` builds and runs it.
juce_add_console_app(hlvd-art PRODUCT_NAME "hlvd-art")
target_sources(hlvd-art PRIVATE
    ${PROJECT_SOURCE_DIR}/tools/art/Main.cpp
    ${PROJECT_SOURCE_DIR}/tools/art/Scene.cpp
    ${PROJECT_SOURCE_DIR}/tools/art/Lettering.cpp)
target_include_directories(hlvd-art PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(hlvd-art PRIVATE
    JUCE_STANDALONE_APPLICATION=1
    HLVD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(hlvd-art PRIVATE
    juce::juce_gui_basics
    hlvd_juce_config
    juce::juce_recommended_config_flags)
set_target_properties(hlvd-art PROPERTIES EXCLUDE_FROM_ALL TRUE)
hlvd_warn(hlvd-art)

add_custom_target(art
    COMMAND hlvd-art "${PROJECT_SOURCE_DIR}/resources"
    DEPENDS hlvd-art
    COMMENT "Drawing the editor's images into resources/images"
    VERBATIM)
