/*
 * Produces the random numbers behind a rand() that draws from whichever generator is current on
 * the calling thread. A scope installs a generator and puts the earlier one back when it ends;
 * with none active, draws use a per-thread fallback. State words are regenerated a whole array at
 * a time.
 */
#include "airwindows/Random.h"

#include <cstddef>

namespace brevmoor::airwindows::detail
{

namespace
{
thread_local Random* current = nullptr;

Random& outside() noexcept
{
    // Made on a thread's first draw outside any scope, never before.
    thread_local Random fallback (0);
    return fallback;
}
} // namespace

Random::Random (std::uint64_t seed) noexcept
{
    state[0] = foldSeed (seed);
    for (std::uint32_t i = 1; i < stateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + i;
    // Marks the seeded words as used up, so the first next() twists before it returns anything.
    index = stateSize;
}

void Random::twist() noexcept
{
    // The standard recurrence, split where i + 1 and i + 397 wrap, so that no index needs a modulo.
    constexpr int shift = 397;
    const auto mix = [] (std::uint32_t upper, std::uint32_t lower, std::uint32_t far) noexcept
    {
        const auto y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    };

    int i = 0;
    for (; i < stateSize - shift; ++i)
        state[(std::size_t) i] =
            mix (state[(std::size_t) i], state[(std::size_t) i + 1], state[(std::size_t) (i + shift)]);
    // The update is in place: from i = 227 the far word is one this pass has already replaced,
    // starting with state[0], so the loops must run upwards.
    for (; i < stateSize - 1; ++i)
        state[(std::size_t) i] = mix (state[(std::size_t) i], state[(std::size_t) i + 1],
                                      state[(std::size_t) (i + shift - stateSize)]);
    state[stateSize - 1] = mix (state[stateSize - 1], state[0], state[shift - 1]);
    index = 0;
}

RandomScope::RandomScope (Random& generator) noexcept
    : previous (current)
{
    current = &generator;
}

RandomScope::~RandomScope()
{
    current = previous;
}

Random& currentGenerator() noexcept
{
    return current != nullptr ? *current : outside();
}

int rand() noexcept
{
    return rand15 (currentGenerator());
}

} // namespace brevmoor::airwindows::detail
