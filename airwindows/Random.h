#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brevmoor::airwindows::detail
{

/** The 32-bit Mersenne Twister (MT19937), seeded from a 64-bit value by folding its halves together.
    One per effect instance, so each instance draws its own reproducible stream. */
class Random
{
public:
    /** Seeds with (low 32 bits of seed) XOR (high 32 bits of seed). */
    explicit Random (std::uint64_t seed) noexcept;

    /** The next tempered 32-bit output. */
    std::uint32_t next() noexcept
    {
        if (index >= stateSize)
            twist();

        auto y = state[(std::size_t) index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    /** The 32-bit word a 64-bit seed folds to. */
    static constexpr std::uint32_t foldSeed (std::uint64_t seed) noexcept
    {
        return static_cast<std::uint32_t> (seed) ^ static_cast<std::uint32_t> (seed >> 32);
    }

private:
    static constexpr int stateSize = 624;

    void twist() noexcept;

    std::array<std::uint32_t, stateSize> state;
    int index;
};

/** Makes a generator the calling thread's current one for the scope's lifetime; scopes nest. */
class RandomScope
{
public:
    explicit RandomScope (Random& generator) noexcept;
    ~RandomScope();

    RandomScope (const RandomScope&) = delete;
    RandomScope& operator= (const RandomScope&) = delete;

private:
    Random* previous;
};

/** The calling thread's current generator, or its fallback generator (seeded with 0) when no scope
    is active. */
Random& currentGenerator() noexcept;

/** 0..32767: the low 15 bits of a generator's next output. */
inline int rand15 (Random& generator) noexcept
{
    return static_cast<int> (generator.next() & 0x7fffu);
}

/** 0..32767: rand15 of the thread's current generator. */
int rand() noexcept;

} // namespace brevmoor::airwindows::detail
