#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace hlvdhost
{
/** One parameter change, addressed by the parameter's name (any case) or its host-side ID: either a
    normalised value (0..1) or a text that the plug-in parses itself ("250", "Crush", "-6 dB"). */
struct ParameterSetting
{
    juce::String key;
    juce::String text;
    std::optional<float> normalised;
};

/** What is set on an instance before it runs, applied in this order: state, program, parameters. */
struct PluginSettings
{
    juce::MemoryBlock state; ///< empty: keep the current state
    int program = -1;        ///< below 0: keep the current program
    std::vector<ParameterSetting> parameters;
};

/** A setting as the plug-in took it: the parameter's name, its normalised value and its own text. */
struct AppliedSetting
{
    juce::String name;
    float value = 0.0f;
    juce::String text;
};

/** The outcome of applySettings: on failure `message` names the setting that could not be applied. */
struct ApplyResult
{
    bool ok = false;
    juce::String message;
    std::vector<AppliedSetting> applied;
};

/** The plug-in's own parameters in host order. A hosted VST3 also lists the wrapper's program-change
    parameter and, for JUCE plug-ins, some two thousand hidden MIDI-controller parameters; both
    are left out. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& plugin);

/** The parameter whose name (compared without case) or host-side ID is `key`, among the plug-in's
    own; null when there is none. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key);

/** The host-side ID of a parameter (a VST3 parameter's number as text), or empty when it has none. */
juce::String parameterId (const juce::AudioProcessorParameter& parameter);

/** Applies `settings` on the message thread; stops at the first setting that cannot be applied. */
ApplyResult applySettings (juce::AudioPluginInstance& plugin, const PluginSettings& settings);
} // namespace hlvdhost
