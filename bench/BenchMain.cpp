#include <benchmark/benchmark.h>

// Benchmarks register themselves; benchmark_main supplies main().
