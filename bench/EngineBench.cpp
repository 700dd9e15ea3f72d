#include "engine/CalibrationCache.h"
#include "engine/DropoutEngine.h"

#include <benchmark/benchmark.h>

#include <random>

// "x real time": seconds of stereo 48 kHz audio rendered per second of CPU, in 512-sample blocks.
namespace
{

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

DropoutSettings benchSettings (int which)
{
    DropoutSettings s;
    if (which == 1)
    {
        s.damage = 1.0f;
        s.noise = 1.0f;
        s.chance = 1.0f;
        s.stereo = true;
        s.type = 1;
    }
    else if (which == 2)
    {
        s.bypass = true;
    }
    return s;
}

void engineRealTime (benchmark::State& state)
{
    DropoutEngine engine;
    engine.prepare (benchRate, benchBlock, 2);
    const auto settings = benchSettings ((int) state.range (0));

    juce::AudioBuffer<float> source (2, benchBlock), buffer (2, benchBlock);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < benchBlock; ++i)
            source.setSample (ch, i, dist (rng));

    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        engine.process (buffer, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        ++blocks;
    }
    state.counters["x real time"] =
        benchmark::Counter ((double) blocks * benchBlock / benchRate, benchmark::Counter::kIsRate);
}

/** The first prepare at a rate in the process: it measures the noise sources. */
void enginePrepareFirstAtRate (benchmark::State& state)
{
    DropoutEngine engine;
    for (auto _ : state)
    {
        hlvd::CalibrationCache::forget();
        engine.prepare ((double) state.range (0), benchBlock, 2);
        benchmark::ClobberMemory();
    }
}

/** A prepare at a rate the process has prepared at before: every later instance, every later
    activation. */
void enginePrepareAgain (benchmark::State& state)
{
    DropoutEngine engine;
    engine.prepare ((double) state.range (0), benchBlock, 2);
    for (auto _ : state)
    {
        engine.prepare ((double) state.range (0), benchBlock, 2);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK (engineRealTime)->Arg (0)->ArgName ("defaults");
BENCHMARK (engineRealTime)->Arg (1)->ArgName ("allOnStutter");
BENCHMARK (engineRealTime)->Arg (2)->ArgName ("bypass");
BENCHMARK (enginePrepareFirstAtRate)
    ->Arg (48000)
    ->Arg (192000)
    ->ArgName ("rate")
    ->Unit (benchmark::kMillisecond);
BENCHMARK (enginePrepareAgain)->Arg (48000)->Arg (192000)->ArgName ("rate")->Unit (benchmark::kMillisecond);
