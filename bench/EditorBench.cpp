// The editor's painting with JUCE's software renderer, as a host's window on Linux uses it: the
// window's image, clipped to the areas the editor asked to repaint. Window scales 1 (960 x 600)
// and 2 (1920 x 1200) on a display of scale 1. Run: build/bench/hlvd_editor_bench

#include "editor/TesselEditor.h"
#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
/** Collects the areas the editor asks its window to repaint, as the window's peer would. */
struct RepaintCollector : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        region.add (bounds);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area.getIntersection (bounds));
        return false;
    }
    void releaseResources() override {}

    juce::Rectangle<int> bounds;
    juce::RectangleList<int> region;
};

/** An editor at a window scale, with the window image a host would paint it into. */
struct Window
{
    explicit Window (int scale)
    {
        auto environment = TesselEditor::defaultEnvironment();
        environment.display = [] (const juce::Component&)
        {
            juce::Displays::Display d;
            d.totalArea = d.userArea = {0, 0, 3840, 2160};
            d.scale = 1.0;
            return std::optional<juce::Displays::Display> (d);
        };
        editor = std::make_unique<TesselEditor> (processor, environment);
        editor->setSize (960 * scale, 600 * scale);
        editor->setVisible (true);
        image = juce::Image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true,
                             juce::SoftwareImageType());
        collector = new RepaintCollector();
        editor->setCachedComponentImage (collector); // the editor owns it from here
        collector->bounds = editor->getLocalBounds();
    }

    /** Paints what was asked for since the last call; the number of pixels painted. */
    int paintRequested()
    {
        auto region = collector->region;
        collector->region.clear();
        if (region.isEmpty())
            return 0;
        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
        juce::Graphics g (context);
        editor->paintEntireComponent (g, true);
        int pixels = 0;
        for (const auto& r : region)
            pixels += r.getWidth() * r.getHeight();
        return pixels;
    }

    void paintAll()
    {
        collector->region.add (collector->bounds);
        paintRequested();
    }

    /** Feeds the engine's meters as a moving signal would: a swelling level, and now and then a
        deep dropout that shows the noise pictures. */
    void feed (int step)
    {
        auto& engine = processor.getEngine();
        const auto level = 0.25f + 0.2f * std::sin ((float) step * 0.21f);
        const auto dropping = step % 24 >= 20;
        engine.inPeak[0] = level;
        engine.inPeak[1] = level * 0.9f;
        engine.outPeak[0] = dropping ? 0.02f : level;
        engine.outPeak[1] = dropping ? 0.02f : level * 0.9f;
        engine.outPeakMax = dropping ? 0.02f : level;
        engine.dropMeter = dropping ? 0.85f : 0.0f;
    }

    HLVDProcessor processor;
    std::unique_ptr<TesselEditor> editor;
    juce::Image image;
    RepaintCollector* collector = nullptr;
};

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
