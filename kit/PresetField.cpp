#include "kit/PresetField.h"

#include "kit/Palette.h"

namespace tessel
{
PresetField::PresetField (const Fonts& f)
    : juce::Button ("Preset")
    , fonts (f)
{
    setTitle ("Preset");
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Layout PresetField::layout() const
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto tagText = tag.toUpperCase();
    const auto tagFont = fonts.get (true, 8.5f, 0.18f);
    const auto tagWidth = tagFont.getStringWidthFloat (tagText) + 4.0f;

    Layout result;
    result.texts.push_back (
        {presetName.toUpperCase(),
         fonts.get (true, 11.5f, 0.06f),
         {10.0f, 0.0f, juce::jmax (juce::jmax (w - 10.0f, 0.0f) - 22.0f - tagWidth, 0.0f), h},
         juce::Justification::centredLeft,
         p.ink,
         false});
    result.texts.push_back ({tagText,
                             tagFont,
                             {w - 10.0f - tagWidth, 0.0f, tagWidth, h},
                             juce::Justification::centredRight,
                             p.inkDim,
                             false});
    return result;
}

void PresetField::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (down ? p.key.darker (0.15f) : (highlighted ? p.keyHover : p.key));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (p.keyEdge);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    for (const auto& item : layout().texts)
    {
        g.setColour (item.colour);
        g.setFont (item.font);
        // A long name is squeezed to 0.8 of its width before it is shortened with an ellipsis.
        g.drawFittedText (item.text, item.box.toNearestInt(), item.justification, 1, 0.8f);
    }
}
} // namespace tessel
