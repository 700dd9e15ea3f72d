#include "airwindows/DarkNoise.h"

#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>

namespace brevmoor::airwindows
{
namespace fx_DarkNoise
{

namespace
{
constexpr int maxTaps = 9;
} // namespace

DarkNoise::Channel::Channel()
{
    table.fill (0.5);
}

DarkNoise::DarkNoise()
    : PortBase (4)
{
    rngL = detail::drawState();
    rngR = detail::drawState();
}

int DarkNoise::updateWeights() noexcept
{
    const double f = freq;
    const auto c0 = f * f * 8.0 + 2.0;

    auto remaining = c0;
    int count = maxStages;
    for (int j = 0; j < maxStages; ++j)
    {
        if (remaining > 1.0)
        {
            weights[(size_t) j] = 1.0;
            remaining -= 1.0;
        }
        else
        {
            weights[(size_t) j] = remaining;
            std::fill (weights.begin() + j + 1, weights.end(), 0.0);
            count = j + 1;
            break;
        }
    }

    const int taps = std::min (count, maxTaps);
    const auto divisor = std::max (1.0, c0);
    for (int j = 0; j < taps; ++j)
        weights[(size_t) j] /= divisor;
    return taps;
}

double DarkNoise::noise (Channel& channel, std::uint32_t state) const noexcept
{
    // Replacing one entry keeps sum - 0.5 equal to the sum of the entries in use minus half their
    // number, so the noise stays centred on 0.
    const auto u = static_cast<double> (state) / 4294967295.0;
    const auto i = static_cast<size_t> (u * length);
    channel.sum -= channel.table[i];
    channel.table[i] = channel.lastRandom;
    channel.sum += channel.lastRandom;
    channel.lastRandom = u;
    return channel.sum - 0.5;
}

double DarkNoise::darken (Channel& channel, double y, int stageCount, int taps, double blend) const noexcept
{
    auto stageIn = y;
    auto stageOut = y;
    for (int k = 0; k < stageCount; ++k)
    {
        if (k > 0)
            stageIn = stageOut;

        auto& history = channel.stages[(size_t) k];
        for (int j = taps; j >= 0; --j)
            history[(size_t) j + 1] = history[(size_t) j];
        history[0] = stageIn;

        stageOut = 0.0;
        for (int j = 0; j < taps; ++j)
            stageOut += weights[(size_t) j] * history[(size_t) j];
    }
    return stageIn * (1.0 - blend) + stageOut * blend;
}

template <typename Sample>
void DarkNoise::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    const int taps = updateWeights();
    if (sampleFrames < 1)
        return;

    const double f = freq;
    int target = static_cast<int> (f * f * f * 8192.0);
    if (target < 3)
        target = 2;

    const auto noiseGain = (1.0 / target) * std::sqrt (static_cast<double> (target));
    const auto s = f * 9.0 + 1.0;
    const int stageCount = static_cast<int> (std::floor (s)) + 1;
    const auto blend = s - std::floor (s);
    const auto outputGain = static_cast<double> (output) * 0.5;
    const double darkness = dark;
    const double wet = dryWet;

    for (int i = 0; i < sampleFrames; ++i)
    {
        const auto xL = detail::fillSilence (static_cast<double> (inputs[0][i]), rngL);
        const auto xR = detail::fillSilence (static_cast<double> (inputs[1][i]), rngR);

        if (target < length)
        {
            // Resets the entry at the old length, one past the range that was in use.
            const auto shrink = 1.0 - 1.0 / length;
            for (auto* channel : {&left, &right})
            {
                channel->sum = (channel->sum - 0.5) * shrink + 0.5;
                channel->table[(size_t) length] = 0.5;
            }
            --length;
        }
        if (target > length)
            ++length;

        const auto yL = noise (left, rngL) * noiseGain;
        const auto yR = noise (right, rngR) * noiseGain;

        auto outL = darken (left, yL, stageCount, taps, blend);
        auto outR = darken (right, yR, stageCount, taps, blend);

        if (dark != 1.0f)
        {
            outL = yL * (1.0 - darkness) + outL * darkness;
            outR = yR * (1.0 - darkness) + outR * darkness;
        }
        if (outputGain != 1.0)
        {
            outL *= outputGain;
            outR *= outputGain;
        }
        if (dryWet != 1.0f)
        {
            outL = xL * (1.0 - wet) + outL * wet;
            outR = xR * (1.0 - wet) + outR * wet;
        }

        outputs[0][i] = detail::finishSample<Sample> (outL, rngL);
        outputs[1][i] = detail::finishSample<Sample> (outR, rngR);
    }
}

void DarkNoise::processReplacing (float** inputs, float** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

void DarkNoise::processDoubleReplacing (double** inputs, double** outputs, int sampleFrames)
{
    processBlock (inputs, outputs, sampleFrames);
}

const ParameterField<DarkNoise> DarkNoise::fields[4] = {
    {"Freq", &DarkNoise::freq},
    {"Dark", &DarkNoise::dark},
    {"Output", &DarkNoise::output},
    {"Dry/Wet", &DarkNoise::dryWet},
};

void DarkNoise::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0:
            detail::writeNumber (text, freq);
            break;
        case 1:
            detail::writeNumber (text, dark);
            break;
        case 2:
            detail::writeNumber (text, output);
            break;
        case 3:
            detail::writeNumber (text, dryWet);
            break;
        default:
            break;
    }
}

} // namespace fx_DarkNoise

void detail::register_DarkNoise()
{
    registerEffect (fx_DarkNoise::DarkNoise::registryName, &makeHosted<fx_DarkNoise::DarkNoise>);
}

} // namespace brevmoor::airwindows
