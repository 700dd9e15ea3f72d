// Both channels' fill, state advance and dither at once must give, bit for bit, what the
// per-channel conventions give: the extended-precision dither above all, at every float exponent,
// next to every kind of rounding boundary, and with and without flush-to-zero.

#include "airwindows/ChannelStates.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using namespace brevmoor::airwindows::detail;

namespace
{

/** The state whose xorshift advance gives `after`. */
std::uint32_t stateBefore (std::uint32_t after)
{
    const auto undoLeft = [] (std::uint32_t y, int shift)
    {
        std::uint32_t x = y;
        for (int i = 0; i < 32; i += shift)
            x = y ^ (x << shift);
        return x;
    };
    const auto undoRight = [] (std::uint32_t y, int shift)
    {
        std::uint32_t x = y;
        for (int i = 0; i < 32; i += shift)
            x = y ^ (x >> shift);
        return x;
    };
    return undoLeft (undoRight (undoLeft (after, 5), 17), 13);
}

std::uint32_t bitsOf (float x)
{
    return std::bit_cast<std::uint32_t> (x);
}

/** A sample and the advanced state that dithers it. */
struct DitherCase
{
    double y;
    std::uint32_t advanced;
};

/** Cases at every float exponent field: plain values, and values whose dithered sum lands within a
    few dozen double ulps of a float rounding boundary; each with a state of its own, since whether
    the double and the extended-precision noise part on which side of a boundary depends on it. */
std::vector<DitherCase> casesAtEveryExponent (std::mt19937_64& rng)
{
    std::vector<DitherCase> cases;
    const auto state = [&rng]
    {
        // Now and then the states that give the extremes of the noise and no noise at all.
        const std::uint32_t special[] = {0x7fffffffu, 0x80000000u, 0x7ffffffeu, 1u, 0xffffffffu};
        const auto r = rng();
        return r % 16 == 0 ? special[(r >> 8) % 5] : (std::uint32_t) (r >> 32);
    };
    for (int field = 0; field < 256; ++field)
    {
        const int e = field == 0 || field == 255 ? 0 : field - 126;
        for (int rep = 0; rep < 200; ++rep)
        {
            const auto advanced = state();
            const auto mantissa = (std::uint32_t) (rng() & 0x7fffffu);
            const double f = std::bit_cast<float> ((std::uint32_t) field << 23 | mantissa);
            if (rep % 4 == 0 || field == 0 || field == 255)
            {
                cases.push_back (
                    {f + std::ldexp ((double) (rng() >> 40), e - 48), advanced}); // inside the ulp
                continue;
            }
            const long double noise =
                ((long double) advanced - 2147483647.0L) * std::ldexp (5.5e-36L, e + 62);
            // The boundary above the float, or now and then the one just below the binade, between
            // its lowest float and the float before it (subnormal below field 1, half as far apart).
            const double below = std::ldexp (1.0, e - 1) - std::ldexp (1.0, field == 1 ? e - 25 : e - 26);
            const double boundary = rep % 8 == 5 ? below : f + std::ldexp (1.0, e - 25);
            double y = (double) ((long double) boundary - noise);
            // Mostly right at the boundary, where the two roundings of the sum decide a tie, the rest
            // up to 40 ulps either side.
            const int steps = rep % 4 != 3 ? (int) (rng() % 3) - 1 : (int) (rng() % 81) - 40;
            for (int s = 0; s < std::abs (steps); ++s)
                y = std::nextafter (y, steps > 0 ? 1.0e300 : -1.0e300);
            cases.push_back ({y, advanced});
        }
    }
    // Many sums right at the boundary between the smallest normal float and the largest subnormal
    // one, from the smallest normals and negative noise: only a rare state parts the two
    // precisions there, so it takes many to meet one.
    for (int rep = 0; rep < 60000; ++rep)
    {
        const auto advanced = (std::uint32_t) (rng() % 2147483647u);
        const long double noise = ((long double) advanced - 2147483647.0L) * std::ldexp (5.5e-36L, -125 + 62);
        double y = (double) ((long double) (std::ldexp (1.0, -126) - std::ldexp (1.0, -150)) - noise);
        if (rep % 3 != 0)
            y = std::nextafter (y, rep % 3 == 1 ? 1.0 : -1.0);
        cases.push_back ({y, advanced});
    }
    for (double special : {0.0, 1.0, 0.5, 1.0e-310, 1.0e-40, 1.1754943508222875e-38, 1.1754942106924411e-38,
                           3.4028234663852886e38, 3.4028235677973366e38, 1.0e39, 1.0e300,
                           std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           std::bit_cast<double> (0x7fffffffffffffffull)})
        for (std::uint32_t advanced : {0x7fffffffu, 0x80000000u, 1u, 0xffffffffu, 0x12345678u})
            cases.push_back ({special, advanced});
    return cases;
}

} // namespace

