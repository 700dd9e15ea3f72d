#include "kit/Draw.h"

#include "kit/Palette.h"

namespace tesselkit::Draw
{
namespace
{
float physicalScale (juce::Graphics& g)
{
    return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
}

float snap (float v, float s)
{
    return std::round (v * s) / s;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter);
}
} // namespace

juce::Colour accentOnWhite (juce::Colour colour)
{
    for (int i = 0; i < 6 && colour.getPerceivedBrightness() > 0.55f; ++i)
        colour = colour.darker (0.25f);
    return colour;
}

juce::Colour keyInk (Finish, bool on, const State& state, juce::Colour accent)
{
    if (state.disabled)
        return inks().inkMuted;
    if (on)
        return accentOnWhite (accent);
    return inks().ink.withAlpha (state.hover ? 1.0f : 0.92f);
}

void pearlBody (juce::Graphics& g, juce::Rectangle<float> r, float radius, const State& state, float a)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.35f * a));
    g.fillRoundedRectangle (x - 0.5f, y + 1.0f, w + 1.0f, h + 1.0f, radius);

    const auto top = juce::Colour (state.hover ? 0xffffffff : 0xfffbfbfc).withMultipliedAlpha (a);
    const auto bottom = juce::Colour (state.hover ? 0xffe9ebef : 0xffdfe2e7).withMultipliedAlpha (a);
    g.setGradientFill (juce::ColourGradient (top, x, y, bottom, x, y + h, false));
    g.fillRoundedRectangle (r, radius);

    g.setColour (juce::Colours::white.withAlpha (0.95f * a));
    g.drawHorizontalLine ((int) std::floor (y + 1.0f), x + radius, x + w - radius);

    g.setColour (juce::Colour (0xffaeb2bb).withMultipliedAlpha (a));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                            radius, 1.0f);
}

void glassBody (juce::Graphics& g, juce::Rectangle<float> r, float radius, const State& state, float a)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    g.setColour (juce::Colours::black.withAlpha ((state.hover ? 0.16f : 0.22f) * a));
    g.fillRoundedRectangle (r, radius);
    g.setColour (juce::Colours::white.withAlpha ((state.hover ? 0.18f : 0.12f) * a));
    g.fillRoundedRectangle (r, radius);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f * a), x, y,
                                             juce::Colours::white.withAlpha (0.16f * a), x, y + h, false));
    g.drawRoundedRectangle (x + 0.6f, y + 0.6f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f),
                            radius, 1.2f);

    g.setColour (juce::Colours::black.withAlpha (0.3f * a));
    g.drawRoundedRectangle (x - 0.5f, y - 0.5f, w + 1.0f, h + 1.0f, radius + 0.5f, 1.0f);
}

void keyBody (juce::Graphics& g, Finish, juce::Rectangle<float> r, bool on, const State& state)
{
    const auto radius = juce::jmin (0.3f * r.getHeight(), 7.0f);
    // Whole device pixels keep the body edges and the one-pixel highlight crisp at any scale.
    const auto s = physicalScale (g);
    auto snapped = juce::Rectangle<float> (snap (r.getX(), s), snap (r.getY(), s), snap (r.getWidth(), s),
                                           snap (r.getHeight(), s));
    if (state.down)
        snapped = snapped.translated (0.0f, 0.5f);
    const auto a = state.disabled ? 0.45f : 1.0f;
    if (on)
        pearlBody (g, snapped, radius, state, a);
    else
        glassBody (g, snapped, radius, state, a);
}

void text (juce::Graphics& g, const KitFonts& fonts, const juce::String& caption, juce::Rectangle<float> box,
           juce::Colour colour, float size)
{
    const auto upper = caption.toUpperCase();
    auto font = fonts.get (true, size, 0.14f);
    const auto width = font.getStringWidthFloat (upper);
    const auto room = box.getWidth() - 8.0f;
    if (width > room && width > 0.0f)
        font = fonts.get (true, juce::jmax (room / width, 0.72f) * size, 0.10f);
    g.setFont (font);
    g.setColour (colour);
    g.drawText (upper, box, juce::Justification::centred, false);
}

void button (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> r,
             const juce::String& caption, bool on, const State& state, juce::Colour accent, bool lamp)
{
    keyBody (g, finish, r, on, state);
    const auto ink = keyInk (finish, on, state, accent);
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    auto captionBox = r;
    if (lamp)
    {
        const auto zone = juce::jmin (w, 0.9f * h);
        const auto d = juce::jmax (0.22f * h, 4.0f);
        const juce::Point<float> centre (x + 0.25f * h + juce::jmax (zone - 0.25f * h, 0.0f) / 2.0f,
                                         y + h / 2.0f);
        auto lampColour = juce::Colours::white.withAlpha (0.35f);
        if (on && !state.disabled)
        {
            g.setColour (accent.withAlpha (0.35f));
            fillCircle (g, centre, 2.2f * d);
            lampColour = accent;
        }
        g.setColour (lampColour);
        fillCircle (g, centre, d);
        const auto rest = w - zone;
        captionBox = {x + zone, y, rest - juce::jmin (rest, 0.35f * h), h};
    }

    text (g, fonts, caption, captionBox, ink, juce::jlimit (9.0f, 12.0f, 0.42f * h));
}

void segmented (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> r,
                const juce::StringArray& items, int selected, int hovered, const State& state,
                juce::Colour accent)
{
    const auto a = state.disabled ? 0.45f : 1.0f;
    const auto h = r.getHeight();
    const auto radius = juce::jmin (0.3f * h, 7.0f);
    const auto n = juce::jmax (items.size(), 1);

    glassBody (g, r, radius, State{}, a);

    const auto x0 = r.getX() + 2.5f, y0 = r.getY() + 2.5f;
    const auto iw = juce::jmax (r.getWidth() - 5.0f, 0.0f), ih = juce::jmax (h - 5.0f, 0.0f);
    const auto cw = iw / (float) n;
    const auto cr = juce::jmax (radius - 2.5f, 2.0f);
    const auto fs = 0.4f * h < 9.0f ? 9.0f : juce::jmin (11.5f, 0.4f * h);

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> cell (x0 + (float) i * cw, y0, cw, ih);
        auto cellState = state;
        cellState.hover = i == hovered;
        juce::Colour ink;

        if (i == selected)
        {
            g.setColour (juce::Colours::black.withAlpha (0.3f * a));
            g.fillRoundedRectangle (cell.getX(), y0 + 1.0f, cw, ih, cr);
            g.setGradientFill (juce::ColourGradient (
                juce::Colours::white.withMultipliedAlpha (a), cell.getX(), y0,
                juce::Colour (0xffe3e5ea).withMultipliedAlpha (a), cell.getX(), y0 + ih, false));
            g.fillRoundedRectangle (cell, cr);
            ink = accentOnWhite (accent);
        }
        else if (i == hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRoundedRectangle (cell, cr);
            ink = keyInk (finish, false, cellState, accent);
        }
        else
        {
            if (i > 0 && i != selected + 1)
            {
                g.setColour (juce::Colours::white.withAlpha (0.22f * a));
                g.fillRect (cell.getX() - 0.5f, y0 + ih / 4.0f, 1.0f, ih / 2.0f);
            }
            ink = keyInk (finish, false, cellState, accent);
        }

        if (i < items.size())
            text (g, fonts, items[i], cell, ink, fs);
    }
}
} // namespace tesselkit::Draw
