#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace hlvdhost
{
/** Reads a whole WAV file into `audio` and its rate into `sampleRate`. */
juce::Result readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

/** Writes `audio` as a WAV file of `bitDepth` 24 (integer) or 32 (float), replacing the file only
    once it is complete. */
juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitDepth);

/** `audio` with `channels` (1 or 2): mono is copied to both sides, stereo is averaged to mono. */
juce::AudioBuffer<float> withChannels (const juce::AudioBuffer<float>& audio, int channels);
} // namespace hlvdhost
