/*
 * Checks the timing and content of the engine's artefact sources sample by sample: the squelch,
 * frame, error and jump envelopes, the captured slice and the burble filter. The expected values
 * are worked out here from DropoutEngine::uniform, using the same seed and draw numbers as the
 * engine, so a change to a draw number or its scaling has to be made on both sides. Most tests
 * render with a block size of one and read internal state through DropoutEngineProbe after each
 * sample, which makes a vector index equal to a sample position since the trigger.
 */
#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace enginetest;
using Env = DropoutEngine::Artefacts;

namespace
{

std::int64_t samplesFor (double ms, double rate)
{
    // Rounds to the nearest sample and returns at least 1, so a tiny duration still lasts: 24 ms
    // at 44.1 kHz is 1058.4, giving 1058.
    return std::max<std::int64_t> (1, std::llround (ms * 0.001 * rate));
}

/** Event and squelch lengths of a trigger event that starts at sample 0 of a reset engine. */
struct TriggerEvent
{
    std::int64_t length, squelch;

    // A length draw of 0.25 with 1000 ms gives 750 ms, or 33075 samples at 44.1 kHz; a squelch
    // draw of 0.25 gives 47.5 ms, or 2095 samples.
    TriggerEvent (int seed, double lengthMs, double rate)
        : length (samplesFor ((DropoutEngine::uniform (seed, 0, 0, 4) + 0.5) * lengthMs, rate))
        , squelch (samplesFor (30.0 + 70.0 * DropoutEngine::uniform (seed, 0, 0, 20), rate))
    {
    }
};

/** Presses the trigger for the first sample only and records a value of the engine after every
    following sample. */
template <typename Read>
std::vector<double> tapAfterTrigger (DropoutEngine& e, DropoutSettings s, int samples, Read read,
                                     const std::vector<float>& input = {})
{
    std::vector<double> taps;
    Renderer r;
    r.blockSize = 1;
    // The hook is set before both runs, so tap 0 belongs to the trigger sample itself and taps[i]
    // to input sample i.
    r.after = [&] (DropoutEngine& engine, int, int) { taps.push_back (read (engine)); };
    const auto in = input.empty() ? noiseSignal (samples, 21) : input;
    s.trigger = true;
    // The input is split after one sample because the settings hold for a whole run; the engine
    // keeps its state between the two, so the event carries on with the trigger released.
    r.run (e, s, {in.begin(), in.begin() + 1}, {in.begin(), in.begin() + 1});
    s.trigger = false;
    r.run (e, s, {in.begin() + 1, in.end()}, {in.begin() + 1, in.end()});
    return taps;
}

} // namespace

