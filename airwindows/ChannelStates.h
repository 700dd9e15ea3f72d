#pragma once

#include "airwindows/PortConventions.h"
#include "airwindows/StereoPair.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <type_traits>

// The two channels' dither in one SSE2 register needs the x87 extended format to compare against.
#if defined(__SSE2__) && LDBL_MANT_DIG == 64
#define HLVD_PAIRED_DITHER 1
#include <emmintrin.h>
#else
#define HLVD_PAIRED_DITHER 0
#endif

namespace brevmoor::airwindows::detail
{

/** Both channels of one sample as doubles: the port's float or double inputs at index i. */
template <typename Sample>
inline Pair loadPair (Sample* const* channels, int i) noexcept
{
    return pair (static_cast<double> (channels[0][i]), static_cast<double> (channels[1][i]));
}

#if HLVD_PAIRED_DITHER
/** The float dither of a left and right sample whose states have already advanced, to the
    bit as ditherToFloat computes it; the rare samples the paired arithmetic cannot vouch for. */
void ditherExactly (Pair y, std::uint32_t left, std::uint32_t right, float* outL, float* outR) noexcept;

/** 5.5e-36 x 2^(e + 62) rounded to double, by the sign and exponent field that y + 2^28 (as bits)
    has: adding 2^28 to the bits carries into the exponent exactly when y rounds up to the next power
    of two as a float, so the field gives the exponent e of y rounded to float. Fields whose floats
    are subnormal, tiny, infinite or NaN, and negative zero's field, hold a NaN whose low bits make
    the sum land in the slow check below. */
struct PairedDitherScales
{
    static constexpr std::uint64_t slowNaN = 0x7ff8000010000000ull;
    double scale[4096];

    constexpr PairedDitherScales()
        : scale{}
    {
        for (int index = 0; index < 4096; ++index)
        {
            const int biased = index & 0x7ff;
            const bool negative = (index & 0x800) != 0;
            const int field = biased - 896; // the float exponent field of the same binade
            if (biased == 0)
                scale[index] = negative ? std::bit_cast<double> (slowNaN) : (double) ditherScales.scale[0];
            else if (field < 2 || field > 254)
                scale[index] = std::bit_cast<double> (slowNaN);
            else
                scale[index] = (double) ditherScales.scale[field];
        }
    }
};

inline constexpr PairedDitherScales pairedDitherScales{};
#endif

/** The xorshift states rngL and rngR of a port, held together while it runs a block: the
    near-silence fill, the state advance and the float dither of both channels at once. Loads the
    states on construction and stores them back on destruction, so a block's loop keeps them in a
    register. Each lane does exactly what the per-channel conventions do. */
class ChannelStates
{
public:
    ChannelStates (std::uint32_t& leftState, std::uint32_t& rightState) noexcept
        : leftRef (leftState)
        , rightRef (rightState)
#if HLVD_PAIRED_DITHER
        , states (_mm_set_epi32 (0, 0, static_cast<int> (rightState), static_cast<int> (leftState)))
#else
        , leftValue (leftState)
        , rightValue (rightState)
#endif
    {
    }

    ~ChannelStates()
    {
        leftRef = left();
        rightRef = right();
    }

    ChannelStates (const ChannelStates&) = delete;
    ChannelStates& operator= (const ChannelStates&) = delete;

    std::uint32_t left() const noexcept
    {
#if HLVD_PAIRED_DITHER
        return static_cast<std::uint32_t> (_mm_cvtsi128_si32 (states));
#else
        return leftValue;
#endif
    }

