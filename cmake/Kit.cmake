# kit/: the widget kit. Compiled on its own, with the plug-in's JUCE settings, against an include
# root that holds kit/ alone, so that an include of plugin/ or editor/ from the kit fails to build.
# An object library, like hlvd_dsp, so its objects land inside the plug-in's own archive.
add_library(hlvd_kit OBJECT ${HLVD_KIT_SOURCES})

set(hlvd_kit_root "${CMAKE_CURRENT_BINARY_DIR}/kit-root")
file(MAKE_DIRECTORY "${hlvd_kit_root}")
if(CMAKE_HOST_WIN32)
    # Symbolic links need a privilege on Windows; there the kit sees the whole tree.
    set(hlvd_kit_root "${PROJECT_SOURCE_DIR}")
else()
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/kit" "${hlvd_kit_root}/kit" SYMBOLIC)
endif()

# Everything the plug-in's shared code is compiled with, but the source root (which the plug-in and
# the DSP library put on the include path).
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" hlvd_root_pattern "${PROJECT_SOURCE_DIR}")
target_include_directories(hlvd_kit PRIVATE
    "${hlvd_kit_root}"
    "$<FILTER:$<TARGET_PROPERTY:HalvaneDropout,INCLUDE_DIRECTORIES>,EXCLUDE,^${hlvd_root_pattern}/?$>")
target_compile_definitions(hlvd_kit PRIVATE $<TARGET_PROPERTY:HalvaneDropout,COMPILE_DEFINITIONS>)
target_compile_options(hlvd_kit PRIVATE $<TARGET_PROPERTY:HalvaneDropout,COMPILE_OPTIONS>)
hlvd_warn(hlvd_kit)

# What the include root cannot stop (a path that climbs out of kit/, a header only the editor
# compiles) is read from every file of kit/ before the kit builds.
file(GLOB hlvd_kit_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/kit/*.h" "${PROJECT_SOURCE_DIR}/kit/*.cpp")
set(hlvd_kit_stamp "${CMAKE_CURRENT_BINARY_DIR}/kit-includes.stamp")
add_custom_command(OUTPUT "${hlvd_kit_stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DKIT_DIR=${PROJECT_SOURCE_DIR}/kit" "-DPROJECT_DIR=${PROJECT_SOURCE_DIR}"
        "-DSTAMP=${hlvd_kit_stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/KitIncludes.cmake"
    DEPENDS ${hlvd_kit_files} "${PROJECT_SOURCE_DIR}/cmake/KitIncludes.cmake"
    COMMENT "Checking that kit/ includes nothing of the project outside kit/"
    VERBATIM)
add_custom_target(hlvd_kit_includes DEPENDS "${hlvd_kit_stamp}")
add_dependencies(hlvd_kit hlvd_kit_includes)