TEST (DropoutEngineArtefacts, SquelchReleasesWhenItsTimeRunsOutOrAtTheEventEnd)
{
    struct Case
    {
        const char* name;
        float lengthMs;
        bool eventEndsFirst;
    };
    const Case cases[] = {{"short event", 20.0f, true}, {"long event", 1000.0f, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int seed = 1;
        // Takes the first seed whose event and squelch lengths fall in the wanted order. The
        // search is deterministic, and equal lengths count as the squelch not outlasting the
        // event.
        while ((TriggerEvent (seed, c.lengthMs, 44100.0).length <
                TriggerEvent (seed, c.lengthMs, 44100.0).squelch) != c.eventEndsFirst)
            ++seed;
        const TriggerEvent event (seed, c.lengthMs, 44100.0);

        auto s = clean();
        s.seed = seed;
        s.length = c.lengthMs;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        const auto squelch =
            tapAfterTrigger (e, s, 6000,
                             [] (const DropoutEngine& en)
                             { return DropoutEngineProbe::envelopeOutput (en, 0, Env::squelch); });

        // Tap n is read after n + 1 samples, hence the minus one: if the shorter time is 882
        // samples, tap 880 is still 1 and tap 881 is the first below it.
        const auto release = (size_t) std::min (event.length, event.squelch) - 1;
        EXPECT_EQ (squelch[release - 1], 1.0);
        EXPECT_LT (squelch[release], 1.0);
        EXPECT_LT (squelch[release + 100], squelch[release]);
        EXPECT_EQ (squelch[release + 700], 0.0); // released over 15 ms
    }
}

TEST (DropoutEngineArtefacts, EventStartSoundsTheErrorBurstAndFramesDecideEvery24ms)
{
    for (bool frameStaysOn : {true, false})
    {
        SCOPED_TRACE (frameStaysOn);
        constexpr int decision = 1057; // the 1058th sample: 24 ms at 44.1 kHz
        int seed = 1;
        // The draw is keyed by the sample position of the decision, so the seed found here fits
        // this sample rate and a trigger at sample 0.
        while ((DropoutEngine::uniform (seed, 0, decision, 7) < 0.5) != frameStaysOn)
            ++seed;

        auto s = clean();
        s.seed = seed;
        s.length = 1000.0f;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        std::vector<double> frame, error;
        // One read fills three vectors: frame and error grow inside the lambda while the timer is
        // returned, so all share the same index.
        const auto timer =
            tapAfterTrigger (e, s, 2000,
                             [&] (const DropoutEngine& en)
                             {
                                 frame.push_back (DropoutEngineProbe::envelopeOutput (en, 0, Env::frame));
                                 error.push_back (DropoutEngineProbe::envelopeOutput (en, 0, Env::error));
                                 return (double) DropoutEngineProbe::lane (en, 0).frameTimer;
                             });

        EXPECT_EQ (timer[decision - 1], 1.0);
        // The timer has counted down to 1 and reloads with the full 1058 samples as the decision
        // falls.
        EXPECT_EQ (timer[decision], 1058.0);
        // The first 45 samples, about 1 ms, are left out because the envelope may still be rising.
        for (int i = 45; i < decision; ++i)
            ASSERT_EQ (frame[(size_t) i], 1.0) << i;
        if (frameStaysOn)
            EXPECT_EQ (frame[decision], 1.0);
        else
            EXPECT_LT (frame[decision], 1.0);

        EXPECT_GT (error[100], 0.0);
        for (size_t i = 800; i < error.size(); ++i) // decayed within 15 ms
            ASSERT_EQ (error[i], 0.0) << i;
    }
}

TEST (DropoutEngineArtefacts, TheSliceFollowsTheLengthAndEndsWithTheCurrentSample)
{
    struct Case
    {
        float lengthMs;
        double seconds;
        int sliceLen;
    };
    const Case cases[] = {{20.0f, 0.03, 1323}, {100.0f, 0.04, 1764}, {1000.0f, 0.08, 3528}};

    std::vector<float> rampL (6000), rampR (6000);
    for (size_t i = 0; i < rampL.size(); ++i)
    {
        // Each ramp value is different, so a slice shifted by one sample fails the comparison, and
        // the negated right channel shows up swapped lanes.
        rampL[i] = (float) (i + 1) * 1.0e-4f;
        rampR[i] = -rampL[i];
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lengthMs);
        EXPECT_DOUBLE_EQ (DropoutEngine::sliceSeconds (c.lengthMs), c.seconds);

        auto s = clean();
        s.length = c.lengthMs;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        Renderer r;
        // The 5000 samples before the trigger must cover the longest slice plus its fade, 3528 +
        // 176 = 3704, or the capture would reach back before the input.
        r.run (e, s, {rampL.begin(), rampL.begin() + 5000}, {rampR.begin(), rampR.begin() + 5000});
        s.trigger = true;
        r.run (e, s, {rampL.begin() + 5000, rampL.end()}, {rampR.begin() + 5000, rampR.end()});

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& in = ch == 0 ? rampL : rampR;
            const int len = DropoutEngineProbe::sliceLen (e, ch);
            const int fade = DropoutEngineProbe::fadeLen (e, ch);
            EXPECT_EQ (len, c.sliceLen);
            EXPECT_EQ (fade, 176);
            const auto& slice = DropoutEngineProbe::slice (e, ch);
            // The last entry is the trigger sample, in[5000]. With a slice of 1323 and a fade of
            // 176 the copy holds 1499 samples, from in[3502] on.
            for (int j = 0; j < len + fade; ++j)
                ASSERT_EQ (slice[(size_t) j], in[(size_t) (5000 - (len + fade) + 1 + j)]) << j;
        }
    }
}

