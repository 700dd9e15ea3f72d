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
template <typename History>
void push (History& history, detail::Pair x) noexcept
{
    for (size_t j = history.size() - 1; j > 0; --j)
        history[j] = history[j - 1];
    history[0] = x;
}

/** The impulse plus a box average over depth samples (the last one partly weighted), for both
    channels at once: each lane does the arithmetic of one channel. */
template <typename History>
detail::Pair dustSample (const History& history, detail::Pair v, double dust, double base, double slewScale,
                         bool negate) noexcept
{
    using detail::both;
    const auto depth = both (dust) * v + both (base);
    auto impulse = (both (1.0) - detail::magnitude (history[0] - history[1])) * both (slewScale) * v;
    if (negate)
        impulse = -impulse;

    // Tap j weighs min(1, r) / depth with r = max(depth - j, 0): depth is at least 1, so every
    // r - 1 the rule takes is exact and r is depth - j exactly until it reaches 0.
    auto out = impulse;
    for (size_t j = 0; j < history.size(); ++j)
    {
        const auto r = detail::maxOf (depth - both ((double) j), both (0.0));
        out += detail::minOf (r, both (1.0)) / depth * history[j];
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
    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto x = states.fill (detail::loadPair (inputs, i));
        const auto xL = x[0];
        const auto xR = x[1];
        push (history, x);

        // Left draws first; both draws come from the instance's own generator.
        const auto vL = detail::rand15 (generator) / 32767.0;
        const auto vR = detail::rand15 (generator) / 32767.0;

        const auto out = dustSample (history, detail::pair (vL, vR), dust, base, slewScale, flip);
        flip = !flip;
        auto outL = out[0];
        auto outR = out[1];

        if (wet < 1.0)
        {
            outL = outL * wet + xL * (1.0 - wet);
            outR = outR * wet + xR * (1.0 - wet);
        }

        states.finish (detail::pair (outL, outR), outputs[0] + i, outputs[1] + i);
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
