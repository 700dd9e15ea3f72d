#include "kit/DarkKey.h"

#include "kit/Icons.h"
#include "kit/Palette.h"

namespace tessel
{
DarkKey::DarkKey (const Fonts& f, const juce::String& name, Icon i, const juce::String& l)
    : juce::Button (name)
    , fonts (f)
    , icon (i)
    , label (l)
{
    setTitle (name);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Layout DarkKey::layout() const
{
    Layout result;
    if (label.isNotEmpty())
    {
        const auto& p = palette();
        result.texts.push_back ({label, fonts.get (true, 11.0f, 0.06f), getLocalBounds().toFloat(),
                                 juce::Justification::centred, on ? p.inkOnLit : p.ink, false});
    }
    return result;
}

void DarkKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    auto face = on ? p.ink : (highlighted ? p.keyHover : p.key);
    if (down)
        face = face.darker (0.15f);
    if (!isEnabled())
        face = p.key.withAlpha (0.6f);
    g.setColour (face);
    g.fillRoundedRectangle (r, 6.0f);

    if (!on)
    {
        g.setColour (p.keyEdge);
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
    }

    const auto ink = on ? p.inkOnLit : p.ink.withAlpha (isEnabled() ? 1.0f : 0.35f);

    if (icon != Icon::none)
    {
        const auto s = juce::jmin (0.6f * r.getHeight(), 18.0f);
        drawIcon (g, icon, juce::Rectangle<float> (s, s).withCentre (r.getCentre()), ink);
    }

    for (auto item : layout().texts)
    {
        item.colour = ink;
        item.draw (g);
    }
}
} // namespace tessel
