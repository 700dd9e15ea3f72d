/*
 * Turns a seed and a coordinate pair into repeatable noise: fbm() sums layers of value(), which
 * blends four hashed corners from lattice(). Nothing is stored beyond the seed.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace hlvdart
{
/** Smooth value noise and its fractal sum: the same picture on every run. */
struct Noise
{
    uint32_t seed;

    static uint32_t mix (uint32_t h)
    {
        h ^= h >> 16;
        h *= 0x7feb352dU;
        h ^= h >> 15;
        h *= 0x846ca68bU;
        h ^= h >> 16;
        return h;
    }

    /** A hash of a lattice point, 0..1. */
    float lattice (int x, int y) const
    {
        const auto h = mix (seed ^ mix ((uint32_t) x * 0x9e3779b1U ^ mix ((uint32_t) y * 0x85ebca77U)));
        return (float) (h & 0xffffffU) / (float) 0xffffff;
    }

    float value (float x, float y) const
    {
        // floor() rather than a plain cast, so that x = -0.3 lands in cell -1 with fx = 0.7
        // instead of mirroring around 0.
        const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
        auto fx = x - (float) x0, fy = y - (float) y0;
        fx = fx * fx * (3.0f - 2.0f * fx);
        fy = fy * fy * (3.0f - 2.0f * fy);
        const auto a = lattice (x0, y0), b = lattice (x0 + 1, y0);
        const auto c = lattice (x0, y0 + 1), d = lattice (x0 + 1, y0 + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    /** Fractal sum of `octaves` layers, 0..1. */
    float fbm (float x, float y, int octaves) const
    {
        float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
        for (int i = 0; i < octaves; ++i)
        {
            sum += amplitude * value (x, y);
            norm += amplitude;
            x = x * 2.03f + 17.1f;
            y = y * 2.03f + 5.3f;
            amplitude *= 0.5f;
        }
        // Dividing by the summed weights keeps the range 0..1; octaves must be at least 1, or this
        // is 0/0.
        return sum / norm;
    }
};
} // namespace hlvdart
