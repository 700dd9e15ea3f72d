#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace effecttest;

namespace
{
/** The whole input in one call, so block-wise ramps do not enter. */
template <typename Sample>
Stereo<Sample> runOnce (Effect& effect, const Stereo<Sample>& in)
{
    return run (effect, in, std::max<size_t> (1, in.size()));
}

Stereo<double> constantSegments (const std::vector<double>& values, size_t segment)
{
    Stereo<double> in (values.size() * segment);
    for (size_t v = 0; v < values.size(); ++v)
        for (size_t k = 0; k < segment; ++k)
            in.left[v * segment + k] = in.right[v * segment + k] = values[v];
    return in;
}

/** The expansion index k of a settled output q: q = (2^(8k / levels) - 1) / 255. */
double levelIndex (double q, double levels)
{
    return std::log2 (255.0 * std::fabs (q) + 1.0) / 8.0 * levels;
}
} // namespace

TEST (Pockey2, QuantisesToTheLevelsSetByDeRez)
{
    struct Case
    {
        float deRez;
        double levels;
    };
    const Case cases[] = {{0.0f, 16.0}, {0.5f, 1024.0}, {1.0f, 65536.0}};

    std::vector<double> values;
    for (int i = 1; i < 2000; ++i)
        values.push_back ((i % 2 == 0 ? 1.0 : -1.0) * i / 2000.0);
    constexpr size_t segment = 4; // with DeFreq 0 a constant input settles after two samples
    const auto in = constantSegments (values, segment);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levels);
        auto effect = make ("Pockey2");
        setAll (*effect, {0.0f, c.deRez, 1.0f});
        const auto out = runOnce (*effect, in);

        std::set<long long> distinct;
        for (size_t v = 0; v < values.size(); ++v)
        {
            const auto q = out.left[v * segment + segment - 1];
            const auto k = levelIndex (q, c.levels);
            ASSERT_NEAR (k, std::round (k), 1e-6) << "input " << values[v];
            // Cut toward zero in the compressed domain: at most one level below the exact position. (ln 255
            // compresses slightly past full scale near 1; the expansion clamps that back to 1.)
            const auto exact = std::min (c.levels, std::log (1.0 + 255.0 * std::fabs (values[v])) /
                                                       std::log (255.0) * c.levels);
            ASSERT_LE (k, exact + 1e-9);
            ASSERT_GT (k, exact - 1.0 - 1e-9);
            ASSERT_EQ (q < 0, values[v] < 0 && q != 0);
            distinct.insert (std::llround (q * 1e9));
        }
        if (c.levels == 16.0)
        {
            EXPECT_EQ (distinct.size(), 33u); // 0 and 16 steps each way, the last at full scale
        }
        else if (c.levels == 65536.0)
        {
            EXPECT_GT (distinct.size(), 1950u);
        }
    }

    // 0.3 compresses to 0.785 of full scale, which 16 levels cut to 12/16: (2^6 - 1) / 255.
    auto coarse = make ("Pockey2");
    setAll (*coarse, {0.0f, 0.0f, 1.0f});
    EXPECT_NEAR (runOnce (*coarse, constantSegments ({0.3}, 4)).left[3], 63.0 / 255.0, 1e-15);
}

TEST (Pockey2, SilenceQuantisesToZeroAtEveryDeRez)
{
    for (const float deRez : {0.0f, 0.5f, 1.0f})
    {
        auto effect = make ("Pockey2");
        setAll (*effect, {0.3f, deRez, 1.0f});
        const auto out = runOnce (*effect, Stereo<double> (1000));
        for (const auto sample : out.left)
            ASSERT_EQ (sample, 0.0);
        for (const auto sample : out.right)
            ASSERT_EQ (sample, 0.0);
    }
}

