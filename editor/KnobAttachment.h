#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Binds a knob to a parameter as the framework's slider attachment does (mapping, texts, gestures,
    changes from any thread), except that the knob always shows the value the parameter holds. A
    change notice carries the value that was offered, which the parameter may have refused (a
    host's NaN), and a slider handed a NaN loops on the message thread for ever. */
class KnobAttachment : private juce::Slider::Listener
{
public:
    KnobAttachment (juce::RangedAudioParameter& parameter, juce::Slider& knob);
    ~KnobAttachment() override;

private:
    void showParameterValue();
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& knob;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobAttachment)
};
