#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace hlvd
{
/** A parameter that holds the normalised value it was given exactly as given, so a host reads back
    the very float it set, and that refuses a value that is not finite, keeping the one it had.
    Every door to a parameter (the host's parameter calls, its automation, the parameter changes of
    a processed block, the editor, a restore) ends in setValue. Range, steps, default, label and
    texts are those of the framework parameter it is made from, which is never added to a
    processor. */
class ExactParameter : public juce::RangedAudioParameter
{
public:
    /** `exactRange` maps like the model's range, in double precision and without steps. */
    ExactParameter (std::unique_ptr<juce::RangedAudioParameter> model,
                    juce::NormalisableRange<double> exactRange);

    /** For a model whose range is linear: the exact range runs between the same ends. */
    explicit ExactParameter (std::unique_ptr<juce::RangedAudioParameter> model);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The plain value a state stores for `normalised`: in double precision and not snapped to the
        steps, so that normalisedFromStored gives back the same float for every normalised value
        from 2^-30 (about 1e-9) up, on every range here. */
    double storedPlain (float normalised) const;

    /** The normalised float nearest to a stored plain value, which is clamped into the range first;
        the default for a NaN. */
    float normalisedFromStored (double plain) const;

    /** The framework parameter this one takes its range, steps and texts from. */
    const juce::RangedAudioParameter& getModel() const noexcept { return *model; }

private:
    std::unique_ptr<juce::RangedAudioParameter> model;
    juce::NormalisableRange<double> exact;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExactParameter)
};
} // namespace hlvd
