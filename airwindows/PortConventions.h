#pragma once

#include "airwindows/AudioEffectX.h"
#include "airwindows/Random.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

/** What the six ports share: per-channel xorshift states, the fill of near-silent input, the overall
    scale of the sample rate, the float output dither and the parameter texts. */
namespace brevmoor::airwindows::detail
{

/** A channel state for a port's constructor: the unsigned negation of a draw, drawn again while it
    falls below 16386 (which only a draw of 0 does). */
inline std::uint32_t drawState() noexcept
{
    std::uint32_t state = 0;
    do
        state = 0u - static_cast<std::uint32_t> (rand());
    while (state < 16386u);
    return state;
}

/** One xorshift step (13, 17, 5) of a channel state. */
inline void advanceState (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
}

/** Replaces a near-silent sample with a tiny value from the channel's state, so that recursive paths
    never sink into denormals. */
inline double fillSilence (double x, std::uint32_t state) noexcept
{
    return std::fabs (x) < 1.18e-23 ? static_cast<double> (state) * 1.18e-17 : x;
}

/** sampleRate / 44100, as the ports scale their time constants. */
inline double overallScale (float sampleRate) noexcept
{
    return static_cast<double> (sampleRate) * 2.2675736961451248e-05;
}

/** Base-2 exponent of y rounded to float, mantissa in [0.5, 1); 0 for zero, infinity and NaN. */
inline int floatExponent (double y) noexcept
{
    const auto rounded = static_cast<float> (y);
    const auto field = static_cast<int> ((std::bit_cast<std::uint32_t> (rounded) >> 23) & 0xffu);
    if (field == 0xff)
        return 0;
    if (field != 0)
        return field - 126;

    int exponent = 0;
    std::frexp (rounded, &exponent); // zero and subnormals
    return exponent;
}

/** 5.5e-36 x 2^(e + 62) in extended precision for each exponent field of a float, 0 to 255, with e
    as floatExponent gives it; field 0 holds zero's (e = 0) and field 255 infinity's and NaN's. Scaling
    by a power of two is exact here, so (s - c) x table[field] rounds as (s - c) x 5.5e-36 x 2^(e + 62)
    does. */
struct DitherScales
{
    long double scale[256];

    constexpr DitherScales()
        : scale{}
    {
        for (int field = 0; field < 256; ++field)
        {
            const int e = field == 0 || field == 255 ? 0 : field - 126;
            long double v = 5.5e-36L;
            for (int i = 0; i < e + 62; ++i)
                v *= 2.0L;
            for (int i = 0; i > e + 62; --i)
                v /= 2.0L;
            scale[field] = v;
        }
    }
};

inline constexpr DitherScales ditherScales{};

/** Adds noise scaled to the float's last bits from a state that has already advanced; the product is
    formed in extended precision so that the noise keeps its full resolution below the sample. */
inline float ditherWithAdvancedState (double y, std::uint32_t state) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (static_cast<float> (y));
    const auto field = (bits >> 23) & 0xffu;

    long double scale;
    if (field != 0 || (bits & 0x7fffffu) == 0)
    {
        scale = ditherScales.scale[field];
    }
    else
    {
        // A subnormal float: its exponent comes from frexp. 2^(e + 62) is a normal double, exact.
        const int exponent = floatExponent (y);
        scale = 5.5e-36L * std::bit_cast<double> (static_cast<std::uint64_t> (exponent + 62 + 1023) << 52);
    }
    const long double noise = (static_cast<long double> (state) - 2147483647.0L) * scale;
    return static_cast<float> (static_cast<double> (static_cast<long double> (y) + noise));
}

/** Advances the state and dithers y to float with it. */
inline float ditherToFloat (double y, std::uint32_t& state) noexcept
{
    advanceState (state);
    return ditherWithAdvancedState (y, state);
}

/** Copies at most 8 characters of source and a zero at position 8, as the VST2 text slots expect. */
inline void writeText (char* text, const char* source) noexcept
{
    int i = 0;
    for (; i < 8 && source[i] != 0; ++i)
        text[i] = source[i];
    text[i] = 0;
    text[8] = 0;
}

/** The parameter operations of a port whose parameters are plain 0..1 fields; an index the port
    does not have sets nothing, reads 0 and writes no name. */
template <typename Port, std::size_t N>
void setField (Port& port, const ParameterField<Port> (&fields)[N], int index, float value) noexcept
{
    if (index >= 0 && index < (int) N)
        port.*(fields[index].value) = value;
}

template <typename Port, std::size_t N>
float getField (const Port& port, const ParameterField<Port> (&fields)[N], int index) noexcept
{
    return index >= 0 && index < (int) N ? port.*(fields[index].value) : 0.0f;
}

template <typename Port, std::size_t N>
void writeFieldName (const ParameterField<Port> (&fields)[N], int index, char* text) noexcept
{
    if (index >= 0 && index < (int) N)
        writeText (text, fields[index].name);
}

/** The value with two decimals, cut to 8 characters. */
inline void writeNumber (char* text, double value) noexcept
{
    char buffer[32]{};
    std::snprintf (buffer, sizeof (buffer), "%.2f", value);
    writeText (text, buffer);
}

} // namespace brevmoor::airwindows::detail
