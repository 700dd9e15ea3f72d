#include "DropoutEngineProbe.h"
#include "engine/CalibrationCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace enginetest;

TEST (DropoutEnginePrepare, SizesRingsSlicesRampsAndSmoothersFromTheRate)
{
    struct Case
    {
        double rate;
        int ringSize, sliceSize;
        double rampSamples;
        int fifty, twenty, ten;
    };
    const Case cases[] = {{44100.0, 11033, 3713, 132.3, 2205, 882, 441},
                          {48000.0, 12008, 4041, 144.0, 2400, 960, 480}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        DropoutEngine e;
        e.prepare (c.rate, 512, 2);
        EXPECT_EQ (DropoutEngineProbe::ringSize (e), c.ringSize);
        EXPECT_EQ (DropoutEngineProbe::sliceCapacity (e, 0), c.sliceSize);
        EXPECT_EQ (DropoutEngineProbe::sliceCapacity (e, 1), c.sliceSize);
        EXPECT_DOUBLE_EQ (DropoutEngineProbe::rampStep (e), 1.0 / c.rampSamples);

        std::array<int, 17> expected;
        expected.fill (c.fifty);
        expected[9] = c.twenty; // wet
        for (size_t i = 11; i < 17; ++i)
            expected[i] = c.ten; // type weights
        EXPECT_EQ (DropoutEngineProbe::rampLengths (e), expected);
    }
}

TEST (DropoutEnginePrepare, ClampsItsArguments)
{
    DropoutEngine e;
    e.prepare (0.0, 0, 0);
    EXPECT_EQ (e.getSampleRate(), 44100.0);
    EXPECT_EQ (e.getMaxBlock(), 1);
    EXPECT_EQ (e.getNumChannels(), 1);
    EXPECT_EQ (DropoutEngineProbe::ringSize (e), 11033);

    e.prepare (48000.0, 512, 8);
    EXPECT_EQ (e.getNumChannels(), 2);
    e.prepare (-96000.0, -5, -1);
    EXPECT_EQ (e.getSampleRate(), 44100.0);
    EXPECT_EQ (e.getMaxBlock(), 1);
    EXPECT_EQ (e.getNumChannels(), 1);
}

TEST (DropoutEngineCalibration, IsTheSameForEveryEngineAtARate)
{
    DropoutEngine a, b;
    a.prepare (44100.0, 512, 2);
    b.prepare (48000.0, 256, 2);
    const auto first = DropoutEngineProbe::calibration (a);
    for (double g : {first.hissNorm, (double) first.dustRelative, (double) first.digitalNorm,
                     (double) first.whiteNorm, (double) first.garbleNorm})
    {
        EXPECT_TRUE (std::isfinite (g));
        EXPECT_GT (g, 0.0);
    }

    // Whatever ran before: another rate, audio, a reset.
    Renderer{}.run (b, heavy(), noiseSignal (20000, 3), noiseSignal (20000, 4));
    b.prepare (44100.0, 64, 1);
    EXPECT_EQ (DropoutEngineProbe::calibration (b), first);
    a.prepare (44100.0, 512, 2);
    EXPECT_EQ (DropoutEngineProbe::calibration (a), first);
}

TEST (DropoutEngineCalibration, IsMeasuredOnceARateAndTakenAsKeptByEveryLaterPrepare)
{
    hlvd::CalibrationCache::forget();
    const auto start = hlvd::CalibrationCache::measurements();
    const auto measured = [start] { return hlvd::CalibrationCache::measurements() - start; };

    DropoutEngine a, b;
    a.prepare (48000.0, 512, 2);
    EXPECT_EQ (measured(), 1);
    const auto at48k = DropoutEngineProbe::calibration (a);

    // Another engine, another block size and channel count, the same engine again: the same rate.
    b.prepare (48000.0, 64, 1);
    a.prepare (48000.0, 512, 2);
    EXPECT_EQ (measured(), 1);
    EXPECT_EQ (DropoutEngineProbe::calibration (b), at48k);
    EXPECT_EQ (DropoutEngineProbe::calibration (a), at48k);

    b.prepare (96000.0, 512, 2);
    EXPECT_EQ (measured(), 2);
    EXPECT_NE (DropoutEngineProbe::calibration (b), at48k);
    b.prepare (48000.0, 512, 2);
    a.prepare (96000.0, 256, 2);
    EXPECT_EQ (measured(), 2);
    EXPECT_EQ (DropoutEngineProbe::calibration (b), at48k);
}

