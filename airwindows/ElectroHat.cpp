/*
 * Turns a counter into small pseudo-random integers by repeated squaring and remainders, and
 * scales them by the absolute input level to make noise that follows the input. Once per call,
 * processBlock turns the chosen kit into divisors, a sign rule and a brightness; each sample then
 * passes through integer, level, differencing, smoothing and dry/wet mix. Both channels share one
 * integer sequence and differ only in their input and dither. The counter, the last integer and
 * the held values carry over between calls.
 */
#include "airwindows/ElectroHat.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace brevmoor::airwindows
{
namespace fx_ElectroHat
{

namespace
{
constexpr std::array<const char*, 6> kitNames{"Syn Hat", "Electro", "Dense", "606 St", "808 St", "909 St"};

/** kind 1 and 3 flip the sign where consecutive values agree, kind 2 where they differ. */
bool flips (int kind, std::int32_t older, std::int32_t newer) noexcept
{
    // For non-negative values, difference < sum holds exactly when both are nonzero: 1 and 1 give
    // 0 < 2, but 0 and 1 give 1 < 1.
    const auto difference = std::abs (older - newer);
    const auto sum = std::abs (older + newer);
    return kind == 2 ? difference > sum : difference < sum;
}
} // namespace

ElectroHat::ElectroHat()
    : PortBase (5)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

int ElectroHat::kit() const noexcept
{
    // The factor stays below 6 so that a HiHat of 1.0 gives 6.999 and truncates to kit 6; 0.5
    // gives 3.9995, kit 3.
    return static_cast<int> (static_cast<double> (hiHat) * 5.999 + 1.0);
}

template <typename Sample>
void ElectroHat::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    if (sampleFrames < 1)
        return;

    int kind = 1;
    double increment = static_cast<double> (trim) * 0.98 + 0.01;
    double brightness = bright;
    switch (kit())
    {
        case 1:
            kind = 1;
            break;
        case 2:
            kind = 2;
            break;
        case 3:
            kind = 3;
            break;
        // Kits 4 to 6 overwrite both values taken from Trim and Bright, so those parameters do not
        // affect them.
        case 4:
            kind = 1;
            increment = 0.41278;
            brightness = 0.87;
            break;
        case 5:
            kind = 2;
            increment = 0.11878;
            brightness = 1.0;
            break;
        default:
            kind = 2;
            increment = 0.30302;
            brightness = 0.359;
            break;
    }

    // Truncated powers of t1 become the divisors: kit 4 has t1 = 2.41278 and d = 2, 5, 14, 33, 81,
    // 197.
    const auto t1 = increment + kind + 1.0;
    std::array<std::uint32_t, 6> d{};
    auto power = t1;
    for (auto& divisor : d)
    {
        divisor = static_cast<std::uint32_t> (power);
        power *= t1;
    }

    // The product wraps in 32 bits on purpose; unsigned multiplication keeps that well defined.
    std::uint32_t wrapped = 1;
    for (size_t k = 1; k < d.size(); ++k)
        wrapped *= d[k];
    // The signed reading can be negative, but a remainder takes the dividend's sign, so a
    // non-negative tick stays non-negative. The 64-bit type lets tick + 1 pass the int32 maximum.
    const auto period = static_cast<std::int64_t> (static_cast<std::int32_t> (wrapped));

    const double level = output;
    const auto oversampled = getSampleRate() > 64000.0f;

    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto xL = static_cast<double> (inputs[0][i]);
        const auto xR = static_cast<double> (inputs[1][i]);

        double rawL = storedL;
        double rawR = storedR;
        if (compute)
        {
            // A product that wraps to 0 stands for 2^32: the counter then just wraps in 32 bits.
            if (period != 0)
                tick = static_cast<std::int32_t> ((static_cast<std::int64_t> (tick) + 1) % period);
            else
                tick = static_cast<std::int32_t> (static_cast<std::uint32_t> (tick) + 1u);

            auto w = static_cast<std::uint32_t> (tick);
            // Ending on d[0] keeps w below it. In kit 4, tick 7 runs through 49, 52, 31, 9, 1 and
            // ends at 1.
            for (size_t k = d.size(); k-- > 0;)
                w = (w * w) % d[k];

            const auto older = lastValue;
            const auto newer = static_cast<std::int32_t> (w);
            lastValue = newer;

            auto hL = newer * (std::fabs (xL) * level);
            auto hR = newer * (std::fabs (xR) * level);
            if (flips (kind, older, newer))
            {
                // The factor is -newer, so size changes along with sign: an integer of 2
                // contributes -4 times the level.
                hL *= -newer;
                hR *= -newer;
            }

            // Subtracts a share of the previous scaled value, so storedL and storedR may be
            // replaced only afterwards.
            rawL = hL - brightness * storedL;
            rawR = hR - brightness * storedR;
            storedL = hL;
            storedR = hR;
        }

        // Above 64 kHz every second sample skips the computation and uses the held scaled value,
        // without the brightness subtraction.
        compute = oversampled ? !compute : true;

        auto outL = lastRawL + rawL;
        auto outR = lastRawR + rawR;
        lastRawL = rawL;
        lastRawR = rawR;

        if (dryWet != 1.0f)
        {
            const double wet = dryWet;
            outL = xL * (1.0 - wet) + outL * wet;
            outR = xR * (1.0 - wet) + outR * wet;
        }

        states.finish (detail::pair (outL, outR), outputs[0] + i, outputs[1] + i);
    }
}

void ElectroHat::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void ElectroHat::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

// The order must match the cases in getParameterDisplay: entry 1 is Trim, and case 1 prints trim.
const ParameterField<ElectroHat> ElectroHat::fields[5] = {
    {"HiHat", &ElectroHat::hiHat},   {"Trim", &ElectroHat::trim},      {"Bright", &ElectroHat::bright},
    {"Output", &ElectroHat::output}, {"Dry/Wet", &ElectroHat::dryWet},
};

void ElectroHat::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
        {
            const auto k = kit();
            // Kits count from 1 and names from 0; the clamp keeps the index within 0..5.
            detail::writeText (text, kitNames[(size_t) (k < 1 ? 0 : (k > 6 ? 5 : k - 1))]);
            break;
        }
        case 1:
            detail::writeNumber (text, trim);
            break;
        case 2:
            detail::writeNumber (text, bright);
            break;
        case 3:
            detail::writeNumber (text, output);
            break;
        case 4:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_ElectroHat

void detail::register_ElectroHat()
{
    registerEffect (fx_ElectroHat::ElectroHat::registryName, &makeHosted<fx_ElectroHat::ElectroHat>);
}

} // namespace brevmoor::airwindows