    std::uint32_t right() const noexcept
    {
#if HLVD_PAIRED_DITHER
        return static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (states, 1)));
#else
        return rightValue;
#endif
    }

    /** Both states as doubles, exactly. */
    Pair asDoubles() const noexcept
    {
#if HLVD_PAIRED_DITHER
        // The flipped sign bit reads as state - 2^31 in a signed conversion; adding 2^31 back is exact.
        const auto shifted = _mm_cvtepi32_pd (_mm_xor_si128 (states, _mm_set1_epi32 (INT32_MIN)));
        return (Pair) _mm_add_pd (shifted, _mm_set1_pd (2147483648.0));
#else
        return pair (static_cast<double> (leftValue), static_cast<double> (rightValue));
#endif
    }

    /** The near-silence fill of both channels' inputs, from the states before this sample's advance. */
    Pair fill (Pair x) const noexcept
    {
#if HLVD_PAIRED_DITHER
        const auto tiny = _mm_cmplt_pd ((__m128d) magnitude (x), _mm_set1_pd (1.18e-23));
        if (_mm_movemask_pd (tiny) == 0) [[likely]]
            return x;
        const auto filled = _mm_mul_pd ((__m128d) asDoubles(), _mm_set1_pd (1.18e-17));
        return (Pair) _mm_or_pd (_mm_and_pd (tiny, filled), _mm_andnot_pd (tiny, (__m128d) x));
#else
        return pair (fillSilence (x[0], leftValue), fillSilence (x[1], rightValue));
#endif
    }

    /** Advances both states, then stores y: dithered and rounded on the float path, as it is on the
        double path. */
    template <typename Sample>
    void finish (Pair y, Sample* outL, Sample* outR) noexcept
    {
        advance();
        if constexpr (std::is_same_v<Sample, float>)
        {
            ditherToFloats (y, outL, outR);
        }
        else
        {
            *outL = y[0];
            *outR = y[1];
        }
    }

private:
    void advance() noexcept
    {
#if HLVD_PAIRED_DITHER
        states = _mm_xor_si128 (states, _mm_slli_epi32 (states, 13));
        states = _mm_xor_si128 (states, _mm_srli_epi32 (states, 17));
        states = _mm_xor_si128 (states, _mm_slli_epi32 (states, 5));
#else
        advanceState (leftValue);
        advanceState (rightValue);
#endif
    }

    void ditherToFloats (Pair y, float* outL, float* outR) noexcept
    {
#if HLVD_PAIRED_DITHER
        // The noise in double precision: k = s - 2147483647 is exact, the scale and the product are
        // off by at most 2^-52 of the noise, and the sum by half an ulp of itself. Against the
        // extended-precision sum and its two roundings (to 64 and to 53 bits), the double sum lies
        // within 4 ulps of the value that is rounded to float, so it rounds to the same float unless
        // it lies within 4 ulps of a float rounding boundary, where the low 29 bits of a double
        // read 2^28. Within 16 ulps of one, and for the floats the table does not cover, the
        // extended-precision arithmetic decides.
        constexpr int margin = 16;
        const auto k = _mm_add_pd (_mm_cvtepi32_pd (_mm_xor_si128 (states, _mm_set1_epi32 (INT32_MIN))),
                                   _mm_set1_pd (1.0));
        const auto yd = (__m128d) y;
        const auto fields =
            _mm_srli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (yd), _mm_set1_epi64x (1ll << 28)), 52);
        const auto& table = pairedDitherScales.scale;
        const auto scale = _mm_loadh_pd (_mm_load_sd (&table[_mm_cvtsi128_si32 (fields)]),
                                         &table[_mm_extract_epi16 (fields, 4)]);
        const auto sum = _mm_add_pd (yd, _mm_mul_pd (k, scale));

        const auto low =
            _mm_and_si128 (_mm_add_epi32 (_mm_castpd_si128 (sum), _mm_set1_epi32 (margin - (1 << 28))),
                           _mm_set1_epi32 ((1 << 29) - 1));
        const auto nearBoundary = _mm_cmplt_epi32 (low, _mm_set1_epi32 (2 * margin + 1));
        if ((_mm_movemask_ps (_mm_castsi128_ps (nearBoundary)) & 0b0101) != 0) [[unlikely]]
        {
            ditherExactly (y, left(), right(), outL, outR);
            return;
        }

        const auto rounded = _mm_cvtpd_ps (sum);
        _mm_store_ss (outL, rounded);
        _mm_store_ss (outR, _mm_shuffle_ps (rounded, rounded, 1));
#else
        *outL = ditherWithAdvancedState (y[0], leftValue);
        *outR = ditherWithAdvancedState (y[1], rightValue);
#endif
    }

    std::uint32_t& leftRef;
    std::uint32_t& rightRef;
#if HLVD_PAIRED_DITHER
    __m128i states; // lanes 0 and 1: left and right
#else
    std::uint32_t leftValue, rightValue;
#endif
};

} // namespace brevmoor::airwindows::detail
