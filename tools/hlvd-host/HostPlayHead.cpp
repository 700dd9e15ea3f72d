/*
 * Keeps a transport position as a whole number of samples and derives seconds, beats and bars from
 * it on each query, so the reported values agree and no rounding error builds up from block to
 * block.
 */
#include "tools/hlvd-host/HostPlayHead.h"

#include <cmath>

namespace hlvdhost
{
HostPlayHead::HostPlayHead (double rate, double tempo, bool isPlaying, double startSeconds)
    : sampleRate (rate)
    , bpm (tempo)
    , playing (isPlaying)
    , startSample (std::llround (startSeconds * rate))
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    const auto samples = getTimeInSamples();
    const auto seconds = (double) samples / sampleRate;
    const auto ppq = seconds * bpm / 60.0;

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature{4, 4});
    info.setIsPlaying (playing);
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    // In 4/4 a bar is four quarter notes: at 120 bpm, 3 s is ppq 6, so the last bar started at 4
    // and the bar count is 1.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    info.setBarCount ((int64_t) std::floor (ppq / 4.0));
    return info;
}

void HostPlayHead::advance (int numSamples) noexcept
{
    if (playing)
        elapsed += numSamples;
}
} // namespace hlvdhost