TEST (Pockey2, HoldsEachTakenValueForDeFreqCubedTimes32ScaledSamples)
{
    struct Case
    {
        float deFreq;
        double rate;
        size_t hold;
    };
    const Case cases[] = {{1.0f, 48000.0, 34}, {0.5f, 96000.0, 8}, {1.0f, 44100.0, 32}};

    Stereo<double> ramp (400);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp.left[k] = ramp.right[k] = 0.1 + 0.002 * (double) k;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hold);
        auto effect = make ("Pockey2");
        effect->setSampleRate (c.rate);
        setAll (*effect, {c.deFreq, 1.0f, 1.0f});
        const auto out = runOnce (*effect, ramp);
        for (size_t k = 2; k < out.size(); ++k)
        {
            // A take lands on every multiple of the hold; the sample after it completes the step.
            const auto phase = k % c.hold;
            if (phase == 0)
            {
                ASSERT_GT (out.left[k], out.left[k - 1] + 1e-6) << k;
            }
            else if (phase != 1)
            {
                ASSERT_NEAR (out.left[k], out.left[k - 1], 1e-15) << k;
            }
        }
    }
}

TEST (Pockey2, FullWetSkipsTheMixSoTheDryHasNoShare)
{
    Stereo<double> in (64, 0.25);
    in.left[20] = std::numeric_limits<double>::infinity();

    const auto allFinite = [] (const std::vector<double>& v)
    { return std::all_of (v.begin(), v.end(), [] (double x) { return std::isfinite (x); }); };

    auto full = make ("Pockey2");
    setAll (*full, {0.0f, 0.5f, 1.0f});
    EXPECT_TRUE (allFinite (runOnce (*full, in).left));

    auto almost = make ("Pockey2");
    setAll (*almost, {0.0f, 0.5f, 0.99f});
    const auto mixed = runOnce (*almost, in);
    EXPECT_FALSE (std::isfinite (mixed.left[20]));
    EXPECT_TRUE (std::isfinite (mixed.left[19]));
}

TEST (DeRez3, TakesASampleOnTheVeryFirstSample)
{
    struct Case
    {
        float rate;
        double step;
    };
    // At 44.1 kHz the step is Rate³; it never falls below 0.0005.
    const Case cases[] = {{0.5f, 0.125}, {0.0f, 0.0005}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto effect = make ("DeRez3");
        setAll (*effect, {c.rate, 1.0f, 1.0f});

        // History starts at zero: out = 0.5 * P² * newest with the phase P = step right after the take.
        Stereo<double> one (1, 0.5);
        EXPECT_NEAR (runOnce (*effect, one).left[0], 0.5 * c.step * c.step * 0.5, 1e-18);

        double previous = 0.0;
        for (int k = 0; k < 6; ++k)
        {
            const auto out = runOnce (*effect, one).left[0];
            EXPECT_GT (out, previous);
            EXPECT_LT (out, 0.5);
            previous = out;
        }
    }
}

TEST (DeRez3, AnEmptyCallStillMovesTheParameterHistory)
{
    // Rate 1 at 44.1 kHz takes every sample, and a constant 0.5 survives 16-bit rounding, so the wet
    // signal is 0.5 and the output shows only how dry and wet are weighted.
    const auto settle = []
    {
        auto effect = make ("DeRez3");
        setAll (*effect, {1.0f, 1.0f, 0.5f});
        runOnce (*effect, Stereo<double> (64, 0.5));
        runOnce (*effect, Stereo<double> (64, 0.5));
        effect->setParameter (2, 1.0f);
        return effect;
    };
    const Stereo<double> block (64, 0.5);

    auto withEmptyCall = settle();
    double* none[2] = {nullptr, nullptr};
    withEmptyCall->process (none, none, 0);
    for (const auto sample : runOnce (*withEmptyCall, block).left)
        ASSERT_NEAR (sample, 0.5, 1e-12);

    // Without it the block ramps from Dry/Wet 0.5 (dry 1 + wet 1) down to 1 (wet alone).
    auto ramped = settle();
    const auto out = runOnce (*ramped, block);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR (out.left[k], 0.5 + 0.5 * (63.0 - (double) k) / 64.0, 1e-12) << k;
}

