/*
 * Synthesises a drum loop and a chord pad, carrying no state from one sample to the next.
 * makeDemoSignal turns each sample index into an absolute time, sums the drum hits still ringing
 * there with the pad chord of that bar, then fades and normalises the whole buffer. Because hits,
 * noise and pad depend only on the timeline position, overlapping renders at one rate and tempo
 * hold the same waveform there until the fades and the gain are applied.
 */
#include "tools/hlvd-host/DemoSignal.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace hlvdhost
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr int stepsPerBar = 16;

// One bar on a sixteenth grid.
constexpr std::array<bool, stepsPerBar> kickSteps{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
constexpr std::array<bool, stepsPerBar> snareSteps{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
constexpr std::array<bool, stepsPerBar> hatSteps{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
constexpr int openHatStep = 14;

// Am7, Fmaj7, C, G as MIDI notes, root an octave below; two bars each.
constexpr std::array<std::array<int, 5>, 4> chords{
    {{45, 57, 60, 64, 67}, {41, 57, 60, 64, 65}, {48, 55, 60, 64, 67}, {43, 59, 62, 67, 71}}};
constexpr double chordCrossfadeSeconds = 0.04;
// Every drum hit has decayed below -75 dB after a second.
constexpr double tailSeconds = 1.0;

double noteHz (int note)
{
    // Note 69 is 440 Hz and 12 notes make an octave: note 57 gives 220 Hz, note 45 gives 110 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Noise as a pure function of (hit, sample), so a hit sounds the same wherever a render starts.
float noise (int64_t hit, int64_t sample)
{
    // Unsigned arithmetic lets the products wrap, and also takes the sample index -1 that hat asks
    // for at the start of a hit. The top 53 bits divided by 2^52 give 0 to just under 2, hence a
    // result around zero between -1 and 1.
    auto x = (uint64_t) hit * 0x9E3779B97F4A7C15ull ^ (uint64_t) sample * 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    return (float) ((double) (x >> 11) / (double) (1ull << 52) - 1.0);
}

// The pitch falls from 150 Hz to 50 Hz. The phase is 0 at t = 0, so the hit starts from zero
// without a step.
double kick (double t)
{
    // A falling sine: the phase is the integral of 50 Hz plus a 100 Hz drop with a 30/s decay.
    const auto phase = twoPi * (50.0 * t + 100.0 / 30.0 * (1.0 - std::exp (-30.0 * t)));
    return 0.9 * std::exp (-9.0 * t) * std::sin (phase);
}

double snare (double t, int64_t hit, int64_t sample)
{
    return 0.45 * std::exp (-18.0 * t) * noise (hit, sample) +
           0.3 * std::exp (-25.0 * t) * std::sin (twoPi * 190.0 * t);
}

double hat (double t, int64_t hit, int64_t sample, bool open)
{
    // The difference of successive noise values keeps only the top of the spectrum.
    const auto bright = noise (hit, sample) - noise (hit, sample - 1);
    return 0.12 * std::exp ((open ? -9.0 : -60.0) * t) * bright;
}

struct Stereo
{
    double left = 0.0;
    double right = 0.0;
};

Stereo pad (int chord, double t)
{
    Stereo out;
    for (size_t i = 0; i < chords[0].size(); ++i)
    {
        const auto f = noteHz (chords[(size_t) chord][i]);
        const auto gain = i == 0 ? 0.09 : 0.05;
        // Two detuned copies, one per side, make the pad wide; a few partials make it an organ.
        for (const auto detune : {0.997, 1.003})
        {
            const auto phase = twoPi * f * detune * t;
            const auto v =
                gain * (std::sin (phase) + 0.35 * std::sin (2.0 * phase) + 0.12 * std::sin (3.0 * phase));
            (detune < 1.0 ? out.left : out.right) += v;
        }
    }
    return out;
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, int channels, double bpm, double seconds,
                                         double startSeconds)
{
    const auto length = (int) std::llround (juce::jmax (0.0, seconds) * sampleRate);
    juce::AudioBuffer<float> out (juce::jlimit (1, 2, channels), length);
    out.clear();

    // A tempo of 0 would divide by zero below, so it gives silence of the requested length
    // instead.
    if (length == 0 || sampleRate <= 0.0 || bpm <= 0.0)
        return out;

    const auto secondsPerStep = 60.0 / bpm / 4.0;
    const auto firstSample = std::llround (startSeconds * sampleRate);

    for (int n = 0; n < length; ++n)
    {
        const auto absoluteSample = firstSample + n;
        const auto t = (double) absoluteSample / sampleRate;
        const auto step = (int64_t) std::floor (t / secondsPerStep);
        Stereo mix;

        // Walks back from the current step, so `since` grows with each turn and the first hit
        // older than the tail ends the search. At 120 bpm a step lasts 0.125 s and at most 8 steps
        // are visited. Hits from the previous bar are reached too, which lets the open hat ring
        // across the bar line.
        for (int64_t s = step; s >= 0; --s)
        {
            const auto since = t - (double) s * secondsPerStep;
            if (since >= tailSeconds)
                break;

            const auto inBar = (size_t) (s % stepsPerBar);
            // Counted from the hit's place on the timeline, not from the buffer's start, so the
            // noise index does not depend on where the render begins.
            const auto sinceSamples =
                absoluteSample - std::llround ((double) s * secondsPerStep * sampleRate);

            if (kickSteps[inBar])
            {
                const auto v = kick (since);
                mix.left += v;
                mix.right += v;
            }
            if (snareSteps[inBar])
            {
                const auto v = snare (since, s, sinceSamples);
                mix.left += v;
                mix.right += v;
            }
            if (hatSteps[inBar])
            {
                const auto accent = inBar % 4 == 0 ? 1.0 : 0.7;
                const auto v = accent * hat (since, s, sinceSamples, inBar == openHatStep);
                // The hats lean to the right; the two weights add up to 2, so the mono average
                // below still gives v.
                mix.left += 0.8 * v;
                mix.right += 1.2 * v;
            }
        }

        const auto bar = step / stepsPerBar;
        const auto chord = (int) ((bar / 2) % (int64_t) chords.size());
        auto chordSound = pad (chord, t);
        // (bar / 2) * 2 rounds down to the bar where the chord began: in bar 5 that is bar 4, step
        // 64, or 8 s at 120 bpm.
        const auto sinceChange = t - (double) ((bar / 2) * 2 * stepsPerBar) * secondsPerStep;

        if (bar >= 2 && sinceChange < chordCrossfadeSeconds)
        {
            // Adding size - 1 instead of subtracting 1 keeps the index from going negative: chord
            // 0 follows chord 3. The weight rises linearly, so 10 ms after the change the new
            // chord has a quarter of the mix.
            const auto previous = pad ((chord + (int) chords.size() - 1) % (int) chords.size(), t);
            const auto w = sinceChange / chordCrossfadeSeconds;
            chordSound.left = w * chordSound.left + (1.0 - w) * previous.left;
            chordSound.right = w * chordSound.right + (1.0 - w) * previous.right;
        }
        mix.left += chordSound.left;
        mix.right += chordSound.right;

        if (out.getNumChannels() == 1)
        {
            out.setSample (0, n, (float) (0.5 * (mix.left + mix.right)));
        }
        else
        {
            out.setSample (0, n, (float) mix.left);
            out.setSample (1, n, (float) mix.right);
        }
    }

    // Short fades keep the first and last samples from clicking.
    const auto fade = juce::jmin (length / 2, (int) (0.01 * sampleRate));
    for (int c = 0; c < out.getNumChannels(); ++c)
    {
        out.applyGainRamp (c, 0, fade, 0.0f, 1.0f);
        out.applyGainRamp (c, length - fade, fade, 1.0f, 0.0f);
    }

    // Measured after the fades, so the peak that remains is the one brought to -6 dB. A silent
    // buffer is left alone, as its peak of 0 cannot be divided by.
    if (const auto peak = out.getMagnitude (0, length); peak > 0.0f)
        out.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);
    return out;
}
} // namespace hlvdhost
