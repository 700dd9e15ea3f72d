#pragma once

#include "kit/EmbeddedTypeface.h"
#include "kit/Fonts.h"

#include <HLVDBinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace kittest
{
/** The embedded DM Sans pair, loaded as the editor loads it. */
struct EmbeddedFonts
{
    EmbeddedFonts()
    {
        fonts.regular = load ("DMSansRegular_ttf");
        fonts.bold = load ("DMSansBold_ttf");
        kitFonts.regular = fonts.regular;
        kitFonts.bold = fonts.bold;
    }

    static juce::Typeface::Ptr load (const char* resourceName)
    {
        int size = 0;
        const auto* data = HLVDBinaryData::getNamedResource (resourceName, size);
        return tessel::makeEmbeddedTypeface (data, (size_t) juce::jmax (0, size));
    }

    tessel::Fonts fonts;
    tesselkit::KitFonts kitFonts;
};

/** An embedded image resource by its mangled name (e.g. "scene1x_jpg"). */
inline juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = HLVDBinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

/** Paints `component` (and its children) into a new ARGB image at `scale` device pixels per unit,
    over `background`. */
inline juce::Image paint (juce::Component& component, float scale = 1.0f,
                          juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Writes a picture for a person to look at, under the build folder. */
inline void writePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (HLVD_PICTURE_DIR);
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    ASSERT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
}

/** Draws several pictures side by side (with a gap) on a dark ground, for one PNG. */
inline juce::Image sideBySide (const std::vector<juce::Image>& images, int gap = 8,
                               juce::Colour ground = juce::Colour (0xff101216))
{
    int w = gap, h = 0;
    for (const auto& i : images)
    {
        w += i.getWidth() + gap;
        h = juce::jmax (h, i.getHeight());
    }
    juce::Image out (juce::Image::ARGB, w, h + 2 * gap, true);
    juce::Graphics g (out);
    g.fillAll (ground);
    int x = gap;
    for (const auto& i : images)
    {
        g.drawImageAt (i, x, gap);
        x += i.getWidth() + gap;
    }
    return out;
}

/** Largest difference of the four channels, 0..255. */
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** A pixel equal to `expected` within `tolerance` on every channel. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    if (distance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true) << ", expected "
           << expected.toDisplayString (true);
}

/** How many pixels of `area` satisfy `test`. */
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** The colour `top` leaves when composited over an opaque `ground`. */
inline juce::Colour over (juce::Colour ground, juce::Colour top)
{
    return ground.overlaidWith (top);
}

/** A mouse event on `component` at `position` (its coordinates). */
inline juce::MouseEvent
mouseEvent (juce::Component& component, juce::Point<float> position,
            juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
            juce::Time time = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, time, position, time, 1, false);
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys ctrlLeft{juce::ModifierKeys::leftButtonModifier |
                                         juce::ModifierKeys::ctrlModifier};

/** Presses the mouse with `held` at the first point of `path` (the component's coordinates), moves
    it through the others and releases it at the last, through the component's own window, so that
    the framework itself tracks hover, keyboard focus and the held button. `time` (ms) advances. */
inline void pressThroughWindow (juce::Component& component, juce::ModifierKeys held,
                                std::initializer_list<juce::Point<float>> path, juce::int64& time)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component needs a window of its own";
    ASSERT_GT (path.size(), 0u);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // A real window sets the modifiers before it hands the event on, and the framework asks
        // the display where the pointer really is before it calls a button "over".
        juce::ModifierKeys::currentModifiers = mods;
        juce::Desktop::setMousePosition (component.localPointToGlobal (at).roundToInt());
        peer->handleMouseEvent (source, at, mods, 1.0f, 0.0f, time += 40);
    };
    for (const auto& at : path)
        send (at, held);
    send (*std::prev (path.end()), held.withoutMouseButtons());
    juce::ModifierKeys::currentModifiers = {};
}

/** Records the areas a component asks to repaint (the framework hands them to its cached image). */
struct RepaintRecorder : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add ({0, 0, -1, -1});
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::Array<juce::Rectangle<int>> areas;
};
} // namespace kittest
