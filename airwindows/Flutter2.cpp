/*
 * Delays each channel by a sine-swept amount and blends the result with the input. Both processing
 * entry points run one template, which writes a sample into a circular line, moves the sweep on
 * and interpolates between two neighbouring stored samples. The line, sweep phase and write index
 * carry over between blocks, so consecutive calls continue one stream.
 */
#include "airwindows/Flutter2.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // Two statements fix the order of the draws, so a given seed yields the same left and right
    // states every time.
    rngL = detail::drawState();
    rngR = detail::drawState();
}

template <typename Sample>
void Flutter2::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    using detail::both;

    if (sampleFrames < 1)
        return;

    const auto overall = detail::overallScale (getSampleRate());
    const double f = flutter;
    const double sp = speedParam;
    // At 44.1 kHz a setting of 0.5 gives 5.625 samples and 1.0 gives 90. Multiplying by the rate
    // scale keeps the delay time the same at other rates, until full depth meets the cap near 244
    // kHz.
    const auto depth = std::min (maxDepth, f * f * f * f * overall * 90.0);
    // Radians per sample, hence divided by the rate scale: at twice the rate each step is half as
    // big.
    const auto speed = sp * sp * sp * 0.02 / overall;
    const double wet = dryWet;

    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto x = states.fill (detail::loadPair (inputs, i));

        if (writeIndex < 0 || writeIndex >= delayLength - 1)
            writeIndex = delayLength - 1;
        // Stored before the read below, so a zero offset returns the current input.
        delay[0][(size_t) writeIndex] = x[0];
        delay[1][(size_t) writeIndex] = x[1];

        const auto s = detail::pair (std::sin (sweep[0]), std::sin (sweep[1]));
        sweep += nextMax * both (speed);
        if (sweep[0] > twoPi)
        {
            sweep[0] -= twoPi;
            // Redrawn once per sweep cycle, between 0.24 and 0.98; it takes effect from the next
            // sample's step.
            nextMax[0] = static_cast<double> (states.left()) / 4294967295.0 * 0.74 + 0.24;
        }
        if (sweep[1] > twoPi)
        {
            sweep[1] -= twoPi;
            nextMax[1] = static_cast<double> (states.right()) / 4294967295.0 * 0.74 + 0.24;
        }

        // The write index counts down, so writeIndex + d holds the sample written d samples ago.
        // The offset is never negative (|s| <= 1), so its integer part is its floor.
        const auto offset = both (depth) + both (depth) * s;
        const int wholeL = static_cast<int> (offset[0]);
        const int wholeR = static_cast<int> (offset[1]);
        const auto fraction = offset - detail::pair (wholeL, wholeR);
        const auto read = [this] (size_t channel, int whole)
        {
            // With writeIndex 5 and whole 996, at is 1001, so a is 1 and b is 2. At exactly 999, a
            // stays 999 and b wraps to 0.
            const int at = writeIndex + whole;
            const int a = at < delayLength ? at : at - delayLength;
            const int b = (at < delayLength - 1 ? at : at - delayLength) + 1;
            return std::pair{delay[channel][(size_t) a], delay[channel][(size_t) b]};
        };
        const auto [aL, bL] = read (0, wholeL);
        const auto [aR, bR] = read (1, wholeR);
        auto out = detail::pair (aL, aR) * (both (1.0) - fraction) + detail::pair (bL, bR) * fraction;

        if (dryWet != 1.0f)
            out = both (1.0 - wet) * x + both (wet) * out;

        --writeIndex;

        states.finish (out, outputs[0] + i, outputs[1] + i);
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

// The position in this table is the parameter index, so its order must match the cases in
// getParameterDisplay.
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
