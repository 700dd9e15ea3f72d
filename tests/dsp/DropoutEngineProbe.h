#pragma once

#include "engine/DropoutEngine.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

/** Read-only views of the engine's running state, and the two private steps the tests drive. */
struct DropoutEngineProbe
{
    struct Calibration
    {
        double hissNorm;
        float dustRelative, digitalNorm, whiteNorm, garbleNorm;

        bool operator== (const Calibration&) const = default;
    };

    static const DropoutEngine::Lane& lane (const DropoutEngine& e, int i) { return e.lanes[(size_t) i]; }
    static const DropoutEngine::Artefacts& artefacts (const DropoutEngine& e, int i)
    {
        return e.artefacts[(size_t) i];
    }

    static float envelopeOutput (const DropoutEngine& e, int lane, DropoutEngine::Artefacts::Envelope which)
    {
        return e.artefacts[(size_t) lane].outputs[(size_t) which];
    }

    static Calibration calibration (const DropoutEngine& e)
    {
        return {e.hissNorm, e.dustRelative, e.digitalNorm, e.whiteNorm, e.garbleNorm};
    }

    static int ringSize (const DropoutEngine& e) { return e.ringSize; }
    static int sliceCapacity (const DropoutEngine& e, int ch) { return (int) e.slice[(size_t) ch].size(); }
    static const std::vector<float>& slice (const DropoutEngine& e, int ch) { return e.slice[(size_t) ch]; }
    static int sliceLen (const DropoutEngine& e, int ch) { return e.sliceLen[(size_t) ch]; }
    static int fadeLen (const DropoutEngine& e, int ch) { return e.fadeLen[(size_t) ch]; }
    static double rampStep (const DropoutEngine& e) { return e.rampStep; }
    static std::int64_t samplePos (const DropoutEngine& e) { return e.samplePos; }
    static double ppq (const DropoutEngine& e) { return e.ppq; }

    static std::int64_t burbleIndex (const DropoutEngine& e) { return e.burbleIndex; }
    static float burbleGain (const DropoutEngine& e) { return e.burbleGain; }
    static float burbleCutoff (const DropoutEngine& e)
    {
        return e.tapeBurble.getCutoffFrequency (DropoutEngine::burbleHalf);
    }
    static void stepBurble (DropoutEngine& e, int seed, std::int64_t pos) { e.stepBurble (seed, pos); }

    /** The filtered static and the input level of the last chunk rendered. */
    static float staticSample (const DropoutEngine& e, int ch, int k)
    {
        return e.hissBuf[(size_t) ch][(size_t) k];
    }
    static float inputLevel (const DropoutEngine& e, int k) { return e.envelopeOut[(size_t) k]; }

    /** Ramp length in samples of each of the 17 smoothers, in table order. Disturbs their values. */
    static std::array<int, 17> rampLengths (DropoutEngine& e)
    {
        std::array<int, 17> lengths{};
        size_t i = 0;
        const auto count = [&] (auto& s)
        {
            s.setTargetValue (s.getTargetValue() * 2.0f + 1.0f);
            int n = 0;
            while (s.isSmoothing())
            {
                s.getNextValue();
                ++n;
            }
            lengths[i++] = n;
        };
        count (e.hpHz);
        count (e.lpHz);
        for (auto* s : {&e.lineAmount, &e.makeupGain, &e.staticBed, &e.staticGap, &e.mixAmount, &e.inputGain,
                        &e.outputGain, &e.wet, &e.noiseAmount, &e.weightSilence, &e.weightStutter,
                        &e.weightCrush, &e.weightWarble, &e.weightStatic, &e.weightTape})
            count (*s);
        return lengths;
    }
};

namespace enginetest
{

/** Settings that leave the signal untouched: no events, no damage, no noise, full mix. */
inline DropoutSettings clean()
{
    DropoutSettings s;
    s.chance = 0.0f;
    s.damage = 0.0f;
    s.noise = 0.0f;
    s.mix = 1.0f;
    return s;
}

/** Everything on at once. */
inline DropoutSettings heavy (int type = 1)
{
    DropoutSettings s;
    s.chance = 1.0f;
    s.damage = 1.0f;
    s.noise = 1.0f;
    s.stereo = true;
    s.type = type;
    return s;
}

inline std::vector<float> noiseSignal (int n, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Renders whole signals through the engine in host blocks of blockSize samples. With
    hostPositions, every block carries the position a playing host would report, starting at
    startPpq; otherwise the engine runs free. after(engine, blockStart, blockLength) runs after
    each block. */
struct Renderer
{
    int blockSize = 512;
    bool hostPositions = false;
    double startPpq = 0.0;
    std::function<void (DropoutEngine&, int, int)> after;

    Stereo run (DropoutEngine& engine, DropoutSettings s, const std::vector<float>& inL,
                const std::vector<float>& inR) const
    {
        Stereo out{inL, inR};
        const int total = (int) inL.size();
        const double rate = engine.getSampleRate();
        const auto startSample = (std::int64_t) std::llround (startPpq * 60.0 / s.bpm * rate);
        juce::AudioBuffer<float> buffer (2, std::max (blockSize, 1));

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, out.left.data() + start, n);
            buffer.copyFrom (1, 0, out.right.data() + start, n);
            if (hostPositions)
            {
                s.hasPosition = true;
                s.samplePosition = startSample + start;
                s.ppqPosition = startPpq + (double) start * s.bpm / 60.0 / rate;
            }
            engine.process (buffer, s);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
            std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.right.begin() + start);
            if (after)
                after (engine, start, n);
        }
        return out;
    }

    /** The gain curve of the lanes: with clean() settings and a DC input of 1 the output is a
        function of the lane gain alone. */
    Stereo gains (DropoutEngine& engine, const DropoutSettings& s, int n) const
    {
        const std::vector<float> ones ((size_t) n, 1.0f);
        return run (engine, s, ones, ones);
    }
};

/** Samples where a dropout starts: the gain leaves 1. */
inline std::vector<int> onsets (const std::vector<float>& gain)
{
    std::vector<int> at;
    for (size_t i = 0; i < gain.size(); ++i)
        if (gain[i] < 1.0f && (i == 0 || gain[i - 1] == 1.0f))
            at.push_back ((int) i);
    return at;
}

} // namespace enginetest
