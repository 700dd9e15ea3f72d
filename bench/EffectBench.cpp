#include "airwindows/Effect.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 32;
constexpr double sampleRate = 48000.0;

/** Runs one effect's float path on stereo 32-sample blocks with the engine's settings for it. */
void runEffect (benchmark::State& state, const std::string& name, const std::vector<float>& settings)
{
    auto effect = brevmoor::airwindows::create (name, {"HalvaneDropout", "bench"});
    if (effect == nullptr)
    {
        state.SkipWithError ("effect not registered");
        return;
    }
    effect->setSampleRate (sampleRate);
    for (size_t i = 0; i < settings.size(); ++i)
        effect->setParameter ((int) i, settings[i]);

    // A looping second of a quiet tone, so the near-silence fill and the loud paths both occur
    // in the realistic proportion of a signal, not of silence.
    std::vector<float> source ((size_t) sampleRate);
    for (size_t k = 0; k < source.size(); ++k)
        source[k] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) k / sampleRate);

    std::array<float, blockSize> left{}, right{};
    size_t position = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < blockSize; ++k)
        {
            left[(size_t) k] = right[(size_t) k] = source[position];
            position = position + 1 < source.size() ? position + 1 : 0;
        }
        float* channels[2] = {left.data(), right.data()};
        effect->process (channels, channels, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Seconds of stereo audio per CPU second.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (runEffect, Pockey2, std::string ("Pockey2"), std::vector<float>{0.3f, 0.5f, 1.0f});
BENCHMARK_CAPTURE (runEffect, DeRez3, std::string ("DeRez3"), std::vector<float>{0.4f, 0.27f, 1.0f});
BENCHMARK_CAPTURE (runEffect, Flutter2, std::string ("Flutter2"), std::vector<float>{0.87f, 0.4f, 1.0f});
BENCHMARK_CAPTURE (runEffect, DarkNoiseHiss, std::string ("DarkNoise"),
                   std::vector<float>{0.12f, 0.55f, 1.0f, 1.0f});
BENCHMARK_CAPTURE (runEffect, DarkNoiseDarkest, std::string ("DarkNoise"),
                   std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f});
BENCHMARK_CAPTURE (runEffect, TapeDust, std::string ("TapeDust"), std::vector<float>{1.0f, 1.0f});
BENCHMARK_CAPTURE (runEffect, ElectroHat, std::string ("ElectroHat"),
                   std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f, 1.0f});
