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
    index = stateSize;
}

void Random::twist() noexcept
{
    for (int i = 0; i < stateSize; ++i)
    {
        const auto y =
            (state[(std::size_t) i] & 0x80000000u) | (state[(std::size_t) (i + 1) % stateSize] & 0x7fffffffu);
        state[(std::size_t) i] =
            state[(std::size_t) (i + 397) % stateSize] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    }
    index = 0;
}

std::uint32_t Random::next() noexcept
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

RandomScope::RandomScope (Random& generator) noexcept
    : previous (current)
{
    current = &generator;
}

RandomScope::~RandomScope()
{
    current = previous;
}

int rand() noexcept
{
    auto* generator = current != nullptr ? current : &outside();
    return static_cast<int> (generator->next() & 0x7fffu);
}

} // namespace brevmoor::airwindows::detail
