#pragma once

#include "airwindows/Effect.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace effecttest
{

using brevmoor::airwindows::Effect;
using brevmoor::airwindows::SeedKey;

inline const std::array<std::string, 6> effectNames{"Pockey2",   "DeRez3",   "Flutter2",
                                                    "DarkNoise", "TapeDust", "ElectroHat"};

inline std::unique_ptr<Effect> make (const std::string& name, const std::string& role = "test.role")
{
    return brevmoor::airwindows::create (name, SeedKey{"HalvaneDropout", role});
}

/** Two channels of samples. */
template <typename Sample>
struct Stereo
{
    std::vector<Sample> left, right;

    explicit Stereo (size_t n = 0, Sample value = 0)
        : left (n, value)
        , right (n, value)
    {
    }

    size_t size() const { return left.size(); }
    bool operator== (const Stereo& other) const { return left == other.left && right == other.right; }
};

/** A fixed, reproducible test input: a tone, a quieter second tone on the right, and a little
    pseudo-random noise, with a few silent stretches so the near-silence fill is exercised. */
template <typename Sample>
Stereo<Sample> testInput (size_t n)
{
    Stereo<Sample> in (n);
    std::uint32_t lcg = 12345u;
    for (size_t k = 0; k < n; ++k)
    {
        lcg = lcg * 1664525u + 1013904223u;
        const auto noise = (static_cast<double> (lcg >> 8) / 16777216.0 - 0.5) * 0.2;
        const auto t = static_cast<double> (k);
        const bool silent = (k / 97) % 5 == 4;
        in.left[k] = silent ? Sample (0) : Sample (0.6 * std::sin (t * 0.0577) + noise);
        in.right[k] = silent ? Sample (0) : Sample (0.4 * std::sin (t * 0.131 + 1.0) - noise);
    }
    return in;
}

/** Runs the input through the effect in blocks of blockSize samples, as the engine does. */
template <typename Sample>
Stereo<Sample> run (Effect& effect, const Stereo<Sample>& in, size_t blockSize = 32)
{
    Stereo<Sample> out (in.size());
    for (size_t start = 0; start < in.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, in.size() - start);
        Sample* inputs[2] = {const_cast<Sample*> (in.left.data() + start),
                             const_cast<Sample*> (in.right.data() + start)};
        Sample* outputs[2] = {out.left.data() + start, out.right.data() + start};
        effect.process (inputs, outputs, static_cast<int> (n));
    }
    return out;
}

/** Sets parameters by index, in order. */
inline void setAll (Effect& effect, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        effect.setParameter (static_cast<int> (i), values[i]);
}

/** Distance in units in the last place between two floats of the same sign (large otherwise). */
inline std::int64_t ulpDistance (float a, float b)
{
    if (a == b)
        return 0;
    const auto ordered = [] (float x)
    {
        const auto bits = static_cast<std::int64_t> (std::bit_cast<std::int32_t> (x));
        return bits < 0 ? std::int64_t (-2147483648LL) - bits : bits;
    };
    return std::llabs (ordered (a) - ordered (b));
}

} // namespace effecttest