TEST (DropoutEngineCalibration, AnEngineThatTookAKeptCalibrationSoundsAsTheOneThatMeasuredIt)
{
    hlvd::CalibrationCache::forget();
    DropoutEngine measuring, taking;
    // The taking engine ran at another rate before, as after a host's rate change: whatever taking
    // a kept calibration leaves unset keeps that rate's value.
    taking.prepare (96000.0, 512, 2);
    measuring.prepare (44100.0, 512, 2);
    taking.prepare (44100.0, 512, 2);
    EXPECT_EQ (DropoutEngineProbe::burbleGain (taking), DropoutEngineProbe::burbleGain (measuring));
    EXPECT_EQ (DropoutEngineProbe::burbleCutoff (taking), DropoutEngineProbe::burbleCutoff (measuring));

    const auto inL = noiseSignal (12000, 21), inR = noiseSignal (12000, 22);
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        measuring.reset();
        taking.reset();
        const auto expected = Renderer{}.run (measuring, heavy (type), inL, inR);
        const auto got = Renderer{}.run (taking, heavy (type), inL, inR);
        EXPECT_TRUE (got.left == expected.left && got.right == expected.right);
    }
}

TEST (DropoutEngineProcess, AMonoBufferRunsWithMonoRightAsItsRightChannel)
{
    DropoutEngine mono, stereo;
    mono.prepare (44100.0, 512, 1);
    stereo.prepare (44100.0, 512, 2);
    auto s = heavy (1);
    s.stereo = false;
    s.damage = 0.6f;
    const auto in = noiseSignal (3000, 16);

    juce::AudioBuffer<float> monoBuffer (1, 3000), stereoBuffer (2, 3000);
    monoBuffer.copyFrom (0, 0, in.data(), 3000);
    stereoBuffer.copyFrom (0, 0, in.data(), 3000);
    stereoBuffer.copyFrom (1, 0, in.data(), 3000);
    mono.process (monoBuffer, s);
    stereo.process (stereoBuffer, s);

    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i)) << i;

    EXPECT_GT (mono.inPeak[0].load(), 0.4f);
    EXPECT_EQ (mono.inPeak[1].load(), 0.0f);
    EXPECT_GT (mono.outPeak[0].load(), 0.0f);
    EXPECT_EQ (mono.outPeak[1].load(), 0.0f);
    EXPECT_EQ (mono.outPeakMax.load(), mono.outPeak[0].load());
    EXPECT_EQ (mono.outPeak[0].load(), monoBuffer.getMagnitude (0, 0, 3000));
}

