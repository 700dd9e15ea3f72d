/*
 * Paints a knob in two layers: a cached body image, and the arc, pointer and rings drawn afresh
 * over it. Each draw first has ensureCache check whether scale, diameter or finish changed; if so,
 * makeFrost blurs the middle of the backdrop, and paintBase and paintSheen then fill the image.
 * makeFrost also sets `lightGlass`, so insideInk() is current only once draw() has run. Angles are
 * radians clockwise from twelve o'clock.
 */
#include "kit/KnobPainter.h"

#include "kit/Palette.h"

#include <cmath>

namespace tesselkit
{
namespace
{
juce::Rectangle<float> circle (juce::Point<float> c, float r)
{
    return {c.x - r, c.y - r, 2.0f * r, 2.0f * r};
}

juce::Point<float> polar (juce::Point<float> c, float r, float angle)
{
    return {c.x + r * std::sin (angle), c.y - r * std::cos (angle)};
}

juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Rounds up so that the image covers its area, with a minimum of 4 pixels so that no image is
// empty.
int pixelSide (float canvasUnits, float scale)
{
    const auto n = (int) std::ceil (canvasUnits * scale);
    return n < 5 ? 4 : n;
}
} // namespace

KnobPainter::KnobPainter (Finish f, KnobSize size, juce::Colour accentColour, float start, float end)
    : finish (f)
    , sizeClass (size)
    , accent (accentColour)
    , startAngle (start)
    , endAngle (end)
{
}

juce::Colour KnobPainter::insideInk() const
{
    return lightGlass ? juce::Colour (0xff15171b) : inks().ink;
}

float KnobPainter::valueAngle (float proportion) const
{
    return startAngle + juce::jlimit (0.0f, 1.0f, proportion) * (endAngle - startAngle);
}

void KnobPainter::draw (juce::Graphics& g, juce::Point<float> centre, float d, float proportion,
                        const State& state)
{
    // The floor of 0.25 keeps the divisions by `s` finite and means `s` can't equal a `cacheScale`
    // of 0.
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    const auto geometry = KnobGeometry::make (finish, d, sizeClass);
    ensureCache (geometry, s);

    // The body lands on whole device pixels so that it is copied pixel for pixel.
    const juce::Point<float> corner (std::round ((centre.x - bodySize / 2.0f) * s) / s,
                                     std::round ((centre.y - bodySize / 2.0f) * s) / s);
    // The moving parts use the snapped centre too, or they would sit off the body by a fraction of
    // a pixel. At scale 2 with a body 196 wide, a centre of 100.3 becomes 100.5.
    const auto c = corner + juce::Point<float> (bodySize / 2.0f, bodySize / 2.0f);

    // The fade applies to the body; a disabled arc and pointer switch to a muted ink instead.
    g.setOpacity (state.disabled ? 0.45f : 1.0f);
    g.drawImageTransformed (bodyImage, juce::AffineTransform::scale (1.0f / s).translated (corner));
    g.setOpacity (1.0f);

    drawArc (g, c, geometry, proportion, state);
    drawPointer (g, c, geometry, proportion, state);
    drawRim (g, c, geometry, state);
}

void KnobPainter::ensureCache (const KnobGeometry& geometry, float s)
{
    // `backdrop`, `sizeClass` and the two angles also shape the body but aren't compared, so a
    // change to them needs `cacheScale` set to 0. The accent isn't part of the cached picture.
    if (s == cacheScale && geometry.diameter == cacheDiameter && finish == cacheFinish && bodyImage.isValid())
        return;

    cacheScale = s;
    cacheDiameter = geometry.diameter;
    cacheFinish = finish;
    // Leaves room for the shadow, which is wider than the disc and shifted down: on a large knob
    // of 160 it reaches 97.6 below the centre, and the image reaches 98.
    bodySize = std::ceil (geometry.diameter + 2.0f * (geometry.shadowExtent + 4.0f));
    const auto n = pixelSide (bodySize, s);
    bodyImage = juce::Image (juce::Image::ARGB, n, n, true);

    // Must come before paintBase, whose window draws `frost`.
    makeFrost (geometry, s);

    juce::Graphics g (bodyImage);
    g.addTransform (juce::AffineTransform::scale (s));
    const juce::Point<float> c (bodySize / 2.0f, bodySize / 2.0f);
    paintBase (g, c, geometry);
    paintSheen (g, c, geometry);
}

void KnobPainter::makeFrost (const KnobGeometry& geometry, float s)
{
    frost = {};
    // Both results are reset first, so without a backdrop the window gets its dark fill and
    // insideInk() returns the palette's ink.
    lightGlass = false;
    if (!backdrop.isValid())
        return;

    const auto windowDiameter = 2.0f * geometry.windowRadius;
    const auto f = windowDiameter / geometry.diameter;
    const auto bw = (float) backdrop.getWidth(), bh = (float) backdrop.getHeight();
    // Cuts by proportion, so the backdrop may have any resolution but must span the knob's
    // diameter. For a 160 by 160 backdrop and a large knob of 160, the cut is 109 square, starting
    // at 25.
    const juce::Rectangle<int> middle (
        (int) std::round ((1.0f - f) * bw / 2.0f), (int) std::round ((1.0f - f) * bh / 2.0f),
        juce::jmax ((int) std::round (f * bw), 1), juce::jmax ((int) std::round (f * bh), 1));
    const auto cut = backdrop.getClippedImage (middle);

    const auto n = pixelSide (windowDiameter, s);
    // A 110 pixel window is sampled at 12 by 12; the smallest sample is 3 by 3.
    auto m = n / 9;
    if (m < 4)
        m = 3;

    // Down to a ninth and back up again: a cheap blur that reads as frosted glass.
    juce::Image sample (juce::Image::RGB, m, m, true);
    {
        juce::Graphics g (sample);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (cut, sample.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    double sum = 0.0;
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x)
            sum += sample.getPixelAt (x, y).getPerceivedBrightness();
    const auto mean = (float) (sum / (double) (m * m));

    frost = juce::Image (juce::Image::RGB, n, n, true);
    {
        juce::Graphics g (frost);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (sample, frost.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // Estimates the glass after paintWindow's white veil of 0.14, so the figures there and here
    // must change together. The limit is crossed at a mean of about 0.51.
    lightGlass = mean * 0.86f + 0.14f > 0.58f;
}

void KnobPainter::paintBase (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry)
{
    const auto R = geometry.outerRadius;
    const auto w = geometry.windowRadius;
    const auto d = geometry.diameter;

    juce::Path track;
    track.addCentredArc (c.x, c.y, geometry.arcRadius, geometry.arcRadius, 0.0f, startAngle, endAngle, true);

    const auto k = geometry.shadowExtent;
    const juce::Point<float> shadowCentre (c.x, c.y + 0.4f * k);
    const auto Rs = R + k;
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.45f), shadowCentre,
                                 juce::Colours::black.withAlpha (0.0f), shadowCentre.translated (Rs, 0.0f),
                                 true);
    // Keeps the shadow at full strength until just under the disc's edge, so only its outer part
    // fades; on a large knob of 160 this stop is 0.79.
    shadow.addColour (juce::jlimit (0.0, 0.99, (double) ((R - 0.35f * k) / Rs)),
                      juce::Colours::black.withAlpha (0.45f));
    g.setGradientFill (shadow);
    g.fillEllipse (circle (shadowCentre, Rs));

    pearlDisc (g, c, R);

    g.setColour (juce::Colours::black.withAlpha (0.11f));
    g.strokePath (track, roundStroke (geometry.trackWidth));

    paintWindow (g, c, w);

    // Dark above and light below makes the window look sunk into the disc.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), c.x, c.y - w,
                                             juce::Colours::white.withAlpha (0.70f), c.x, c.y + w, false));
    g.drawEllipse (circle (c, w + 0.5f), 1.2f);

