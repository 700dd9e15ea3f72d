#include "EffectTestSupport.h"

#include "airwindows/Random.h"

#include <gtest/gtest.h>

#include <random>

using namespace effecttest;

namespace
{
template <typename Sample>
Stereo<Sample> runOnce (Effect& effect, const Stereo<Sample>& in)
{
    return run (effect, in, std::max<size_t> (1, in.size()));
}

/** Averaging stages as documented: each stage a weighted sum of its newest inputs, the output a blend
    of the last stage's input and output. */
std::vector<double> cascade (const std::vector<double>& y, const std::vector<double>& weights, int stages,
                             double blend)
{
    std::vector<std::vector<double>> history ((size_t) stages, std::vector<double> (weights.size(), 0.0));
    std::vector<double> out (y.size());
    for (size_t k = 0; k < y.size(); ++k)
    {
        double in = y[k], result = y[k];
        for (int s = 0; s < stages; ++s)
        {
            in = s == 0 ? y[k] : result;
            auto& h = history[(size_t) s];
            std::rotate (h.rbegin(), h.rbegin() + 1, h.rend());
            h[0] = in;
            result = 0.0;
            for (size_t j = 0; j < weights.size(); ++j)
                result += weights[j] * h[j];
        }
        out[k] = in * (1.0 - blend) + result * blend;
    }
    return out;
}
} // namespace

TEST (DarkNoise, DarkDarkensTheNoiseThroughTheAveragingCascade)
{
    const double freq012 = 0.12f; // the parameter is a float; the arithmetic is double
    const double c012 = freq012 * freq012 * 8.0 + 2.0;
    struct Case
    {
        float freq;
        std::vector<double> weights;
        int stages;
        double blend;
    };
    const Case cases[] = {
        {0.0f, {0.5, 0.5}, 2, 0.0},
        {1.0f, std::vector<double> (9, 0.1), 11, 0.0},
        {0.12f, {1.0 / c012, 1.0 / c012, (c012 - 2.0) / c012}, 3, freq012 * 9.0 + 1.0 - 2.0},
    };

    const Stereo<double> silence (3000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.freq);
        // Same seed, so the same raw noise: Dark 0 shows it (times the output gain 0.5), Dark 1 the
        // cascade's result, and anything between is the blend of the two.
        auto raw = make ("DarkNoise");
        auto darkened = make ("DarkNoise");
        auto between = make ("DarkNoise");
        setAll (*raw, {c.freq, 0.0f, 1.0f, 1.0f});
        setAll (*darkened, {c.freq, 1.0f, 1.0f, 1.0f});
        setAll (*between, {c.freq, 0.55f, 1.0f, 1.0f});

        const auto y = runOnce (*raw, silence);
        const auto dark = runOnce (*darkened, silence);
        const auto mid = runOnce (*between, silence);
        const auto expected = cascade (y.left, c.weights, c.stages, c.blend);
        const double darkness = 0.55f;
        for (size_t k = 0; k < silence.size(); ++k)
        {
            ASSERT_NEAR (dark.left[k], expected[k], 1e-12) << k;
            ASSERT_NEAR (mid.left[k], (1.0 - darkness) * y.left[k] + darkness * dark.left[k], 1e-12) << k;
        }
        EXPECT_FALSE (y.left == y.right);
    }
}

TEST (DarkNoise, FirstSampleStartsFromTheHalfFilledTable)
{
    // Length 1 grows to 2 and one 0.5 entry is swapped for the first last-random value, 0: the sum
    // drops to 0, so the output is (0 - 0.5) × (1/√2) × 0.5 whatever the seed.
    for (const char* role : {"noise.white", "static.hiss"})
    {
        auto effect = brevmoor::airwindows::create ("DarkNoise", SeedKey{"HalvaneDropout", role});
        setAll (*effect, {0.0f, 0.0f, 1.0f, 1.0f});
        const auto out = runOnce (*effect, Stereo<double> (1));
        EXPECT_NEAR (out.left[0], -0.5 / std::sqrt (2.0) * 0.5, 1e-15);
        EXPECT_NEAR (out.right[0], -0.5 / std::sqrt (2.0) * 0.5, 1e-15);
    }
}

