#include "editor/KnobAttachment.h"

KnobAttachment::KnobAttachment (juce::RangedAudioParameter& p, juce::Slider& k)
    : parameter (p)
    , knob (k)
    , attachment (
          p, [this] (float) { showParameterValue(); }, nullptr)
{
    knob.valueFromTextFunction = [&p] (const juce::String& text)
    { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    knob.textFromValueFunction = [&p] (double v) { return p.getText (p.convertTo0to1 ((float) v), 0); };

    const auto range = p.getNormalisableRange();
    juce::NormalisableRange<double> knobRange{
        (double) range.start, (double) range.end,
        [range] (double, double, double normalised)
        { return (double) range.convertFrom0to1 ((float) normalised); },
        [range] (double, double, double plain) { return (double) range.convertTo0to1 ((float) plain); },
        [range] (double, double, double plain) { return (double) range.snapToLegalValue ((float) plain); }};
    knobRange.interval = range.interval;
    knob.setNormalisableRange (knobRange);

    showParameterValue();
    knob.valueChanged();
    knob.addListener (this);
}

KnobAttachment::~KnobAttachment()
{
    knob.removeListener (this);
}

void KnobAttachment::showParameterValue()
{
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    knob.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::sendNotificationSync);
}

void KnobAttachment::sliderValueChanged (juce::Slider*)
{
    if (!ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float) knob.getValue());
}

void KnobAttachment::sliderDragStarted (juce::Slider*)
{
    attachment.beginGesture();
}

void KnobAttachment::sliderDragEnded (juce::Slider*)
{
    attachment.endGesture();
}
