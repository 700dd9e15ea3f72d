#pragma once

// A host's window for the editor in the benchmarks and the profiling driver: the window's image,
// painted with JUCE's software renderer as a host's window on Linux paints it, clipped to the areas
// the editor asked to repaint.

#include "editor/TesselEditor.h"

#include <cmath>
#include <memory>
#include <optional>

namespace hlvdbench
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
    /** With a processor of its own. */
    explicit Window (int scale)
        : ownProcessor (std::make_unique<HLVDProcessor>())
        , processor (*ownProcessor)
    {
        open (scale);
    }

    /** On a processor that outlives the window, as a host's. */
    Window (HLVDProcessor& p, int scale)
        : processor (p)
    {
        open (scale);
    }

    void open (int scale)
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

    std::unique_ptr<HLVDProcessor> ownProcessor;
    HLVDProcessor& processor;
    std::unique_ptr<TesselEditor> editor;
    juce::Image image;
    RepaintCollector* collector = nullptr;
};

/** A host's open of the window: the editor made and shown at a window scale, then its first
    paint of the whole window; closed again when it returns. */
inline void openAndFirstPaint (HLVDProcessor& processor, int scale)
{
    Window window (processor, scale);
    window.paintAll();
}
} // namespace hlvdbench
