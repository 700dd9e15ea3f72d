#include "airwindows/DarkNoise.h"

#include "airwindows/ChannelStates.h"
#include "airwindows/Hosted.h"
#include "airwindows/PortConventions.h"
#include "airwindows/Registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

double DarkNoise::noise (Channel& channel, double u) const noexcept
{
    // Replacing one entry keeps sum - 0.5 equal to the sum of the entries in use minus half their
    // number, so the noise stays centred on 0.
    // u * length lies in 0..8192: an int conversion gives the same index as one to size_t, cheaper.
    const auto i = static_cast<size_t> (static_cast<int> (u * length));
    channel.sum -= channel.table[i];
    channel.table[i] = channel.lastRandom;
    channel.sum += channel.lastRandom;
    channel.lastRandom = u;
    return channel.sum - 0.5;
}

template <int taps>
detail::Pair DarkNoise::darken (detail::Pair y, int stageCount, double blend) noexcept
{
    auto stageIn = y;
    auto stageOut = y;
    for (int k = 0; k < stageCount; ++k)
    {
        if (k > 0)
            stageIn = stageOut;

        auto& history = stages[(size_t) k];
        for (int j = taps; j >= 0; --j)
            history[(size_t) j + 1] = history[(size_t) j];
        history[0] = stageIn;

        stageOut = detail::both (0.0);
        for (int j = 0; j < taps; ++j)
            stageOut += detail::both (weights[(size_t) j]) * history[(size_t) j];
    }
    return stageIn * detail::both (1.0 - blend) + stageOut * detail::both (blend);
}

template <typename Sample>
void DarkNoise::processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
    // The tap count is fixed for a call: each count has its own loop with the history moves unrolled.
    using Run = void (DarkNoise::*) (Sample**, Sample**, int) noexcept;
    static constexpr auto runs = []<int... index> (std::integer_sequence<int, index...>)
    {
        return std::array<Run, sizeof...(index)>{&DarkNoise::processTaps<Sample, index + 1>...};
    }
    (std::make_integer_sequence<int, maxTaps>{});

    const int taps = std::clamp (updateWeights(), 1, maxTaps);
    (this->*runs[(size_t) taps - 1]) (inputs, outputs, sampleFrames);
}

template <typename Sample, int taps>
void DarkNoise::processTaps (Sample** inputs, Sample** outputs, int sampleFrames) noexcept
{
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

    detail::ChannelStates states (rngL, rngR);
    for (int i = 0; i < sampleFrames; ++i)
    {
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

        const auto u = states.asDoubles() / detail::both (4294967295.0);
        const auto y = detail::pair (noise (left, u[0]) * noiseGain, noise (right, u[1]) * noiseGain);
        auto out = darken<taps> (y, stageCount, blend);

        if (dark != 1.0f)
            out = y * detail::both (1.0 - darkness) + out * detail::both (darkness);
        if (outputGain != 1.0)
            out *= detail::both (outputGain);
        // Only the mix hears the input, so only the mix needs its fill.
        if (dryWet != 1.0f)
            out = states.fill (detail::loadPair (inputs, i)) * detail::both (1.0 - wet) +
                  out * detail::both (wet);

        states.finish (out, outputs[0] + i, outputs[1] + i);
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
