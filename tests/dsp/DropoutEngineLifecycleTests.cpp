// What an engine does between and before preparations: reset() and process() on an engine that
// was never prepared. The engine runs free (no host position) throughout.
#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

/** Samples in which two renders differ, over both channels. */
int differingSamples (const Stereo& a, const Stereo& b)
{
    int n = 0;
    for (size_t i = 0; i < a.left.size(); ++i)
        n += (a.left[i] != b.left[i] ? 1 : 0) + (a.right[i] != b.right[i] ? 1 : 0);
    return n;
}
} // namespace

TEST (DropoutEngineLifecycle, ResetGivesExactlyTheOutputOfAFreshlyPreparedEngine)
{
    const auto history = noiseSignal ((int) (0.5 * rate), 41);
    const auto in = noiseSignal ((int) (0.5 * rate), 42);

    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        const auto s = heavy (type);

        // A different past: another type, seed, mix and gain, so that smoothers, lanes, slices,
        // filters and every effect carry state of their own when reset() comes.
        auto before = heavy ((type + 3) % 6);
        before.seed = 4242;
        before.mix = 0.5f;
        before.inputDb = -6.0f;

        DropoutEngine used;
        used.prepare (rate, 512, 2);
        Renderer{}.run (used, before, history, history);
        used.reset();

        DropoutEngine fresh;
        fresh.prepare (rate, 512, 2);

        EXPECT_EQ (differingSamples (Renderer{}.run (used, s, in, in), Renderer{}.run (fresh, s, in, in)), 0);
    }
}

TEST (DropoutEngineLifecycle, ProcessBeforePrepareLeavesTheAudioAndTheEngineUntouched)
{
    const auto in = noiseSignal (512, 43);

    DropoutEngine early;
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE (channels);
        juce::AudioBuffer<float> buffer (channels, 512);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, in.data(), 512);
        auto s = heavy();
        s.hasPosition = true;
        s.samplePosition = 123456;
        early.process (buffer, s);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), in[(size_t) i]) << ch << ", " << i;
    }
    juce::AudioBuffer<float> empty (2, 0);
    early.process (empty, heavy());

    for (const auto* meter : {&early.inPeak[0], &early.inPeak[1], &early.outPeak[0], &early.outPeak[1],
                              &early.outPeakMax, &early.dropMeter})
        EXPECT_EQ (meter->load(), 0.0f);

    // Once prepared it is an engine like any other: the early calls left nothing behind.
    early.prepare (rate, 512, 2);
    DropoutEngine fresh;
    fresh.prepare (rate, 512, 2);
    const auto signal = noiseSignal ((int) (0.5 * rate), 44);
    EXPECT_EQ (differingSamples (Renderer{}.run (early, heavy(), signal, signal),
                                 Renderer{}.run (fresh, heavy(), signal, signal)),
               0);
}

TEST (DropoutEngineLifecycle, ARateThatIsNoSoundRateIsTakenAsTheFallbackRate)
{
    // A host's infinity or a rate far beyond any audio interface would size buffers past what
    // memory holds (an exception out of prepare) or calibrate for minutes.
    const auto in = noiseSignal ((int) (0.25 * 44100.0), 44);
    const auto s = heavy (1);
    DropoutEngine reference;
    reference.prepare (44100.0, 512, 2);
    const auto expected = Renderer{}.run (reference, s, in, in);

    for (const double hostRate : {std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 1.0e12, -48000.0, 0.0})
    {
        SCOPED_TRACE (hostRate);
        DropoutEngine e;
        e.prepare (hostRate, 512, 2);
        EXPECT_EQ (e.getSampleRate(), 44100.0);
        EXPECT_EQ (differingSamples (Renderer{}.run (e, s, in, in), expected), 0);
    }
}