TEST (DarkNoise, RawNoiseIsCentredWithALevelIndependentOfFreq)
{
    // Each table entry is uniform on 0..1; the gain 1/√length keeps the summed noise at the RMS of one
    // centred uniform value, √(1/12), whatever the length. Output gain 0.5 halves it.
    for (const float freq : {0.0f, 0.25f})
    {
        SCOPED_TRACE (freq);
        auto effect = make ("DarkNoise");
        setAll (*effect, {freq, 0.0f, 1.0f, 1.0f});
        const auto out = run (*effect, Stereo<double> (200000), 512);

        double sum = 0.0, squares = 0.0;
        const size_t from = 5000; // the length needs time to grow and the table to be refreshed
        for (size_t k = from; k < out.size(); ++k)
        {
            sum += out.left[k];
            squares += out.left[k] * out.left[k];
        }
        const auto count = (double) (out.size() - from);
        // The sum moves slowly (one entry per sample), so the estimates carry a few per cent of spread;
        // a wrong gain would be off by a factor of √length.
        EXPECT_NEAR (sum / count, 0.0, 0.02);
        EXPECT_NEAR (std::sqrt (squares / count), 0.5 * std::sqrt (1.0 / 12.0), 0.012);
    }
}

TEST (TapeDust, ZeroDustPassesTheInputThrough)
{
    const auto in = testInput<double> (2000);
    for (const float dryWet : {1.0f, 0.5f})
    {
        auto effect = make ("TapeDust");
        setAll (*effect, {0.0f, dryWet});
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

TEST (TapeDust, DrawsTwoValuesPerSampleLeftFirstWithAlternatingSign)
{
    // A constant input fills the history, so the smoothing returns it and only the impulse is left:
    // ±(slew scale 0.01 at Dust 1) × draw / 32767, negated on even samples.
    auto effect = make ("TapeDust", "static.dust");
    setAll (*effect, {1.0f, 1.0f});
    const auto out = runOnce (*effect, Stereo<double> (600, 0.25));

    std::mt19937 reference (brevmoor::airwindows::detail::Random::foldSeed (effect->seed()));
    for (int states = 0; states < 2;) // the constructor's two channel states
        states += (reference() & 0x7fff) != 0 ? 1 : 0;

    for (size_t k = 0; k < out.size(); ++k)
    {
        const auto left = (double) (reference() & 0x7fff) / 32767.0;
        const auto right = (double) (reference() & 0x7fff) / 32767.0;
        if (k < 9)
            continue;
        const auto sign = k % 2 == 0 ? -1.0 : 1.0;
        ASSERT_NEAR (out.left[k] - 0.25, sign * 0.01 * left, 1e-12) << k;
        ASSERT_NEAR (out.right[k] - 0.25, sign * 0.01 * right, 1e-12) << k;
    }
}

TEST (ElectroHat, FirstValuesOfTheSequence)
{
    struct Case
    {
        double rate;
        std::vector<double> expected;
    };
    // Above 64 kHz a new value comes every other sample and the stored one repeats in between.
    const Case cases[] = {
        {44100.0, {0, 0, 0, 0, 0, 0, 1, -1, -2, 1, 1, 0}},
        {64000.0, {0, 0, 0, 0, 0, 0, 1, -1, -2, 1, 1, 0}},
        {96000.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -3, -1, -1, 0, 1, 0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto effect = make ("ElectroHat", "noise.digital");
        effect->setSampleRate (c.rate);
        setAll (*effect, {0.0f, 0.5f, 1.0f, 1.0f, 1.0f});
        const auto out = runOnce (*effect, Stereo<double> (c.expected.size(), 1.0));
        EXPECT_EQ (out.left, c.expected);
        EXPECT_EQ (out.right, c.expected);
    }
}

TEST (ElectroHat, HashIsScaledByTheInputMagnitude)
{
    Stereo<double> ones (400, 1.0), halves (400, -0.5);
    auto full = make ("ElectroHat");
    auto half = make ("ElectroHat");
    for (auto* effect : {full.get(), half.get()})
        setAll (*effect, {0.4f, 0.3f, 0.8f, 0.6f, 1.0f});
    const auto a = runOnce (*full, ones);
    const auto b = runOnce (*half, halves);
    for (size_t k = 0; k < a.size(); ++k)
        ASSERT_NEAR (b.left[k], 0.5 * a.left[k], 1e-12) << k;
}

TEST (ElectroHat, KitsFromHiHatAndTheFixedKitsIgnoreTrimAndBright)
{
    struct Case
    {
        float hiHat;
        const char* display;
        bool fixed;
    };
    const Case cases[] = {
        {0.0f, "Syn Hat", false},  {0.2f, "Electro", false}, {0.5f, "Dense", false},
        {0.5001f, "606 St", true}, {0.7f, "808 St", true},   {1.0f, "909 St", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display);
        auto low = make ("ElectroHat");
        auto high = make ("ElectroHat");
        setAll (*low, {c.hiHat, 0.0f, 0.0f, 1.0f, 1.0f});
        setAll (*high, {c.hiHat, 1.0f, 1.0f, 1.0f, 1.0f});
        EXPECT_EQ (low->parameterDisplay (0), c.display);

        const Stereo<double> ones (300, 1.0);
        EXPECT_EQ (runOnce (*low, ones) == runOnce (*high, ones), c.fixed);
    }
}
