#include "airwindows/Pockey2.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>

namespace brevmoor::airwindows
{
namespace fx_Pockey2
{

namespace
{
constexpr double logOf255 = 5.541263545158426;

/** The expansion of a quantised step: (2^(8 |steps| / levels) - 1) / 255. */
double expand (double steps, double levels) noexcept
{
    return (std::pow (2.0, 8.0 * (steps / levels)) - 1.0) / 255.0;
}
} // namespace

inline double Pockey2::crush (double x, int levels) noexcept
{
    // The compression is odd, so the magnitude is compressed and the sign put back on the step: the
    // same rounding as compressing the signed value.
    const auto magnitude = std::fabs (std::clamp (x, -1.0, 1.0));
    if (!(magnitude > 0.0)) // zero, or a NaN that came in
        return 0.0;
    const auto scaled = std::log (1.0 + 255.0 * magnitude) / logOf255 * static_cast<double> (levels);

    // ln(256) / ln(255) lets the compressed value reach a little above 1, where the quantised value
    // is clamped to 1, that is the step count to `levels`. The step count is below 2^31, so its
    // integer conversion is the truncation.
    if (!(scaled >= 1.0))
        return 0.0;
    const auto steps = std::min (static_cast<int> (scaled), levels);

    const auto key = static_cast<std::uint64_t> (levels) << 32 | static_cast<std::uint64_t> (steps);
    auto& slot = expansions[static_cast<size_t> (key) & (expansionSlots - 1)];
    if (slot.key != key)
    {
        slot.key = key;
        slot.value = expand (steps, levels);
    }
    return x > 0.0 ? slot.value : -slot.value;
}

Pockey2::Pockey2()
    : PortBase (3)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

template <typename Sample>
void Pockey2::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    using detail::both;

    if (sampleFrames < 1)
        return;

    const auto overall = detail::overallScale (getSampleRate());
    const auto levels = static_cast<int> (std::floor (std::pow (2.0, 12.0 * deRez + 4.0)));
    const double freq = deFreq;
    const auto hold = std::floor (freq * freq * freq * 32.0 * overall);
    const double wet = dryWet;

    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto dry = states.fill (detail::loadPair (inputs, i));
        const auto q = detail::pair (crush (dry[0], levels), crush (dry[1], levels));

        if (position < 1.0)
        {
            position = hold;
            held = q;
        }
        position -= 1.0;

        // The more the quantised sample departs from the last input, the more of the previous step is
        // kept.
        const auto g = detail::maxOf (both (0.0), both (0.6180339887498949) -
                                                      detail::magnitude (q - lastDry) * both (overall));
        auto out = (both (1.0) - g) * previousHeld + g * held;
        previousHeld = held;
        lastDry = dry;

        if (dryWet != 1.0f)
            out = both (1.0 - wet) * dry + both (wet) * out;

        states.finish (out, outputs[0] + i, outputs[1] + i);
    }
}

void Pockey2::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void Pockey2::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

const ParameterField<Pockey2> Pockey2::fields[3] = {
    {"DeFreq", &Pockey2::deFreq},
    {"DeRez", &Pockey2::deRez},
    {"Dry/Wet", &Pockey2::dryWet},
};

void Pockey2::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
            detail::writeNumber (text, deFreq);
            break;
        case 1:
            detail::writeNumber (text, 12.0 * deRez + 4.0);
            break; // bits
        case 2:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_Pockey2

void detail::register_Pockey2()
{
    registerEffect (fx_Pockey2::Pockey2::registryName, &makeHosted<fx_Pockey2::Pockey2>);
}

} // namespace brevmoor::airwindows
