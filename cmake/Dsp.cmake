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

# As the plug-in's own code: hidden symbols, so calls between engine units skip the PLT and the
# effects' generator is reached without __tls_get_addr, and link-time optimisation in Release
# (with GCC in parallel jobs, and so also on the link of whatever uses the library).
set_target_properties(hlvd_dsp PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(hlvd_dsp PRIVATE $<$<CONFIG:Release>:-flto=auto>)
    target_link_options(hlvd_dsp INTERFACE $<$<CONFIG:Release>:-flto=auto>)
else()
    target_link_libraries(hlvd_dsp PRIVATE juce::juce_recommended_lto_flags)
endif()
