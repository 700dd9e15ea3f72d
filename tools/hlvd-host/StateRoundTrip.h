#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace hlvdhost
{
/** A parameter whose value differs between the original and the restored instance. */
struct ParameterMismatch
{
    juce::String name;
    float before = 0.0f;
    float after = 0.0f;
    juce::String beforeText;
    juce::String afterText;
};

/** The outcome of a state round trip. `ok` means the trip itself worked; whether the state survived
    it is `bytesMatch` and `valuesMatch`. */
struct StateRoundTrip
{
    bool ok = false;
    juce::String message;
    juce::MemoryBlock first;  ///< the original's state
    juce::MemoryBlock second; ///< the fresh instance's state after restoring `first`
    bool bytesMatch = false;
    bool valuesMatch = false;
    int parametersCompared = 0;
    std::vector<ParameterMismatch> mismatches;
};

/** Gets the state of `original`, sets it on a fresh instance of the same bundle (loaded like
    loadPlugin), gets it again, and compares the two states byte for byte and the plug-in's own
    parameters value by value: a host must get back the very normalised values it saved, so only
    the same float counts as the same value. */
StateRoundTrip roundTripState (juce::AudioPluginInstance& original, const juce::String& bundlePath,
                               double sampleRate, int blockSize, int channels);

/** Saves a state as it came from the plug-in (a host-level VST3 state), replacing the file. */
juce::Result saveState (const juce::File& file, const juce::MemoryBlock& state);

/** Loads a state written by saveState; an empty file is refused. */
juce::Result loadState (const juce::File& file, juce::MemoryBlock& state);
} // namespace hlvdhost