TEST (DropoutEngineArtefacts, AStutterGapLoopsTheSliceAndJumpsOncePerLoop)
{
    auto s = clean();
    s.type = 1;
    s.length = 100.0f;
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    s.trigger = false;
    const auto before = noiseSignal (5000, 23);
    Renderer{}.run (e, s, before, before);

    std::vector<float> jump;
    Renderer r;
    r.blockSize = 1;
    r.after = [&] (DropoutEngine& en, int, int)
    { jump.push_back (DropoutEngineProbe::envelopeOutput (en, 0, Env::jump)); };
    // The trigger stays pressed for the whole second, so the gap is expected to loop far beyond
    // the 100 ms length.
    s.trigger = true;
    const auto in = noiseSignal (44100, 22);
    const auto out = r.run (e, s, in, in);

    constexpr int loop = 1764, fade = 176;
    std::vector<int> expected, fired;
    // Jumps are due at 1764, 3528 and so on up to 42336; the 25th would fall on 44100, just past
    // the input.
    for (int at = loop; at < (int) in.size(); at += loop)
        expected.push_back (at);
    // Counts rising edges from exactly zero, so the jump envelope has to die away within each loop
    // to be seen again.
    for (size_t i = 1; i < jump.size(); ++i)
        if (jump[i] > 0.0f && jump[i - 1] == 0.0f)
            fired.push_back ((int) i);
    EXPECT_EQ (fired, expected);

    const auto& slice = DropoutEngineProbe::slice (e, 0);
    for (size_t i = 200; i + loop < out.left.size(); ++i)
    {
        ASSERT_NEAR (out.left[i + loop], out.left[i], 1e-6f) << i;
        const int p = (int) (i % loop);
        // Outside the seam the loop plays the slice from entry 176 on: position 0 reads slice[176]
        // and position 1587 reads slice[1763]. The last 176 positions are covered by the
        // periodicity check alone.
        if (p < loop - fade)
        {
            ASSERT_NEAR (out.left[i], slice[(size_t) (fade + p)], 1e-6f) << i;
        }
    }
}

TEST (DropoutEngineArtefacts, TheBurbleRetunesEvery8ms)
{
    struct Case
    {
        double rate;
        std::int64_t period;
    };
    for (const auto& c : {Case{44100.0, 353}, Case{48000.0, 384}})
    {
        SCOPED_TRACE (c.rate);
        DropoutEngine e;
        e.prepare (c.rate, 512, 2);
        for (std::int64_t pos = -1000; pos < 2000; ++pos)
        {
            DropoutEngineProbe::stepBurble (e, 5, pos);
            // Floor keeps steps equally long across zero: position -1 belongs to step -1, where
            // integer division would give 0.
            const auto step = (std::int64_t) std::floor ((double) pos / (double) c.period);
            ASSERT_EQ (DropoutEngineProbe::burbleIndex (e), step) << pos;
            // A draw of 0 gives 250 Hz and a draw of 1 would give 3500 Hz. The gain falls as the
            // cutoff rises: 2 at 250 Hz, 1 at 1000 Hz.
            const double fc = 250.0 * std::pow (14.0, DropoutEngine::uniform (5, 0, step, 9));
            ASSERT_EQ (DropoutEngineProbe::burbleGain (e), (float) std::sqrt (1000.0 / fc));
            ASSERT_EQ (DropoutEngineProbe::burbleCutoff (e), (float) std::min (0.45 * c.rate, fc));
        }

        e.reset();
        Renderer{}.run (e, clean(), std::vector<float> (1000), std::vector<float> (1000));
        // After a reset positions count from 0, so the last of 1000 samples is 999, which lies in
        // step 2 at both rates.
        EXPECT_EQ (DropoutEngineProbe::burbleIndex (e), 999 / c.period);
    }
}