TEST (ChannelStates, FloatDitherOfBothChannelsMatchesTheExtendedPrecisionDither)
{
    std::mt19937_64 rng (7);
    const auto cases = casesAtEveryExponent (rng);

    for (const bool flushToZero : {false, true})
    {
        SCOPED_TRACE (flushToZero ? "flush-to-zero and denormals-are-zero" : "IEEE denormals");
        std::optional<juce::ScopedNoDenormals> guard;
        if (flushToZero)
            guard.emplace();

        int mismatches = 0;
        for (size_t i = 0; i < cases.size(); ++i)
        {
            // Each case in both lanes and with both signs, beside another case.
            const auto& a = cases[i];
            const auto& b = cases[(i * 7 + 3) % cases.size()];
            for (const auto& [l, r] :
                 {std::pair{a, DitherCase{-b.y, b.advanced}}, std::pair{DitherCase{-b.y, b.advanced}, a},
                  std::pair{DitherCase{-a.y, a.advanced}, b}})
            {
                std::uint32_t left = stateBefore (l.advanced), right = stateBefore (r.advanced);
                std::uint32_t refLeft = left, refRight = right;
                const float expectL = ditherToFloat (l.y, refLeft);
                const float expectR = ditherToFloat (r.y, refRight);

                float outL = 0.0f, outR = 0.0f;
                {
                    ChannelStates states (left, right);
                    states.finish (pair (l.y, r.y), &outL, &outR);
                }
                if ((bitsOf (outL) != bitsOf (expectL) || bitsOf (outR) != bitsOf (expectR)) &&
                    ++mismatches <= 5)
                    ADD_FAILURE() << std::hexfloat << "y " << l.y << ", " << r.y << " with states "
                                  << l.advanced << ", " << r.advanced << ": " << outL << ", " << outR
                                  << " instead of " << expectL << ", " << expectR;
                EXPECT_EQ (left, refLeft);
                EXPECT_EQ (right, refRight);
            }
        }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (ChannelStates, FillStatesAndDoublePathFollowTheChannelConventions)
{
    const double inputs[] = {0.0,      -0.0,    1.18e-23, -1.18e-23, 1.1799999e-23, -1.1799999e-23,
                             4.9e-324, 1.0e-30, 0.25,     -3.0};
    std::uint32_t left = 4294947116u, right = 4294949587u;
    std::uint32_t refLeft = left, refRight = right;
    {
        ChannelStates states (left, right);
        for (size_t i = 0; i < std::size (inputs); ++i)
        {
            const double l = inputs[i], r = inputs[std::size (inputs) - 1 - i];
            const auto filled = states.fill (pair (l, r));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (filled[0]),
                       std::bit_cast<std::uint64_t> (fillSilence (l, refLeft)));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (filled[1]),
                       std::bit_cast<std::uint64_t> (fillSilence (r, refRight)));
            EXPECT_EQ (states.asDoubles()[0], (double) refLeft);
            EXPECT_EQ (states.asDoubles()[1], (double) refRight);

            double outL = 0.0, outR = 0.0;
            states.finish (pair (l, r), &outL, &outR);
            advanceState (refLeft);
            advanceState (refRight);
            EXPECT_EQ (std::bit_cast<std::uint64_t> (outL), std::bit_cast<std::uint64_t> (l));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (outR), std::bit_cast<std::uint64_t> (r));
            EXPECT_EQ (states.left(), refLeft);
            EXPECT_EQ (states.right(), refRight);
        }
    }
    // The states go back to the port when the block ends.
    EXPECT_EQ (left, refLeft);
    EXPECT_EQ (right, refRight);
}
