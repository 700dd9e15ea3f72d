#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace enginetest;

namespace
{

float dbToGain (float db)
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, 0.05f * db);
}

} // namespace

TEST (DropoutEngineChain, WithoutDamageNoiseOrEventsTheOutputIsTheInputTimesBothGains)
{
    struct Case
    {
        float inputDb, outputDb;
        bool stereo;
    };
    const Case cases[] = {{0.0f, 0.0f, false},
                          {6.0f, -3.0f, true},
                          {-24.0f, 24.0f, false},
                          {13.7f, -9.2f, true},
                          {-120.0f, 0.0f, false}};

    const auto inL = noiseSignal (20000, 5);
    const auto inR = noiseSignal (20000, 6);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inputDb << " dB in, " << c.outputDb << " dB out");
        auto s = clean();
        s.inputDb = c.inputDb;
        s.outputDb = c.outputDb;
        s.stereo = c.stereo;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        const auto out = Renderer{}.run (e, s, inL, inR);

        const float gi = dbToGain (c.inputDb), go = dbToGain (c.outputDb);
        for (size_t i = 0; i < inL.size(); ++i)
        {
            ASSERT_EQ (out.left[i], inL[i] * gi * go) << i;
            ASSERT_EQ (out.right[i], inR[i] * gi * go) << i;
        }
    }
}

TEST (DropoutEngineChain, DamageCurvesHitTheirFigures)
{
    struct Case
    {
        double d, highPass, lowPass, makeup, bed, gap;
    };
    const Case cases[] = {
        {0.0, 20.0, 19845.0, 0.0, 0.0, 0.0},
        {0.05, 22.89995, 18304.27, 0.04, 0.5 * std::pow (10.0, -64.5 / 20.0),
         0.5 * std::pow (10.0, -38.8 / 20.0)},
        {0.5, 77.46, 8246.2, 0.6567, 0.0028184, 0.0398107},
        {1.0, 300.0, 3400.0, 4.29, std::pow (10.0, -36.0 / 20.0), std::pow (10.0, -16.0 / 20.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        EXPECT_NEAR (DropoutEngine::highPassHz (c.d), c.highPass, c.highPass * 1e-4);
        EXPECT_NEAR (DropoutEngine::lowPassHz (c.d, 44100.0), c.lowPass, c.lowPass * 1e-4);
        EXPECT_NEAR (DropoutEngine::makeupDb (c.d), c.makeup, 1e-4);
        EXPECT_NEAR (DropoutEngine::staticBedLevel (c.d), c.bed, c.bed * 1e-4);
        EXPECT_NEAR (DropoutEngine::staticGapLevel (c.d), c.gap, c.gap * 1e-4);
    }
    EXPECT_DOUBLE_EQ (DropoutEngine::lowPassHz (0.0, 48000.0), 20000.0);
    EXPECT_DOUBLE_EQ (DropoutEngine::makeupDb (std::nan ("")), 4.29);
    EXPECT_DOUBLE_EQ (DropoutEngine::makeupDb (0.1), 0.08);
}

TEST (DropoutEngineChain, MixZeroGivesTheDryInputAfterBothGains)
{
    auto s = heavy (4);
    s.mix = 0.0f;
    s.inputDb = 4.0f;
    s.outputDb = -7.0f;
    s.trigger = true;
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    const auto inL = noiseSignal (20000, 7);
    const auto inR = noiseSignal (20000, 8);
    const auto out = Renderer{}.run (e, s, inL, inR);

    const float gi = dbToGain (4.0f), go = dbToGain (-7.0f);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        ASSERT_EQ (out.left[i], go * (inL[i] * gi)) << i;
        ASSERT_EQ (out.right[i], go * (inR[i] * gi)) << i;
    }
}

TEST (DropoutEngineChain, AFullSilenceGapLeavesOnlyTheDryShare)
{
    auto s = clean();
    s.trigger = true;
    s.mix = 0.3f;
    s.outputDb = -6.0f;
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    const auto in = noiseSignal (8000, 9);
    const auto out = Renderer{}.run (e, s, in, in);

    const float go = dbToGain (-6.0f);
    for (size_t i = 200; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], go * 0.7f * in[i], 1e-6f) << i;
}

