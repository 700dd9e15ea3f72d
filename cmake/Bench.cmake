# Figures for the record, never asserted. Run: build/bench/hlvd_bench
include(${PROJECT_SOURCE_DIR}/bench/Sources.cmake)
add_executable(hlvd_bench ${HLVD_BENCH_SOURCES})
target_link_libraries(hlvd_bench PRIVATE hlvd_dsp hlvd_juce_dsp benchmark::benchmark benchmark::benchmark_main)
hlvd_warn(hlvd_bench)
set_target_properties(hlvd_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
