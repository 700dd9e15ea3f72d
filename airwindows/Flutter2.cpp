#include "airwindows/Flutter2.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>

namespace brevmoor::airwindows
{
namespace fx_Flutter2
{

namespace
{
constexpr double twoPi = 6.283185307179586;
// With at most 498 either side of the centre the read position stays inside the 1000-sample line.
constexpr double maxDepth = 498.0;
} // namespace

Flutter2::Flutter2()
    : PortBase (3)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

double Flutter2::tick (Channel& channel, double x, double depth, double speed, std::uint32_t state) noexcept
{
    channel.delay[(size_t) writeIndex] = x;

    const auto s = std::sin (channel.sweep);
    channel.sweep += channel.nextMax * speed;
    if (channel.sweep > twoPi)
    {
        channel.sweep -= twoPi;
        channel.nextMax = static_cast<double> (state) / 4294967295.0 * 0.74 + 0.24;
    }

    // The write index counts down, so writeIndex + d holds the sample written d samples ago.
    const auto offset = depth + depth * s;
    const auto whole = std::floor (offset);
    const auto fraction = offset - whole;
    const int i = writeIndex + static_cast<int> (whole);
    const int a = i < delayLength ? i : i - delayLength;
    const int b = (i < delayLength - 1 ? i : i - delayLength) + 1;
    return channel.delay[(size_t) a] * (1.0 - fraction) + channel.delay[(size_t) b] * fraction;
}

template <typename Sample>
void Flutter2::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    if (sampleFrames < 1)
        return;

    const auto overall = detail::overallScale (getSampleRate());
    const double f = flutter;
    const double sp = speedParam;
    const auto depth = std::min (maxDepth, f * f * f * f * overall * 90.0);
    const auto speed = sp * sp * sp * 0.02 / overall;
    const double wet = dryWet;

    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto x = states.fill (detail::loadPair (inputs, i));
        const auto xL = x[0];
        const auto xR = x[1];

        if (writeIndex < 0 || writeIndex >= delayLength - 1)
            writeIndex = delayLength - 1;

        auto outL = tick (left, xL, depth, speed, states.left());
        auto outR = tick (right, xR, depth, speed, states.right());

        if (dryWet != 1.0f)
        {
            outL = (1.0 - wet) * xL + wet * outL;
            outR = (1.0 - wet) * xR + wet * outR;
        }

        --writeIndex;

        states.finish (detail::pair (outL, outR), outputs[0] + i, outputs[1] + i);
    }
}

void Flutter2::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void Flutter2::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

const ParameterField<Flutter2> Flutter2::fields[3] = {
    {"Flutter", &Flutter2::flutter},
    {"Speed", &Flutter2::speedParam},
    {"Dry/Wet", &Flutter2::dryWet},
};

void Flutter2::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
            detail::writeNumber (text, flutter);
            break;
        case 1:
            detail::writeNumber (text, speedParam);
            break;
        case 2:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_Flutter2

void detail::register_Flutter2()
{
    registerEffect (fx_Flutter2::Flutter2::registryName, &makeHosted<fx_Flutter2::Flutter2>);
}

} // namespace brevmoor::airwindows
