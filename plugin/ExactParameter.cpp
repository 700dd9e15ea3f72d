#include "plugin/ExactParameter.h"

#include <cmath>

namespace hlvd
{
namespace
{
juce::AudioProcessorParameterWithIDAttributes attributesOf (const juce::RangedAudioParameter& model)
{
    return juce::AudioProcessorParameterWithIDAttributes()
        .withLabel (model.label)
        .withCategory (model.category);
}

juce::NormalisableRange<double> linearRangeOf (const juce::RangedAudioParameter& model)
{
    const auto& range = model.getNormalisableRange();
    jassert (range.skew == 1.0f && !range.symmetricSkew);
    return {(double) range.start, (double) range.end};
}
} // namespace

ExactParameter::ExactParameter (std::unique_ptr<juce::RangedAudioParameter> m,
                                juce::NormalisableRange<double> e)
    : juce::RangedAudioParameter ({m->paramID, m->getVersionHint()}, m->name, attributesOf (*m))
    , model (std::move (m))
    , exact (std::move (e))
    , value (model->getDefaultValue())
{
}

ExactParameter::ExactParameter (std::unique_ptr<juce::RangedAudioParameter> m)
    : ExactParameter (std::move (m), juce::NormalisableRange<double>())
{
    exact = linearRangeOf (*model);
}

float ExactParameter::getValue() const
{
    return value.load();
}

void ExactParameter::setValue (float newValue)
{
    // A NaN passes every clamp and fails every comparison after it (a slider that is handed one
    // loops for ever), and an infinity would become an end of the range nobody chose.
    if (std::isfinite (newValue))
        value = juce::jlimit (0.0f, 1.0f, newValue);
}

float ExactParameter::getDefaultValue() const
{
    return model->getDefaultValue();
}

juce::String ExactParameter::getText (float normalisedValue, int maximumLength) const
{
    return model->getText (normalisedValue, maximumLength);
}

float ExactParameter::getValueForText (const juce::String& text) const
{
    // "nan" is a number to the text readers; a host that sets what it got back keeps the value.
    const auto parsed = model->getValueForText (text);
    return std::isfinite (parsed) ? parsed : getValue();
}

int ExactParameter::getNumSteps() const
{
    return model->getNumSteps();
}

bool ExactParameter::isDiscrete() const
{
    return model->isDiscrete();
}

bool ExactParameter::isBoolean() const
{
    return model->isBoolean();
}

const juce::NormalisableRange<float>& ExactParameter::getNormalisableRange() const
{
    return model->getNormalisableRange();
}

double ExactParameter::storedPlain (float normalised) const
{
    return exact.convertFrom0to1 ((double) juce::jlimit (0.0f, 1.0f, normalised));
}

float ExactParameter::normalisedFromStored (double plain) const
{
    if (std::isnan (plain))
        return getDefaultValue();
    return (float) exact.convertTo0to1 (juce::jlimit (exact.start, exact.end, plain));
}
} // namespace hlvd
