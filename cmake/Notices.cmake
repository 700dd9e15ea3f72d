# The third-party notices: one text assembled at build time from the licence files of the components
# this build uses, embedded as BrmoNoticesData ("THIRD-PARTY-NOTICES.txt") and shown by the editor.
# Only the title, the preamble (resources/notices/THIRD-PARTY-NOTICES.in) and the titles below are
# written by hand; every licence text is copied whole from its source.
#
# One line per component: "TITLE|LICENCE FILE" (no semicolons in a title). A TITLE starting with "+ "
# is a further licence of the component above it. The JUCE from Debian links the system's zlib,
# libpng and libjpeg instead of compiling in its own copies, and FLAC and Ogg Vorbis are switched off
# (cmake/JuceConfig.cmake), so of JUCE's bundled libraries only the VST3 SDK is compiled in here.
set(HLVD_VST3_SDK_DIR "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
set(HLVD_NOTICE_COMPONENTS
    "Airwindows: the six effects the engine ports (MIT License)|${PROJECT_SOURCE_DIR}/resources/notices/airwindows-LICENSE.txt"
    "libsodium: the signature check of the update list (ISC License)|/usr/share/doc/libsodium-dev/copyright"
    "Expat: the XML parser of stored states and preset files (MIT License)|/usr/share/doc/libexpat1-dev/copyright"
    "JSON for Modern C++ (nlohmann/json): the reader of the update list (MIT License)|/usr/share/doc/nlohmann-json3-dev/copyright"
    "JUCE: the framework of the plug-in (the copyright file of Debian's juce-modules-source)|/usr/share/doc/juce-modules-source/copyright"
    "+ VST3 SDK interfaces (pluginterfaces), compiled in by JUCE's VST3 wrapper|${HLVD_VST3_SDK_DIR}/pluginterfaces/LICENSE.txt"
    "+ VST3 SDK base library (base), compiled in by JUCE's VST3 wrapper|${HLVD_VST3_SDK_DIR}/base/LICENSE.txt"
    "+ VST3 SDK helper classes (public.sdk), compiled in by JUCE's VST3 wrapper|${HLVD_VST3_SDK_DIR}/public.sdk/LICENSE.txt"
    "DM Sans typeface (SIL Open Font License 1.1)|${HLVD_FONT_DIR}/OFL.txt")

set(HLVD_NOTICES_TEMPLATE "${PROJECT_SOURCE_DIR}/resources/notices/THIRD-PARTY-NOTICES.in")
set(HLVD_NOTICES_FILE "${CMAKE_BINARY_DIR}/notices/THIRD-PARTY-NOTICES.txt")

set(hlvd_notice_files)
foreach(entry IN LISTS HLVD_NOTICE_COMPONENTS)
    string(REGEX REPLACE "^(.*)\\|([^|]*)$" "\\1" title "${entry}")
    string(REGEX REPLACE "^(.*)\\|([^|]*)$" "\\2" file "${entry}")
    if(NOT EXISTS "${file}")
        string(FIND "${file}" "${HLVD_FONT_DIR}/" in_font_dir)
        if(file MATCHES "^/usr/share/doc/([^/]+)/")
            set(hint "Install the Debian package ${CMAKE_MATCH_1} (tools/dev.sh installs it).")
        elseif(in_font_dir EQUAL 0)
            set(hint "Run tools/fetch-fonts.sh (it fetches it beside the fonts from the npm registry).")
        else()
            set(hint "It comes with the sources or the JUCE modules; check the checkout and the JUCE install.")
        endif()
        message(FATAL_ERROR "The third-party notices need the licence text of \"${title}\": "
                            "${file} is missing. ${hint}")
    endif()
    list(APPEND hlvd_notice_files "${file}")
endforeach()

# A build tool, not part of what a sanitizer build checks.
add_executable(hlvd-notices ${PROJECT_SOURCE_DIR}/tools/notices/AssembleNotices.cpp)
set_target_properties(hlvd-notices PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
hlvd_warn(hlvd-notices)

add_custom_command(OUTPUT "${HLVD_NOTICES_FILE}"
    COMMAND hlvd-notices "${HLVD_NOTICES_TEMPLATE}" "${HLVD_NOTICES_FILE}" ${HLVD_NOTICE_COMPONENTS}
    DEPENDS hlvd-notices "${HLVD_NOTICES_TEMPLATE}" ${hlvd_notice_files}
    COMMENT "Assembling the third-party notices"
    VERBATIM)

# juce_add_binary_data wants its input at configure time; the build writes the real text before the
# resource is generated from it.
if(NOT EXISTS "${HLVD_NOTICES_FILE}")
    file(WRITE "${HLVD_NOTICES_FILE}" "")
endif()
juce_add_binary_data(hlvd_notices
    HEADER_NAME BrmoNoticesData.h
    NAMESPACE BrmoNoticesData
    SOURCES "${HLVD_NOTICES_FILE}")
set_target_properties(hlvd_notices PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The generator's own rule depends only on its list of inputs, not on their contents.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_hlvd_notices/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${HLVD_NOTICES_FILE}")