TEST (DropoutEngineProcess, ALongBufferRunsInSubBlocksOfThePreparedSize)
{
    // An eighth-note line at sample 0 starts an event that must be in its gap at sample 511 and
    // fully open again by sample 999, so only a split at 512 can see it on the meter.
    auto s = clean();
    s.grid = 1;
    s.chance = 1.0f;
    s.length = 20.0f;
    const auto lengthOf = [] (int seed)
    { return std::llround ((DropoutEngine::uniform (seed, 0, 0, 3) + 0.5) * 882.0); };
    while (lengthOf (s.seed) < 540 || lengthOf (s.seed) > 840)
        ++s.seed;

    const auto inL = noiseSignal (1000, 17), inR = noiseSignal (1000, 18);
    const auto render = [&] (int maxBlock, std::initializer_list<int> pieces, float& depth)
    {
        DropoutEngine e;
        e.prepare (44100.0, maxBlock, 2);
        Stereo out{{}, {}};
        int at = 0;
        for (int n : pieces)
        {
            juce::AudioBuffer<float> buffer (2, n);
            buffer.copyFrom (0, 0, inL.data() + at, n);
            buffer.copyFrom (1, 0, inR.data() + at, n);
            e.process (buffer, s);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
            at += n;
        }
        EXPECT_EQ (DropoutEngineProbe::samplePos (e), 1000);
        EXPECT_DOUBLE_EQ (DropoutEngineProbe::ppq (e), 1000.0 * 2.0 / 44100.0);
        depth = e.dropMeter.exchange (0.0f);
        return out;
    };

    float whole = 0.0f, split = 0.0f, unsplit = 0.0f;
    const auto a = render (512, {1000}, whole);
    const auto b = render (512, {512, 488}, split);
    render (1024, {1000}, unsplit);

    EXPECT_EQ (whole, 1.0f);
    EXPECT_EQ (split, 1.0f);
    EXPECT_EQ (unsplit, 0.0f);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

namespace
{

bool allFinite (const std::vector<float>& v)
{
    return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); });
}

float largest (const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v)
        m = std::max (m, std::abs (x));
    return m;
}

} // namespace

TEST (DropoutEngineMeters, PeaksAndDropoutDepth)
{
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    auto s = clean();
    s.trigger = true;
    Renderer r;
    const auto in = noiseSignal (4410, 19, 0.25f);
    r.run (e, s, in, noiseSignal (4410, 20, 0.75f));
    EXPECT_EQ (e.dropMeter.exchange (0.0f), 1.0f);
    EXPECT_EQ (e.dropMeter.load(), 0.0f);
    EXPECT_EQ (e.inPeak[0].exchange (0.0f), largest (in));
    EXPECT_GT (e.inPeak[1].exchange (0.0f), 0.7f);
    EXPECT_GT (e.outPeakMax.exchange (0.0f), 0.0f);

    s.trigger = false;
    r.run (e, s, in, in);
    e.dropMeter.exchange (0.0f);
    r.run (e, s, in, in);
    EXPECT_EQ (e.dropMeter.load(), 0.0f);
}

TEST (DropoutEngineRobustness, OutputIsFiniteAtEveryCornerOfTheSettings)
{
    std::vector<DropoutSettings> corners;
    for (int type = 0; type < 6; ++type)
        for (bool wild : {false, true})
        {
            auto s = heavy (type);
            s.stereo = wild;
            s.grid = wild ? 2 : (type % 2);
            s.length = wild ? 20.0f : 1000.0f;
            s.inputDb = wild ? 24.0f : -24.0f;
            s.outputDb = wild ? 24.0f : -24.0f;
            s.seed = wild ? 9999 : 1;
            s.mix = wild ? 1.0f : 0.5f;
            s.damage = wild ? 1.0f : 0.05f;
            s.bpm = wild ? 300.0 : 20.0;
            corners.push_back (s);
        }
    auto quiet = clean();
    quiet.bypass = true;
    corners.push_back (quiet);

    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int block : {1, 32, 511, 512, 4096})
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << block);
            DropoutEngine e;
            e.prepare (rate, block, 2);
            Renderer r;
            r.blockSize = block;
            r.hostPositions = block != 511;
            const int n = block == 1 ? 1500 : 12000;
            const auto inL = noiseSignal (n, 30, 1.0f), inR = noiseSignal (n, 31, 1.0f);
            for (size_t i = 0; i < corners.size(); ++i)
            {
                auto s = corners[i];
                s.trigger = (i % 3) == 0;
                const auto out = r.run (e, s, inL, inR);
                ASSERT_TRUE (allFinite (out.left) && allFinite (out.right)) << "corner " << i;
            }
        }
}

