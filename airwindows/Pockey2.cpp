#include "airwindows/Pockey2.h"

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

/** Compresses, quantises to the given number of levels and expands again. */
double crush (double x, double levels) noexcept
{
    auto u = std::clamp (x, -1.0, 1.0);
    if (u > 0.0)
        u = std::log (1.0 + 255.0 * u) / logOf255;
    else if (u < 0.0)
        u = -std::log (1.0 + 255.0 * -u) / logOf255;

    u = std::trunc (u * levels) / levels;

    u = std::clamp (u, -1.0, 1.0);
    if (u > 0.0)
        return (std::pow (2.0, 8.0 * u) - 1.0) / 255.0;
    if (u < 0.0)
        return -(std::pow (2.0, 8.0 * -u) - 1.0) / 255.0;
    return 0.0;
}

/** The more the quantised sample departs from the last input, the more of the previous step is kept. */
double smooth (double q, double dry, double overall, double& lastDry, double& previousHeld,
               double held) noexcept
{
    const auto g = std::max (0.0, 0.6180339887498949 - std::fabs (q - lastDry) * overall);
    const auto out = (1.0 - g) * previousHeld + g * held;
    previousHeld = held;
    lastDry = dry;
    return out;
}
} // namespace

Pockey2::Pockey2()
    : PortBase (3)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

template <typename Sample>
void Pockey2::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    if (sampleFrames < 1)
        return;

    const auto overall = detail::overallScale (getSampleRate());
    const auto levels = std::floor (std::pow (2.0, 12.0 * deRez + 4.0));
    const double freq = deFreq;
    const auto hold = std::floor (freq * freq * freq * 32.0 * overall);
    const double wet = dryWet;

    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto dryL = detail::fillSilence (static_cast<double> (inputs[0][i]), rngL);
        const auto dryR = detail::fillSilence (static_cast<double> (inputs[1][i]), rngR);

        const auto qL = crush (dryL, levels);
        const auto qR = crush (dryR, levels);

        if (position < 1.0)
        {
            position = hold;
            heldL = qL;
            heldR = qR;
        }
        position -= 1.0;

        auto outL = smooth (qL, dryL, overall, lastDryL, previousHeldL, heldL);
        auto outR = smooth (qR, dryR, overall, lastDryR, previousHeldR, heldR);

        if (dryWet != 1.0f)
        {
            outL = (1.0 - wet) * dryL + wet * outL;
            outR = (1.0 - wet) * dryR + wet * outR;
        }

        outputs[0][i] = detail::finishSample<Sample> (outL, rngL);
        outputs[1][i] = detail::finishSample<Sample> (outR, rngR);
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
