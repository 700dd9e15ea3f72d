#include "engine/DropoutEngine.h"

void DropoutEngine::prepare (double newSampleRate, int newMaxBlock, int channels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maxBlock = juce::jmax (1, newMaxBlock);
    numChannels = juce::jlimit (1, 2, channels);
    reset();
}

void DropoutEngine::reset()
{
    for (auto& m : inPeak)
        m.store (0.0f);
    for (auto& m : outPeak)
        m.store (0.0f);
    outPeakMax.store (0.0f);
    dropMeter.store (0.0f);
}

void DropoutEngine::process (juce::AudioBuffer<float>&, const DropoutSettings&)
{
}