TEST (DeRez3, DryWetHalfAddsFullDryAndFullWet)
{
    // Multiples of 1/1024 pass the 16-bit rounding unchanged; with a take every sample the wet signal
    // is the mean of the newest two inputs.
    Stereo<double> in (320);
    for (size_t k = 0; k < in.size(); ++k)
    {
        const auto step = (double) ((k * 37) % 1023) - 511.0;
        in.left[k] = in.right[k] = (step == 0.0 ? 1.0 : step) / 1024.0;
    }
    Stereo<double> warmUp (0), measured (0);
    warmUp.left.assign (in.left.begin(), in.left.begin() + 64);
    warmUp.right = warmUp.left;
    measured.left.assign (in.left.begin() + 64, in.left.end());
    measured.right = measured.left;

    struct Case
    {
        float dryWet;
        double dry, wet;
    };
    const Case cases[] = {{0.0f, 1.0, 0.0}, {0.5f, 1.0, 1.0}, {1.0f, 0.0, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dryWet);
        auto effect = make ("DeRez3");
        setAll (*effect, {1.0f, 1.0f, c.dryWet});
        runOnce (*effect, warmUp);
        runOnce (*effect, Stereo<double> (0));
        const auto out = runOnce (*effect, measured);
        for (size_t k = 0; k < out.size(); ++k)
        {
            const auto x = in.left[k + 64];
            const auto wet = 0.5 * (x + in.left[k + 63]);
            ASSERT_NEAR (out.left[k], c.dry * x + c.wet * wet, 1e-12) << k;
        }
    }
}

TEST (DeRez3, StaysBoundedBelow44100Hz)
{
    // Rate³ / scale exceeds one take per sample here; the phase must not run away.
    auto effect = make ("DeRez3");
    effect->setSampleRate (22050.0);
    setAll (*effect, {1.0f, 1.0f, 1.0f});
    const auto out = run (*effect, testInput<double> (20000));
    for (const auto sample : out.left)
        ASSERT_LE (std::fabs (sample), 1.0);
}

TEST (Flutter2, ZeroFlutterPassesTheInputThrough)
{
    const auto in = testInput<double> (2500);
    for (const float speed : {0.0f, 0.5f, 1.0f})
    {
        auto effect = make ("Flutter2");
        setAll (*effect, {0.0f, speed, 1.0f});
        const auto out = run (*effect, in);
        for (size_t k = 0; k < in.size(); ++k)
        {
            if (in.left[k] == 0.0)
                continue; // the near-silence fill
            ASSERT_EQ (out.left[k], in.left[k]) << k;
            ASSERT_EQ (out.right[k], in.right[k]) << k;
        }
    }
}

TEST (Flutter2, HoldsAFixedDelayAcrossTheWrapOfItsLine)
{
    // With Speed 0 the sweep stays at π and the delay at the depth: Flutter⁴ × 90 scaled samples,
    // at most 498. A line of any other length would shift the delay at each wrap.
    struct Case
    {
        double rate;
        size_t delay;
    };
    const Case cases[] = {{44100.0, 90}, {300000.0, 498}, {1000000.0, 498}};

    const auto in = testInput<double> (5000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto effect = make ("Flutter2");
        effect->setSampleRate (c.rate);
        setAll (*effect, {1.0f, 0.0f, 1.0f});
        const auto out = run (*effect, in);
        for (size_t k = c.delay + 1; k < in.size(); ++k)
        {
            if (in.left[k - c.delay] == 0.0)
                continue;
            ASSERT_NEAR (out.left[k], in.left[k - c.delay], 1e-12) << k;
            ASSERT_NEAR (out.right[k], in.right[k - c.delay], 1e-12) << k;
        }
        for (size_t k = 0; k + 1 < c.delay; ++k)
            ASSERT_LT (std::fabs (out.left[k]), 1e-7) << k;
    }
}