TEST (DropoutEngineChain, AStaticGapFillsWithStaticThatFollowsTheInputLevel)
{
    for (float damage : {0.0f, 0.5f})
    {
        SCOPED_TRACE (damage);
        auto s = clean();
        s.trigger = true;
        s.type = 4;
        s.damage = damage;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        const auto in = noiseSignal (22016, 10); // whole chunks
        const auto out = Renderer{}.run (e, s, in, in);

        // The probe sees the static and level of the last 32-sample chunk only.
        const double gapLevel = DropoutEngine::staticGapLevel (damage);
        double energy = 0.0;
        for (int k = 0; k < 32; ++k)
        {
            const size_t i = in.size() - 32 + (size_t) k;
            const float stat = DropoutEngineProbe::staticSample (e, 0, k);
            const float level = DropoutEngineProbe::inputLevel (e, k);
            const double expected = stat * (level * 0.6025596 + std::max (level, 0.01f) * gapLevel);
            EXPECT_NEAR (out.left[i], expected, 1e-6) << k;
            energy += (double) out.left[i] * out.left[i];
        }
        EXPECT_GT (std::sqrt (energy / 32.0), 1e-3);
    }
}

TEST (DropoutEngineChain, BypassCrossfadesToTheRawInputIn20ms)
{
    auto s = heavy (2);
    DropoutEngine e;
    e.prepare (44100.0, 512, 2);
    Renderer r;
    r.blockSize = 4096;
    const auto inL = noiseSignal (4000, 11), inR = noiseSignal (4000, 12);
    r.run (e, s, noiseSignal (8000, 13), noiseSignal (8000, 14));

    s.bypass = true;
    s.trigger = true;
    const auto fading = r.run (e, s, inL, inR);
    for (size_t i = 881; i < inL.size(); ++i) // 20 ms at 44.1 kHz: 882 samples
    {
        ASSERT_EQ (fading.left[i], inL[i]) << i;
        ASSERT_EQ (fading.right[i], inR[i]) << i;
    }
    int stillWet = 0;
    for (size_t i = 0; i < 800; ++i)
        stillWet += fading.left[i] != inL[i] ? 1 : 0;
    EXPECT_GT (stillWet, 700);

    // Lanes and position keep running under the bypass.
    EXPECT_EQ (DropoutEngineProbe::samplePos (e), 12000);
    EXPECT_EQ (DropoutEngineProbe::lane (e, 0).gain, 0.0);

    s.bypass = false;
    const auto back = r.run (e, s, inL, inR);
    EXPECT_NE (back.left[1000], inL[1000]);
}

TEST (DropoutEngineChain, ArtefactNoiseIsZeroForASilentInput)
{
    const std::vector<float> silence (44100, 0.0f);
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        auto s = heavy (type);
        s.damage = 0.5f;
        DropoutEngine noisy, quiet;
        noisy.prepare (44100.0, 512, 2);
        quiet.prepare (44100.0, 512, 2);
        const auto a = Renderer{}.run (noisy, s, silence, silence);
        s.noise = 0.0f;
        const auto b = Renderer{}.run (quiet, s, silence, silence);
        ASSERT_EQ (a.left, b.left);
        ASSERT_EQ (a.right, b.right);

        // The static bed still hisses under a silent input.
        EXPECT_GT (*std::max_element (a.left.begin(), a.left.end()), 0.0f);
    }

    // Given an input, the noise setting is heard.
    auto s = heavy (0);
    DropoutEngine noisy, quiet;
    noisy.prepare (44100.0, 512, 2);
    quiet.prepare (44100.0, 512, 2);
    const auto in = noiseSignal (44100, 15);
    const auto a = Renderer{}.run (noisy, s, in, in);
    s.noise = 0.0f;
    const auto b = Renderer{}.run (quiet, s, in, in);
    EXPECT_NE (a.left, b.left);
}
