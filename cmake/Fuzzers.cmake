# libFuzzer targets for the doors through which outside bytes enter the plug-in: the host's stored
# state (as the plug-in sees it, and as a host hands it through JUCE's VST3 wrapper), preset
# files, the window-scale settings file and the file names a menu shows. clang only. Build just the fuzz targets: clang's sanitizer flags break the plug-in's own
# format targets (JUCE links them with --no-undefined); the VST3 target compiles the wrapper into
# a program instead. Run lines: README, "Fuzzing".
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HLVD_BUILD_FUZZERS needs clang (libFuzzer); configure with CXX=clang++-14")
endif()
if(NOT HLVD_BUILD_PLUGIN)
    message(FATAL_ERROR "HLVD_BUILD_FUZZERS needs HLVD_BUILD_PLUGIN: the fuzzers drive the processor")
endif()

set(HLVD_FUZZ_SANITIZERS "address,undefined")
# Every finding stops the run, so that libFuzzer writes it as a crash file: UBSan would otherwise
# print a line and carry on.
set(HLVD_FUZZ_HALT -fno-sanitize-recover=all)

# Coverage and sanitizers for everything the inputs reach: our code and the JUCE modules compiled
# into the plug-in's shared code.
foreach(target IN ITEMS HalvaneDropout hlvd_dsp)
    target_compile_options(${target} PRIVATE
        -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS} ${HLVD_FUZZ_HALT} -fno-omit-frame-pointer)
endforeach()

function(hlvd_add_fuzz_tool name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE hlvd_plugin_for_tests)
    target_compile_options(${name} PRIVATE -fno-omit-frame-pointer ${HLVD_FUZZ_HALT})
    hlvd_warn(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# A fuzz target with its dictionary, made of the parts in tests/fuzz/dict, next to it.
function(hlvd_add_fuzzer name source)
    cmake_parse_arguments(PARSE_ARGV 2 FUZZ "" "" "DICTIONARIES")
    hlvd_add_fuzz_tool(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})

    set(dictionary "")
    foreach(part IN LISTS FUZZ_DICTIONARIES)
        set(file ${PROJECT_SOURCE_DIR}/tests/fuzz/dict/${part}.dict)
        file(READ ${file} text)
        string(APPEND dictionary "${text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.dict "${dictionary}")
endfunction()

hlvd_add_fuzzer(hlvd_fuzz_state ${PROJECT_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp
    DICTIONARIES xml state)
hlvd_add_fuzzer(hlvd_fuzz_preset_check ${PROJECT_SOURCE_DIR}/tests/fuzz/PresetCheckFuzzer.cpp
    DICTIONARIES xml)

# The window-scale settings file in the user's home, and a file name's bytes as a menu shows them.
hlvd_add_fuzzer(hlvd_fuzz_window_scale ${PROJECT_SOURCE_DIR}/tests/fuzz/WindowScaleFuzzer.cpp
    DICTIONARIES xml settings)
hlvd_add_fuzzer(hlvd_fuzz_file_name ${PROJECT_SOURCE_DIR}/tests/fuzz/FileNameFuzzer.cpp
    DICTIONARIES xml)
hlvd_add_fuzz_tool(hlvd_fuzz_settings_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/MakeSettingsSeeds.cpp)
target_compile_options(hlvd_fuzz_settings_seeds PRIVATE -fsanitize=${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_settings_seeds PRIVATE -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS})

# The state through IComponent::setState: JUCE's VST3 wrapper compiled into the fuzz program, as
# the plug-in's VST3 target compiles it into the shared object.
hlvd_add_fuzzer(hlvd_fuzz_vst3_state ${PROJECT_SOURCE_DIR}/tests/fuzz/Vst3StateFuzzer.cpp
    DICTIONARIES xml state vst3)
target_link_libraries(hlvd_fuzz_vst3_state PRIVATE juce::juce_audio_plugin_client_VST3)
# From a forged trailer size, JUCE 7.0.5's wrapper itself forms a pointer far outside the block
# (for private data it then ignores, the plug-in having its own bypass parameter): that one check
# is off for the wrapper's source; every other check stays, and the plug-in's code keeps them all.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    TARGET_DIRECTORY hlvd_fuzz_vst3_state PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)

# Writes the seed corpora (real saved states, as the plug-in and as the wrapper store them, real
# presets and hand-made variants) into the given folders.
hlvd_add_fuzz_tool(hlvd_fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/MakeSeeds.cpp)
target_compile_options(hlvd_fuzz_seeds PRIVATE -fsanitize=${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_seeds PRIVATE -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS})

# The signed update list (openManifest): outside bytes from the network, both the whole document
# and, signed by the fuzzer itself, the content behind the signature.
hlvd_add_fuzzer(hlvd_fuzz_update_list ${PROJECT_SOURCE_DIR}/tests/fuzz/UpdateListFuzzer.cpp
    DICTIONARIES update-list)
hlvd_add_fuzz_tool(hlvd_fuzz_update_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/MakeUpdateSeeds.cpp)
target_link_libraries(hlvd_fuzz_update_seeds PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(hlvd_fuzz_update_seeds PRIVATE -fsanitize=${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_update_seeds PRIVATE -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS})
