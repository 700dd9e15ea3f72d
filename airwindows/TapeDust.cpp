#include "airwindows/TapeDust.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>

namespace brevmoor::airwindows
{
namespace fx_TapeDust
{

namespace
{
constexpr int taps = TapeDust::historyLength;

/** The impulse plus a box average over depth samples (the last one partly weighted), for both
    channels at once: each lane does the arithmetic of one channel. history[-j] is entry j. */
detail::Pair dustSample (const detail::Pair* history, detail::Pair v, double dust, double base,
                         double slewScale, bool negate) noexcept
{
    using detail::both;
    const auto depth = both (dust) * v + both (base);
    auto impulse = (both (1.0) - detail::magnitude (history[0] - history[-1])) * both (slewScale) * v;
    if (negate)
        impulse = -impulse;

    // Tap j weighs min(1, r) / depth with r = max(depth - j, 0): depth is at least 1, so every
    // r - 1 the rule takes is exact and r is depth - j exactly until it reaches 0.
    auto out = impulse;
    for (int j = 0; j < taps; ++j)
    {
        const auto r = detail::maxOf (depth - both ((double) j), both (0.0));
        out += detail::minOf (r, both (1.0)) / depth * history[-j];
    }
    return out;
}
} // namespace

TapeDust::TapeDust()
    : PortBase (2)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

template <typename Sample>
void TapeDust::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    if (sampleFrames < 1)
        return;

    const double d = dustParam;
    const auto dust = d * d * 5.0;
    const auto base = 0.4 * dust + 1.0;
    const auto slewScale = dust * 0.002;
    const double wet = dryWet;

    // The scope that makes the instance's generator current lasts the whole call.
    auto& generator = detail::currentGenerator();
    detail::ChannelStates states (rngL, rngR);

    // Each sample moves the history one place on. Rather than moving it, a chunk lays it out in time
    // order: entry j of sample t of the chunk is line[taps - 1 + t - j], the chunk's end puts the
    // entries back.
    constexpr int chunk = 32;
    std::array<detail::Pair, taps - 1 + chunk> line;
    for (int start = 0; start < sampleFrames; start += chunk)
    {
        const int m = std::min (chunk, sampleFrames - start);
        for (int j = 0; j < taps - 1; ++j)
            line[(size_t) (taps - 2 - j)] = history[(size_t) j];

        for (int t = 0; t < m; ++t)
        {
            const int i = start + t;
            const auto x = states.fill (detail::loadPair (inputs, i));
            auto* const newest = &line[(size_t) (taps - 1 + t)];
            *newest = x;

            // Left draws first; both draws come from the instance's own generator.
            const auto vL = detail::rand15 (generator) / 32767.0;
            const auto vR = detail::rand15 (generator) / 32767.0;

            auto out = dustSample (newest, detail::pair (vL, vR), dust, base, slewScale, flip);
            flip = !flip;

            if (wet < 1.0)
                out = out * detail::both (wet) + x * detail::both (1.0 - wet);

            states.finish (out, outputs[0] + i, outputs[1] + i);
        }

        for (int j = 0; j < taps; ++j)
            history[(size_t) j] = line[(size_t) (taps - 2 + m - j)];
    }
}

void TapeDust::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void TapeDust::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

const ParameterField<TapeDust> TapeDust::fields[2] = {
    {"Dust", &TapeDust::dustParam},
    {"Dry/Wet", &TapeDust::dryWet},
};

void TapeDust::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
            detail::writeNumber (text, dustParam);
            break;
        case 1:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_TapeDust

void detail::register_TapeDust()
{
    registerEffect (fx_TapeDust::TapeDust::registryName, &makeHosted<fx_TapeDust::TapeDust>);
}

} // namespace brevmoor::airwindows
