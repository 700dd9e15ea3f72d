#include "tools/art/Art.h"

namespace hlvdart
{
namespace
{
/** The outline of `text` set in `face` at `height` with extra kerning `tracking`. */
juce::Path outline (const juce::Typeface::Ptr& face, const juce::String& text, float height, float tracking)
{
    const auto font = juce::Font (face).withHeight (height).withExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

/** `text` in `face`, its ink `inkHeight` high and `inkWidth` wide, found by adjusting the size and
    the tracking so that the letterforms stay undistorted. */
juce::Path fitted (const juce::Typeface::Ptr& face, const juce::String& text, float inkWidth, float inkHeight)
{
    const auto probe = outline (face, text, 100.0f, 0.0f).getBounds();
    const auto height = 100.0f * inkHeight / probe.getHeight();
    const auto plain = outline (face, text, height, 0.0f).getBounds();
    const auto gaps = (float) juce::jmax (1, text.length() - 1);
    const auto tracking = (inkWidth - plain.getWidth()) / (gaps * height);
    return outline (face, text, height, tracking);
}

void centreIn (juce::Path& path, juce::Rectangle<float> box)
{
    const auto b = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (box.getCentreX() - b.getCentreX(),
                                                             box.getCentreY() - b.getCentreY()));
}
} // namespace

juce::Image drawLogo (const Faces& faces, float s)
{
    const auto w = 360.0f, h = 72.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * s), juce::roundToInt (h * s), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s));

    auto letters = fitted (faces.bold, "HALVANE", 336.0f, 38.0f);
    centreIn (letters, {0.0f, 0.0f, w, h});
    const auto ink = letters.getBounds();

    // The letters are torn along one line, the lower part slipped sideways: the signal dropping out.
    const auto tearTop = ink.getY() + ink.getHeight() * 0.58f;
    const auto tearHeight = 1.6f;
    const auto slip = 2.5f;

    const juce::ColourGradient face (juce::Colours::white, 0.0f, ink.getY(), juce::Colour (0xffd3e9f7), 0.0f,
                                     ink.getBottom(), false);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, 0.0f, w, tearTop).getSmallestIntegerContainer());
        g.setGradientFill (face);
        g.fillPath (letters);
    }
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, tearTop + tearHeight, w, h).getSmallestIntegerContainer());
        g.setGradientFill (face);
        g.fillPath (letters, juce::AffineTransform::translation (slip, 0.0f));
    }
    {
        // Inside the tear only the split colour channels are left.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, tearTop, w, tearHeight).getSmallestIntegerContainer());
        g.setColour (juce::Colour (0xff5cc8ff).withAlpha (0.75f));
        g.fillPath (letters, juce::AffineTransform::translation (-1.5f, 0.0f));
    }
    return image;
}

juce::Image drawLight (float s)
{
    const auto w = 400.0f, h = 104.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * s), juce::roundToInt (h * s), true);
    const juce::Point<float> centre (200.0f, 52.0f);
    const auto accent = juce::Colour (0xff5cc8ff);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int py = 0; py < image.getHeight(); ++py)
    {
        const auto y = ((float) py + 0.5f) / s;
        for (int px = 0; px < image.getWidth(); ++px)
        {
            const auto x = ((float) px + 0.5f) / s;
            const auto dx = (x - centre.x) / 200.0f, dy = (y - centre.y) / 52.0f;
            const auto wide = std::exp (-(dx * dx * 2.6f + dy * dy * 3.4f));
            const auto core = std::exp (-(dx * dx * 9.0f + dy * dy * 9.0f));
            const auto streak = std::exp (-(dx * dx * 1.6f + dy * dy * 160.0f));
            // Nothing may reach the edges of the box, or its outline would show.
            const auto fade =
                (1.0f - std::pow (std::abs (dx), 6.0f)) * (1.0f - std::pow (std::abs (dy), 6.0f));
            const auto a = juce::jlimit (
                0.0f, 1.0f, (0.44f * wide + 0.22f * core + 0.16f * streak) * juce::jmax (0.0f, fade));
            // Mostly blue: a white core behind white letters would eat their edges.
            const auto c = accent.interpolatedWith (juce::Colours::white,
                                                    juce::jlimit (0.0f, 0.45f, core * 0.5f + streak * 0.3f));
            data.setPixelColour (px, py, c.withAlpha (a));
        }
    }
    return image;
}

juce::Image drawWordmark (const Faces& faces)
{
    const auto w = 987, h = 101;
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    auto letters = fitted (faces.bold, "BREVMOOR", (float) w - 2.0f, (float) h - 2.0f);
    centreIn (letters, {0.0f, 0.0f, (float) w, (float) h});
    g.setColour (juce::Colours::white);
    g.fillPath (letters);
    return image;
}
} // namespace hlvdart
