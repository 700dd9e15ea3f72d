# libFuzzer targets for the two doors through which outside bytes enter the plug-in: the host's
# stored state and preset files. clang only. Build just the fuzz targets: clang's sanitizer flags
# break the plug-in's own format targets (JUCE links them with --no-undefined).
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#       -DHLVD_BUILD_FUZZERS=ON -DHLVD_BUILD_TESTS=OFF
#   cmake --build build-fuzz --target hlvd_fuzz_state hlvd_fuzz_preset_check hlvd_fuzz_seeds
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HLVD_BUILD_FUZZERS needs clang (libFuzzer); configure with CXX=clang++-14")
endif()
if(NOT HLVD_BUILD_PLUGIN)
    message(FATAL_ERROR "HLVD_BUILD_FUZZERS needs HLVD_BUILD_PLUGIN: the fuzzers drive the processor")
endif()

set(HLVD_FUZZ_SANITIZERS "address,undefined")

# Coverage and sanitizers for everything the inputs reach: our code and the JUCE modules compiled
# into the plug-in's shared code.
foreach(target IN ITEMS HalvaneDropout hlvd_dsp)
    target_compile_options(${target} PRIVATE
        -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
endforeach()

function(hlvd_add_fuzz_tool name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE hlvd_plugin_for_tests)
    target_compile_options(${name} PRIVATE -fno-omit-frame-pointer)
    hlvd_warn(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

hlvd_add_fuzz_tool(hlvd_fuzz_state ${PROJECT_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp)
hlvd_add_fuzz_tool(hlvd_fuzz_preset_check ${PROJECT_SOURCE_DIR}/tests/fuzz/PresetCheckFuzzer.cpp)
foreach(target IN ITEMS hlvd_fuzz_state hlvd_fuzz_preset_check)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})
endforeach()

# Writes the seed corpora (real saved states and preset files) into the given folders.
hlvd_add_fuzz_tool(hlvd_fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/MakeSeeds.cpp)
target_compile_options(hlvd_fuzz_seeds PRIVATE -fsanitize=${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_seeds PRIVATE -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS})

# The signed update list (openManifest): outside bytes from the network, both the whole document
# and, signed by the fuzzer itself, the content behind the signature.
#   build-fuzz/fuzz/hlvd_fuzz_update_seeds build-fuzz/corpus/update
#   build-fuzz/fuzz/hlvd_fuzz_update_list build-fuzz/corpus/update -dict=tests/fuzz/update-list.dict \
#       -max_len=1048577 -max_total_time=600 -timeout=10
hlvd_add_fuzz_tool(hlvd_fuzz_update_list ${PROJECT_SOURCE_DIR}/tests/fuzz/UpdateListFuzzer.cpp)
target_compile_options(hlvd_fuzz_update_list PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_update_list PRIVATE -fsanitize=fuzzer,${HLVD_FUZZ_SANITIZERS})
hlvd_add_fuzz_tool(hlvd_fuzz_update_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/MakeUpdateSeeds.cpp)
target_link_libraries(hlvd_fuzz_update_seeds PRIVATE nlohmann_json::nlohmann_json)
target_compile_options(hlvd_fuzz_update_seeds PRIVATE -fsanitize=${HLVD_FUZZ_SANITIZERS})
target_link_options(hlvd_fuzz_update_seeds PRIVATE -fsanitize=fuzzer-no-link,${HLVD_FUZZ_SANITIZERS})
