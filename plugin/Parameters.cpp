#include "plugin/Parameters.h"

#include "plugin/ExactParameter.h"
#include "plugin/UntrustedNumber.h"

#include <cmath>
#include <optional>

namespace HLVDParams
{
namespace
{
juce::NormalisableRange<float> linearRange (float start, float end)
{
    return {start, end, 0.0f, 1.0f};
}

juce::ParameterID idOf (int index)
{
    return {ids[index], 1};
}

/** The leading number of a text a host hands over (typed by its user), 0 when there is none. The
    framework's own reader overflows an int on a long exponent and wraps long integers. */
float leadingNumber (const juce::String& text)
{
    return (float) hlvd::readUntrustedNumber (text).value_or (0.0);
}

juce::AudioParameterFloatAttributes percentAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("%")
        .withStringFromValueFunction ([] (float v, int) { return percentText (v); })
        .withValueFromStringFunction ([] (const juce::String& t) { return percentValue (t); });
}

juce::AudioParameterFloatAttributes decibelAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("dB")
        .withStringFromValueFunction ([] (float v, int) { return decibelsText (v); })
        .withValueFromStringFunction ([] (const juce::String& t) { return leadingNumber (t); });
}
} // namespace

juce::String percentText (float value)
{
    const float product = value * 100.0f;
    return juce::String (juce::roundToInt (product)) + " %";
}

float percentValue (const juce::String& text)
{
    return leadingNumber (text) / 100.0f;
}

juce::String millisecondsText (float value)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String decibelsText (float value)
{
    // Adding 0 turns a rounded -0 into +0, so tiny negative gains read "0.0 dB".
    const float rounded = std::roundf (value * 10.0f) / 10.0f + 0.0f;
    return juce::String (rounded > 0.0f ? "+" : "") + juce::String (rounded, 1) + " dB";
}

juce::String lengthText (float ms)
{
    if (ms < 999.5f)
        return juce::String (juce::roundToInt (ms)) + " MS";
    return juce::String (ms / 1000.0f, 2) + " S";
}

juce::NormalisableRange<float> lengthRange()
{
    return {minLengthMs, maxLengthMs,
            [] (float start, float end, float p) { return start * std::pow (end / start, p); },
            [] (float start, float end, float v) { return std::log (v / start) / std::log (end / start); },
            [] (float start, float end, float v) { return juce::jlimit (start, end, v); }};
}

juce::NormalisableRange<double> exactLengthRange()
{
    return {minLengthMs, maxLengthMs,
            [] (double start, double end, double p) { return start * std::pow (end / start, p); },
            [] (double start, double end, double v) { return std::log (v / start) / std::log (end / start); },
            [] (double start, double end, double v) { return juce::jlimit (start, end, v); }};
}

const juce::StringArray& typeNames()
{
    static const juce::StringArray names{"SILENCE", "STUTTER", "CRUSH", "WARBLE", "STATIC", "TAPE"};
    return names;
}

const juce::StringArray& gridNames()
{
    static const juce::StringArray names{"OFF", "1/8", "1/16"};
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout layout;
    // Every parameter holds its normalised value exactly and refuses one that is not finite; the
    // framework's parameter gives it its range, steps and texts.
    const auto add = [&layout] (std::unique_ptr<RangedAudioParameter> model,
                                std::optional<NormalisableRange<double>> exactRange = std::nullopt)
    {
        layout.add (exactRange ? std::make_unique<hlvd::ExactParameter> (std::move (model), *exactRange)
                               : std::make_unique<hlvd::ExactParameter> (std::move (model)));
    };

    add (std::make_unique<AudioParameterFloat> (idOf (0), "Chance", linearRange (0.0f, 1.0f), defaultChance,
                                                percentAttributes()));
    add (std::make_unique<AudioParameterFloat> (
             idOf (1), "Length", lengthRange(), defaultLengthMs,
             AudioParameterFloatAttributes()
                 .withLabel ("ms")
                 .withStringFromValueFunction ([] (float v, int) { return millisecondsText (v); })
                 .withValueFromStringFunction ([] (const String& t) { return leadingNumber (t); })),
         exactLengthRange());
    add (std::make_unique<AudioParameterFloat> (idOf (2), "Damage", linearRange (0.0f, 1.0f), defaultDamage,
                                                percentAttributes()));
    add (std::make_unique<AudioParameterFloat> (idOf (3), "Mix", linearRange (0.0f, 1.0f), 1.0f,
                                                percentAttributes()));
    add (std::make_unique<AudioParameterChoice> (
        idOf (4), "Type", StringArray{"Silence", "Stutter", "Crush", "Warble", "Static", "Tape"},
        defaultType));
    add (std::make_unique<AudioParameterBool> (idOf (5), "Trigger", false));
    add (std::make_unique<AudioParameterChoice> (idOf (6), "Grid", StringArray{"Off", "1/8", "1/16"},
                                                 defaultGrid));
    add (std::make_unique<AudioParameterBool> (idOf (7), "Stereo", false));
    add (std::make_unique<AudioParameterInt> (idOf (8), "Seed", minSeed, maxSeed, defaultSeed,
                                              AudioParameterIntAttributes().withValueFromStringFunction (
                                                  [] (const String& t)
                                                  { return hlvd::readUntrustedInteger (t).value_or (0); })));
    add (std::make_unique<AudioParameterFloat> (idOf (9), "Input", linearRange (-gainRangeDb, gainRangeDb),
                                                0.0f, decibelAttributes()));
    add (std::make_unique<AudioParameterFloat> (idOf (10), "Output", linearRange (-gainRangeDb, gainRangeDb),
                                                0.0f, decibelAttributes()));
    add (std::make_unique<AudioParameterBool> (idOf (11), "Bypass", false));
    add (std::make_unique<AudioParameterFloat> (idOf (12), "Noise", linearRange (0.0f, 1.0f), defaultNoise,
                                                percentAttributes()));
    return layout;
}
} // namespace HLVDParams
