#include "engine/DropoutEngine.h"
#include "engine/GridQuarters.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr std::uint64_t splitMix (std::uint64_t x) noexcept
{
    std::uint64_t z = x + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

/** floor() into an int64 that stays defined for any finite quarter-note position a host sends. */
std::int64_t floorToIndex (double x) noexcept
{
    constexpr double limit = 4.0e18;
    return (std::int64_t) std::floor (juce::jlimit (-limit, limit, x));
}

} // namespace

std::uint64_t DropoutEngine::hashedKey (int seed, int lane, int salt) noexcept
{
    return splitMix ((std::uint64_t) (std::uint32_t) seed * 0x100000001b3ull ^ ((std::uint64_t) lane << 40) ^
                     ((std::uint64_t) salt << 52));
}

double DropoutEngine::uniformAt (std::uint64_t key, std::int64_t position) noexcept
{
    const std::uint64_t r = splitMix ((std::uint64_t) position ^ key);
    return (double) (r >> 11) * 0x1.0p-53;
}

double DropoutEngine::uniform (int seed, int lane, std::int64_t position, int salt) noexcept
{
    return uniformAt (hashedKey (seed, lane, salt), position);
}

void DropoutEngine::stepLane (int laneIndex, const DropoutSettings& settings, std::int64_t pos, double ppqNow,
                              double bps) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];

    if (settings.trigger && (lane.state == Lane::open || lane.state == Lane::opening))
        startEvent (laneIndex, settings, pos, 4);
    lane.held = settings.trigger;

    const double chance = startChance;

    if (settings.grid >= 1)
    {
        const double q = hlvd::gridQuarters[std::min (settings.grid, 2)];
        const auto index = floorToIndex (ppqNow / q + 1e-9);
        const auto previous = lane.lastGridIndex;
        lane.lastGridIndex = index;

        // Only the first sample past a line may start: a position that lands mid-step waits.
        if (lane.state == Lane::open && index != previous &&
            ppqNow - (double) index * q < 1.5 * bps + 1e-12 &&
            chance > uniform (settings.seed, laneIndex, index, 2))
            startEvent (laneIndex, settings, index, 3);
    }
    else if (lane.state == Lane::open)
    {
        const double p = startProbability;
        if (p > 0.0 && p > uniformAt (freeStartKey[(size_t) laneIndex], pos))
            startEvent (laneIndex, settings, pos, 3);
    }

    if (lane.sinceStart >= 0)
        ++lane.sinceStart;
    if (lane.sinceEnd < Lane::longAgo)
        ++lane.sinceEnd;

    std::int64_t r = 0;
    bool counting = false;

    switch (lane.state)
    {
        case Lane::opening:
            lane.gain += rampStep;
            if (lane.gain >= 1.0)
            {
                lane.gain = 1.0;
                lane.state = Lane::open;
            }
            break;

        case Lane::closing:
            lane.gain -= rampStep;
            r = lane.remaining--;
            counting = true;
            if (lane.gain <= 0.0)
            {
                lane.gain = 0.0;
                lane.state = Lane::gap;
            }
            break;

        case Lane::gap:
            r = lane.remaining--;
            counting = true;
            break;

        default:
            break;
    }

    // After the closing step, so an event that runs out while closing turns round where it is.
    if (counting && r <= 1 && !lane.held)
    {
        lane.state = Lane::opening;
        lane.ended = true;
    }
}

void DropoutEngine::startEvent (int laneIndex, const DropoutSettings& settings, std::int64_t position,
                                int salt) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];

    const double u = uniform (settings.seed, laneIndex, position, salt);
    const double len = juce::jlimit (20.0, 1000.0, (double) settings.length);
    lane.remaining = std::max<std::int64_t> (1, std::llround ((u + 0.5) * len * 0.001 * sampleRate));

    lane.state = Lane::closing;
    lane.sinceStart = 0;
    lane.started = true;
    lane.ended = false;

    const double u2 = uniform (settings.seed, laneIndex, position, salt + 16);
    lane.squelchCountdown =
        std::max<std::int64_t> (1, std::llround ((30.0 + 70.0 * u2) * 0.001 * sampleRate));
    lane.frameTimer = std::max<std::int64_t> (1, std::llround (0.024 * sampleRate));

    int newSliceLen = (int) std::lround (sliceSeconds (settings.length) * sampleRate);
    if (newSliceLen < 3)
        newSliceLen = 2;
    const int newFadeLen = std::min ((int) std::lround (0.004 * sampleRate), newSliceLen / 2);

    for (int ch = 0; ch < 2; ++ch)
    {
        const bool captures = laneIndex == 0 ? (ch == 0 || !settings.stereo) : ch == 1;
        if (!captures)
            continue;
        sliceLen[(size_t) ch] = newSliceLen;
        fadeLen[(size_t) ch] = newFadeLen;
        capture (ch);
    }
}
