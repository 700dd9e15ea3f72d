# The VST3 bundle as it ships on Linux: what its module needs to load, what it shows the host's
# process, and where `cmake --install` puts it. A bundle is copied from desktop to desktop, so its
# module needs no library beyond the C and C++ runtime and those every X11 desktop has.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

# Its own libsodium and expat (see hlvd_sodium), and nothing visible but the three VST3 entry
# points: no symbol of ours, of those archives or of the C++ library's templates can meet another
# copy in the host's process.
set_target_properties(HalvaneDropout_VST3 PROPERTIES HLVD_OWN_COPIES TRUE)
target_sources(HalvaneDropout_VST3 PRIVATE ${PROJECT_SOURCE_DIR}/plugin/Arc4Random.cpp)
set(hlvd_exports ${CMAKE_BINARY_DIR}/vst3-exports.map)
file(CONFIGURE OUTPUT ${hlvd_exports} CONTENT [[
{
    global: GetPluginFactory; ModuleEntry; ModuleExit;
    local: *;
};
]])
# JUCE's modules put ALSA on the link line, which a plug-in never calls: a library nothing uses is
# not needed (Debian's gcc does this by default, but not with sanitizers, nor do other toolchains).
target_link_options(HalvaneDropout_VST3 PRIVATE
    LINKER:--version-script=${hlvd_exports}
    LINKER:--exclude-libs,ALL
    LINKER:--as-needed)
set_property(TARGET HalvaneDropout_VST3 APPEND PROPERTY LINK_DEPENDS ${hlvd_exports})

# Under the install prefix always, so that `cmake --install --prefix` and DESTDIR decide where it
# lands; hosts scan /usr/lib/vst3, /usr/local/lib/vst3 and ~/.vst3.
set(HLVD_VST3_INSTALL_DIR "lib/vst3" CACHE STRING
    "Folder under the install prefix where `cmake --install` puts the VST3 bundle")
if(IS_ABSOLUTE "${HLVD_VST3_INSTALL_DIR}")
    message(FATAL_ERROR
        "HLVD_VST3_INSTALL_DIR is ${HLVD_VST3_INSTALL_DIR}, but it must be a folder under the install "
        "prefix, so that `cmake --install --prefix` and DESTDIR apply to it. For ~/.vst3 configure with "
        "-DCMAKE_INSTALL_PREFIX=\"$HOME\" -DHLVD_VST3_INSTALL_DIR=.vst3")
endif()

get_target_property(hlvd_product HalvaneDropout JUCE_PRODUCT_NAME)
set(hlvd_module_dir "${HLVD_VST3_INSTALL_DIR}/${hlvd_product}.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
install(TARGETS HalvaneDropout_VST3 LIBRARY DESTINATION "${hlvd_module_dir}" COMPONENT vst3)
# Stripped where it is installed; the build folder's module keeps its debug information.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${hlvd_module_dir}/$<TARGET_FILE_NAME:HalvaneDropout_VST3>\"
    COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT vst3)
