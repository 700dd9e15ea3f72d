#include "kit/DropoutKnob.h"

#include "kit/Palette.h"

namespace hlvdkit
{
DropoutKnob::DropoutKnob (const tesselkit::KitFonts& kitFontsIn, tesselkit::Finish finish,
                          tesselkit::KnobSize size, const juce::String& title, juce::Colour accent,
                          juce::Point<float> c, float d)
    : tesselkit::Knob (kitFontsIn, finish, size, title, accent)
    , knobTitle (title)
    , knobSize (size)
    , knobDiameter (d)
    , kitFonts (&kitFontsIn)
{
    const auto bounds = boundsFor (size, c, d);
    if (size != tesselkit::KnobSize::small)
    {
        diameter = d;
        centre = c - bounds.getPosition().toFloat();
    }
    knobCentre = c - bounds.getPosition().toFloat();
    setBounds (bounds);
}

DropoutKnob::~DropoutKnob() = default;

tesselkit::Layout DropoutKnob::kitLayout() const
{
    if (knobSize != tesselkit::KnobSize::small)
        return layout();

    const auto& p = tessel::palette();
    const auto cx = knobCentre.x, cy = knobCentre.y, d = knobDiameter;
    tesselkit::Layout result;
    result.texts.push_back ({knobTitle.toUpperCase(),
                             kitFonts->get (true, 9.5f, 0.16f),
                             {cx - 40.0f, cy - d / 2.0f - 14.0f, 80.0f, 11.0f},
                             juce::Justification::centred,
                             isEnabled() ? p.ink : p.inkDim,
                             false,
                             {}});
    const auto value = valueText ? valueText (getValue()).toUpperCase() : juce::String();
    result.texts.push_back ({value,
                             kitFonts->get (false, 8.5f, 0.1f),
                             {cx - 40.0f, cy + d / 2.0f + 2.0f, 80.0f, 10.0f},
                             juce::Justification::centred,
                             p.inkDim,
                             false,
                             {}});
    return result;
}

void DropoutKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (joinUndoStep == nullptr)
    {
        lastWheelMs = now;
        tesselkit::Knob::mouseWheelMove (e, wheel);
        return;
    }

    const auto gap = now - lastWheelMs;
    lastWheelMs = now;
    if (gap < wheelGroupMs)
    {
        // A step that follows the previous one closely joins its undo step instead of making one.
        joinUndoStep ([&] { tesselkit::Knob::mouseWheelMove (e, wheel); });
    }
    else
    {
        tesselkit::Knob::mouseWheelMove (e, wheel);
    }
}

bool DropoutKnob::hitTest (int x, int y)
{
    return knobCentre.getDistanceFrom ({(float) x, (float) y}) <= knobDiameter / 2.0f + 4.0f;
}

void DropoutKnob::paint (juce::Graphics& g)
{
    if (knobSize != tesselkit::KnobSize::small)
    {
        tesselkit::Knob::paint (g);
        return;
    }
    painter.draw (g, knobCentre, knobDiameter, (float) valueToProportionOfLength (getValue()), state());
    for (const auto& item : kitLayout().texts)
        item.draw (g);
}

void DropoutKnob::valueChanged()
{
    repaint();
}
} // namespace hlvdkit
