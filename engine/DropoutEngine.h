#pragma once

#include "engine/DropoutSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The whole sound of the plug-in: cuts the signal out and fills the gaps with damage.
    For now it passes audio through unchanged. */
class DropoutEngine
{
public:
    DropoutEngine() = default;

    /** Sizes everything for a sample rate in Hz, a largest block and 1 or 2 channels. */
    void prepare (double newSampleRate, int newMaxBlock, int channels);

    /** Clears the running state; keeps what prepare sized. */
    void reset();

    /** Processes the buffer's channels in place. Audio thread: allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, const DropoutSettings& settings);

    // Meters: raised to running maxima by the audio thread, taken with an exchange by the editor.
    std::atomic<float> inPeak[2] {};
    std::atomic<float> outPeak[2] {};
    std::atomic<float> outPeakMax { 0.0f };
    std::atomic<float> dropMeter { 0.0f };

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlock() const noexcept { return maxBlock; }

private:
    double sampleRate = 44100.0;
    int numChannels = 2;
    int maxBlock = 512;
};
