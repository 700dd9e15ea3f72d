# engine/ and airwindows/: the sound of the plug-in. Compiled against the JUCE headers only;
# the module code comes from whoever links it (the plug-in, or hlvd_juce_dsp). An object library, so
# its objects land inside the plug-in's own archive and link order cannot leave JUCE symbols unresolved.
include(${PROJECT_SOURCE_DIR}/airwindows/Sources.cmake)
include(${PROJECT_SOURCE_DIR}/engine/Sources.cmake)

add_library(hlvd_dsp OBJECT ${HLVD_AIRWINDOWS_SOURCES} ${HLVD_ENGINE_SOURCES})
target_include_directories(hlvd_dsp PUBLIC
    ${PROJECT_SOURCE_DIR}
    $<TARGET_PROPERTY:juce::juce_dsp,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(hlvd_dsp PUBLIC hlvd_juce_config)
hlvd_warn(hlvd_dsp)