TEST (DropoutEngineRobustness, NonFiniteOrAbsurdInputLeavesNoTrace)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float poisons[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf,
                             std::numeric_limits<float>::max(), -1.0e30f};

    for (float poison : poisons)
        for (int type = 0; type < 6; ++type)
        {
            SCOPED_TRACE (testing::Message() << poison << ", type " << type);
            DropoutEngine e;
            e.prepare (48000.0, 512, 2);
            auto s = heavy (type);
            s.inputDb = 24.0f;
            Renderer r;
            r.run (e, s, noiseSignal (4096, 40), noiseSignal (4096, 41));

            auto badL = noiseSignal (512, 42), badR = noiseSignal (512, 43);
            for (size_t i = 0; i < badL.size(); i += 97)
            {
                badL[i] = poison;
                badR[(i + 13) % badR.size()] = poison;
            }
            s.trigger = true;
            const auto during = r.run (e, s, badL, badR);
            s.trigger = false;
            const auto after = r.run (e, s, noiseSignal (512, 44), noiseSignal (512, 45));

            EXPECT_TRUE (allFinite (during.left) && allFinite (during.right));
            ASSERT_TRUE (allFinite (after.left) && allFinite (after.right));
            for (auto* meter : {&e.inPeak[0], &e.inPeak[1], &e.outPeak[0], &e.outPeak[1], &e.outPeakMax})
                EXPECT_TRUE (std::isfinite (meter->load()));
            if (!std::isfinite (poison))
            {
                EXPECT_LT (largest (during.left), 100.0f);
                EXPECT_LT (largest (after.left), 100.0f);
                EXPECT_LT (e.inPeak[0].load(), 1.0f);
            }
        }

    // Bypassed, a non-finite sample comes out as silence rather than as itself.
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    auto s = clean();
    s.bypass = true;
    std::vector<float> in (64, 0.5f);
    in[10] = std::numeric_limits<float>::quiet_NaN();
    const auto out = Renderer{}.run (e, s, in, in);
    EXPECT_EQ (out.left[10], 0.0f);
    EXPECT_EQ (out.left[11], 0.5f);
}

TEST (DropoutEngineRobustness, NonFiniteSettingsFallBackToTheirDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        void (*spoil) (DropoutSettings&, float);
    };
    const Case cases[] = {
        {"chance", [] (DropoutSettings& s, float v) { s.chance = v; }},
        {"length", [] (DropoutSettings& s, float v) { s.length = v; }},
        {"damage", [] (DropoutSettings& s, float v) { s.damage = v; }},
        {"noise", [] (DropoutSettings& s, float v) { s.noise = v; }},
        {"mix", [] (DropoutSettings& s, float v) { s.mix = v; }},
        {"input", [] (DropoutSettings& s, float v) { s.inputDb = v; }},
        {"output", [] (DropoutSettings& s, float v) { s.outputDb = v; }},
        {"bpm", [] (DropoutSettings& s, float v) { s.bpm = v; }},
        {"ppq",
         [] (DropoutSettings& s, float v)
         {
             s.hasPosition = true;
             s.ppqPosition = v;
         }},
    };

    for (const auto& c : cases)
        for (float bad : {nan, inf, -inf})
        {
            SCOPED_TRACE (testing::Message() << c.name << " = " << bad);
            DropoutEngine e;
            e.prepare (44100.0, 512, 2);
            auto s = heavy();
            s.grid = 1;
            c.spoil (s, bad);
            Renderer r;
            const auto spoilt = r.run (e, s, noiseSignal (2048, 50), noiseSignal (2048, 51));
            const auto after = r.run (e, heavy(), noiseSignal (2048, 52), noiseSignal (2048, 53));
            EXPECT_TRUE (allFinite (spoilt.left) && allFinite (spoilt.right));
            EXPECT_TRUE (allFinite (after.left) && allFinite (after.right));
        }
}
