set(HLVD_BENCH_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EffectBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp)
