#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace hlvdhost
{
/** A drum loop (kick, snare, closed and open hats in 4/4) over a sustained pad that changes chord
    every two bars, locked to `bpm` as if the timeline were at `startSeconds` on the first sample:
    material on which every cut and artefact can be heard. `seconds` long, 1 or 2 `channels`, peaks
    at -6 dBFS. The same arguments always give the same samples. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, int channels, double bpm, double seconds,
                                         double startSeconds = 0.0);
} // namespace hlvdhost
