#include "airwindows/DeRez3.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevmoor::airwindows
{
namespace fx_DeRez3
{

DeRez3::DeRez3()
    : PortBase (3)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

template <typename Sample>
void DeRez3::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    // The history moves even for an empty call, so the next call ramps from the settings in force now.
    const double r = rate;
    rateBefore = rateNow;
    rateNow = r * r * r / detail::overallScale (getSampleRate());
    resolutionBefore = resolutionNow;
    resolutionNow = 15.0 * rez + 1.0;
    wetBefore = wetNow;
    wetNow = 2.0 * dryWet;

    if (sampleFrames < 1)
        return;

    const auto frames = static_cast<double> (sampleFrames);
    // pow is the costly part and the resolution mostly repeats from one taken sample to the next
    // (always, while Rez stands still), so the last scale is kept while its resolution comes again.
    double scaledResolution = std::numeric_limits<double>::quiet_NaN();
    double scale = 1.0;
    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
        using detail::both;
        const auto t = (frames - 1.0 - i) / frames;

        // The rate and the wet amount ramp side by side in one pair.
        const auto ramped =
            detail::pair (rateNow, wetNow) * both (1.0 - t) + detail::pair (rateBefore, wetBefore) * both (t);
        // Below 44.1 kHz Rate³ / scale can exceed one take per sample; past that the phase would grow
        // without bound and the interpolation with it, so the step is capped at one sample.
        const auto step = std::clamp (ramped[0], 0.0005, 1.0);
        const auto dry = std::clamp (2.0 - ramped[1], 0.0, 1.0);
        const auto wet = std::clamp (ramped[1], 0.0, 1.0);

        const auto x = states.fill (detail::loadPair (inputs, i));

        position += step;
        if (position > 1.0)
        {
            // Only a sample that is taken needs its quantised value, and so the scale.
            const auto resolution = resolutionNow * (1.0 - t) + resolutionBefore * t;
            if (resolution != scaledResolution)
            {
                scale = std::pow (2.0, resolution);
                scaledResolution = resolution;
            }
            const auto v = x * both (scale) + both (0.5 / scale);
            const auto q = detail::pair (std::floor (v[0]), std::floor (v[1])) / both (scale);

            position -= 1.0;
            oldest = middle;
            middle = newest;
            newest = q;
        }

        const auto p = both (position);
        const auto pq = both (1.0 - position);
        const auto interpolated =
            both (0.5) * ((p * newest + pq * middle) * p + (p * middle + pq * oldest) * pq + middle);
        states.finish (x * both (dry) + interpolated * both (wet), outputs[0] + i, outputs[1] + i);
    }
}

void DeRez3::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void DeRez3::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

const ParameterField<DeRez3> DeRez3::fields[3] = {
    {"Rate", &DeRez3::rate},
    {"Rez", &DeRez3::rez},
    {"Dry/Wet", &DeRez3::dryWet},
};

void DeRez3::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
            detail::writeNumber (text, rate);
            break;
        case 1:
            detail::writeNumber (text, rez);
            break;
        case 2:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_DeRez3

void detail::register_DeRez3()
{
    registerEffect (fx_DeRez3::DeRez3::registryName, &makeHosted<fx_DeRez3::DeRez3>);
}

} // namespace brevmoor::airwindows