    if (sizeClass != KnobSize::small)
    {
        const auto r1 = w + juce::jmax (0.02f * d, 2.0f);
        for (int i = 0; i <= 10; ++i)
        {
            // Ticks 0, 5 and 10 are longer and darker, marking the ends and the middle of the
            // sweep.
            const auto a = startAngle + (endAngle - startAngle) * (float) i / 10.0f;
            const auto major = i % 5 == 0;
            g.setColour (juce::Colours::black.withAlpha (major ? 0.42f : 0.24f));
            g.drawLine (
                juce::Line<float> (polar (c, r1, a), polar (c, r1 + (major ? 0.035f : 0.022f) * d, a)), 1.0f);
        }
    }
}

void KnobPainter::pearlDisc (juce::Graphics& g, juce::Point<float> c, float r)
{
    juce::ColourGradient face (juce::Colour (0xffffffff), c.x - 0.35f * r, c.y - 0.45f * r,
                               juce::Colour (0xffd9dce2), c.x + 0.55f * r, c.y + 0.85f * r, true);
    face.addColour (0.55, juce::Colour (0xfff3f4f6));
    g.setGradientFill (face);
    g.fillEllipse (circle (c, r));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0affe9d2), c.x - r, c.y,
                                             juce::Colour (0x0ad2e4ff), c.x + r, c.y, false));
    g.fillEllipse (circle (c, r));

    // Half a unit in on each side, so the outline, 1 wide, stays within radius `r`.
    const auto side = juce::jmax (2.0f * r - 1.0f, 0.0f);
    g.setColour (juce::Colour (0xffb9bdc6));
    g.drawEllipse (c.x - r + 0.5f, c.y - r + 0.5f, side, side, 1.0f);
}

