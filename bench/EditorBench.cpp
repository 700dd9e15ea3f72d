// The editor's opening and painting with JUCE's software renderer, as a host's window on Linux
// uses it: the window's image, clipped to the areas the editor asked to repaint. Window scales 1
// (960 x 600) and 2 (1920 x 1200) on a display of scale 1. Run: build/bench/hlvd_editor_bench

#include "BenchWindow.h"
#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

namespace
{
using hlvdbench::Window;

/** A later open of the window by a host: the first open of a process also pays for what is made
    once per process (tools/profile-editor.sh counts both). */
void BM_OpenAndFirstPaint (benchmark::State& state)
{
    HLVDProcessor processor;
    const auto scale = (int) state.range (0);
    hlvdbench::openAndFirstPaint (processor, scale);
    for (auto _ : state)
        hlvdbench::openAndFirstPaint (processor, scale);
}

void BM_BuildImageCache (benchmark::State& state)
{
    Window window ((int) state.range (0));
    const auto s = (float) state.range (0);
    for (auto _ : state)
    {
        window.editor->cached.scale = 0.0f;
        benchmark::DoNotOptimize (window.editor->cacheFor (s).scale);
    }
}

void BM_FullRepaint (benchmark::State& state)
{
    Window window ((int) state.range (0));
    window.paintAll(); // the cache, the knob bodies and the meters' sprites exist from here
    for (auto _ : state)
        window.paintAll();
    state.counters["pixels"] = (double) window.image.getWidth() * window.image.getHeight();
}

void BM_TimerTickMovingSignal (benchmark::State& state)
{
    Window window ((int) state.range (0));
    window.paintAll();
    int step = 0;
    // Until every glow level, noise picture and light level has met its first use.
    for (; step < 600; ++step)
    {
        window.feed (step);
        window.editor->timerCallback();
        window.paintRequested();
    }

    double paintSeconds = 0.0;
    double pixels = 0.0;
    for (auto _ : state)
    {
        window.feed (step++);
        window.editor->timerCallback();
        const auto start = juce::Time::getHighResolutionTicks();
        pixels += window.paintRequested();
        paintSeconds +=
            juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    }
    state.counters["paint_ms"] =
        benchmark::Counter (paintSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

void BM_IdleTick (benchmark::State& state)
{
    Window window ((int) state.range (0));
    window.paintAll();
    for (int i = 0; i < 200 && !window.editor->idle; ++i)
    {
        window.editor->timerCallback();
        window.paintRequested();
    }
    if (!window.editor->idle)
        state.SkipWithError ("the window never went idle");

    double pixels = 0.0;
    for (auto _ : state)
    {
        window.editor->timerCallback();
        pixels += window.paintRequested();
    }
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

BENCHMARK (BM_OpenAndFirstPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BuildImageCache)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TimerTickMovingSignal)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleTick)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // Resizing the editor stores the window scale: keep that away from the user's own settings.
    const juce::File home (hlvdtest::useTemporaryHome());
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
