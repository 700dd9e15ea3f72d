# hlvd-host: a console host built on JUCE's own VST3 hosting. Its hosting code is a library so that
# the host-level tests load the built plug-in through exactly the code the harness uses.
include(${PROJECT_SOURCE_DIR}/tools/hlvd-host/Sources.cmake)

add_library(hlvd_hostkit STATIC ${HLVD_HOSTKIT_SOURCES})
target_include_directories(hlvd_hostkit PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(hlvd_hostkit PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_AU=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(hlvd_hostkit
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        hlvd_juce_config
        juce::juce_recommended_config_flags)
# Debian's JUCE takes libpng and libjpeg from the system and links them only into targets made by
# juce_add_plugin and its kin; juce_graphics needs them here too.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(hlvd_hostkit PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
# The screenshot reads what the X server shows through a connection of its own, and clicks and
# types into the window through the server's XTest extension.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_link_libraries(hlvd_hostkit PRIVATE PkgConfig::X11)
target_compile_definitions(hlvd_hostkit INTERFACE $<TARGET_PROPERTY:hlvd_hostkit,COMPILE_DEFINITIONS>)
target_include_directories(hlvd_hostkit INTERFACE $<TARGET_PROPERTY:hlvd_hostkit,INCLUDE_DIRECTORIES>)

add_executable(hlvd-host ${PROJECT_SOURCE_DIR}/tools/hlvd-host/Main.cpp)
target_link_libraries(hlvd-host PRIVATE hlvd_hostkit)
hlvd_warn(hlvd_hostkit)
hlvd_warn(hlvd-host)
add_dependencies(hlvd-host HalvaneDropout_VST3)