void KnobPainter::paintWindow (juce::Graphics& g, juce::Point<float> c, float w)
{
    const auto area = circle (c, w);
    // Restores the clip on return; otherwise the ticks that paintBase draws outside the window
    // would be cut off.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addEllipse (area);
    g.reduceClipRegion (clip);

    auto veil = 0.10f;
    if (frost.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (frost, area, juce::RectanglePlacement::stretchToFit);
        veil = 0.14f;
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d44), c.x, c.y - w,
                                                 juce::Colour (0xff1c1e22), c.x, c.y + w, false));
        g.fillEllipse (area);
        g.setColour (juce::Colours::black.withAlpha (0.26f));
        g.fillEllipse (area);
    }

    g.setColour (juce::Colours::white.withAlpha (veil));
    g.fillEllipse (area);

    juce::ColourGradient vignette (juce::Colours::transparentBlack, c, juce::Colours::black.withAlpha (0.22f),
                                   c.translated (w, 0.0f), true);
    vignette.addColour (0.72, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillEllipse (area);
}

void KnobPainter::paintSheen (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry)
{
    const auto w = geometry.windowRadius;
    const auto R = geometry.outerRadius;
    {
        // The highlight's ellipse reaches past the window and has to be clipped; the block ends
        // that clip before the disc's outer ring is stroked.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addEllipse (circle (c, w));
        g.reduceClipRegion (clip);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.34f), c.x - 0.45f * w,
                                                 c.y - 0.85f * w, juce::Colours::white.withAlpha (0.0f), c.x,
                                                 c.y - 0.05f * w, false));
        g.fillEllipse (
            juce::Rectangle<float> (1.7f * w, 1.25f * w).withCentre ({c.x - 0.12f * w, c.y - 0.42f * w}));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.85f), c.x, c.y - w,
                                             juce::Colours::white.withAlpha (0.22f), c.x, c.y + w, false));
    // Covers the outermost 1.2 units of the glass, beside the dark rim from paintBase.
    g.drawEllipse (circle (c, w - 0.6f), 1.2f);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white, c.x, c.y - R,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y - 0.2f * R,
                                             false));
    g.drawEllipse (circle (c, R - 1.0f), 1.0f);
}

void KnobPainter::drawArc (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry,
                           float proportion, const State& state)
{
    const auto v = valueAngle (proportion);
    // At the minimum, a stroke with rounded ends could still leave a dot, so an arc this short
    // isn't drawn.
    if (std::abs (v - startAngle) < 0.002f)
        return;

    g.setColour (state.disabled ? inks().inkMuted : (state.down ? accent.brighter (0.18f) : accent));
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, geometry.arcRadius, geometry.arcRadius, 0.0f, startAngle, v, true);
    g.strokePath (arc, roundStroke (geometry.arcWidth));
}

void KnobPainter::drawPointer (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry,
                               float proportion, const State& state)
{
    const auto a = valueAngle (proportion);
    const auto r1 = geometry.windowRadius + 1.5f;
    // Ends 1 unit short of the arc's inner edge, but is at least 1 long on tiny knobs. On a large
    // knob of 160 it runs from 56.1 to 69.6.
    const auto r2 = juce::jmax (geometry.arcRadius - geometry.arcWidth / 2.0f - 1.0f, r1 + 1.0f);
    juce::Path pointer;
    pointer.startNewSubPath (polar (c, r1, a));
    pointer.lineTo (polar (c, r2, a));
    g.setColour (state.disabled ? inks().inkMuted : juce::Colour (0xff23252b));
    g.strokePath (pointer, roundStroke (geometry.pointerWidth));
}

void KnobPainter::drawRim (juce::Graphics& g, juce::Point<float> c, const KnobGeometry& geometry,
                           const State& state)
{
    const auto Re = geometry.arcRadius + juce::jmax (geometry.arcWidth, geometry.trackWidth) / 2.0f;
    // Lies 2.5 units outside the arc: 76.5 on a large knob of 160, within the disc's 78. Focus and
    // learn share this radius, so the wider learn ring, drawn last, covers the focus ring.
    const auto Rf = Re + 2.5f;

    if (state.hover && !state.disabled)
    {
        g.setColour (juce::Colours::white.withAlpha (state.down ? 0.18f : 0.10f));
        g.drawEllipse (circle (c, geometry.outerRadius), 1.0f);
    }
    if (state.focusVisible)
    {
        g.setColour (accent.withAlpha (0.7f));
        g.drawEllipse (circle (c, Rf), 1.0f);
    }
    if (state.learn)
    {
        g.setColour (juce::Colour (0xffffb020));
        g.drawEllipse (circle (c, Rf), 2.0f);
    }
}
} // namespace tesselkit
