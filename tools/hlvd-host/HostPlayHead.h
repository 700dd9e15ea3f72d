#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace hlvdhost
{
/** The transport a render presents to the plug-in: a fixed tempo in 4/4, playing or stopped, and a
    position that moves on by every rendered block while playing. Used on the rendering thread only. */
class HostPlayHead : public juce::AudioPlayHead
{
public:
    /** `bpm` above 0; `startSeconds` (0 or more) is the timeline position of the first sample. */
    HostPlayHead (double sampleRate, double bpm, bool playing, double startSeconds);

    juce::Optional<PositionInfo> getPosition() const override;

    /** Moves the position on by one block of `numSamples`; a stopped transport stays where it is. */
    void advance (int numSamples) noexcept;

    /** The timeline position in samples that the next block starts at. */
    int64_t getTimeInSamples() const noexcept { return startSample + elapsed; }

private:
    double sampleRate;
    double bpm;
    bool playing;
    int64_t startSample;
    int64_t elapsed = 0;
};
} // namespace hlvdhost
