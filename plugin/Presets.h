#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/** The 20 factory presets: the host's programs, the editor's preset menu and the reset to defaults. */
class HLVDPresets
{
public:
    /** A factory preset: "Category / Name" (or a bare name) and plain values in each parameter's unit
        (length in ms, gains in dB, choices as indices). Parameters it does not list take their defaults. */
    struct Preset
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
    };

    /** The table in program order; built once, thread-safe, lives until the program ends. */
    static const std::vector<Preset>& all();

    /** The text before the first " / " of the preset's name; empty when it has none. */
    static juce::String categoryOf (const Preset& preset);

    /** Preset indices in menu order: uncategorised first, then by category in order of first appearance. */
    static const std::vector<int>& menuOrder();

    /** Moves every parameter of the tree's processor except bypass, trigger and seed to the preset's
        value (or its default), each change inside its own gesture; values within 1e-7 are left alone. */
    static void apply (const Preset& preset, juce::AudioProcessorValueTreeState& tree);

    HLVDPresets() = delete;
};
