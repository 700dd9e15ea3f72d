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

DarkNoise::DarkNoise()
    : PortBase (4)
{
    for (auto& table : tables)
        table.fill (0.5);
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
    using detail::both;
    using detail::Pair;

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
    const bool darkMix = dark != 1.0f, scaled = outputGain != 1.0, dryMix = dryWet != 1.0f;

    std::array<Pair, taps> weight;
    for (int j = 0; j < taps; ++j)
        weight[(size_t) j] = both (weights[(size_t) j]);

    // Each sample moves entries 0 to taps of a stage's history one place on, so that entries 0 to
    // taps + 1 change and the rest stay. Rather than moving them, a chunk lays each stage's
    // history out in time order: entry j of sample t of the chunk is line[kept - 1 + t - j], the
    // sample's input goes to line[kept + t], and the chunk's end puts the entries back.
    constexpr int kept = taps + 2;
    constexpr int chunk = 32;
    std::array<std::array<Pair, kept + chunk>, maxStages> line;

    detail::ChannelStates states (rngL, rngR);
    for (int start = 0; start < sampleFrames; start += chunk)
    {
        const int m = std::min (chunk, sampleFrames - start);
        for (int k = 0; k < stageCount; ++k)
            for (int j = 0; j < kept; ++j)
                line[(size_t) k][(size_t) (kept - 1 - j)] = stages[(size_t) k][(size_t) j];

        for (int t = 0; t < m; ++t)
        {
            const int i = start + t;
            if (target < length)
            {
                // Resets the entry at the old length, one past the range that was in use.
                const auto shrink = 1.0 - 1.0 / length;
                sum = (sum - both (0.5)) * both (shrink) + both (0.5);
                tables[0][(size_t) length] = 0.5;
                tables[1][(size_t) length] = 0.5;
                --length;
            }
            if (target > length)
                ++length;

            // Replacing one entry keeps sum - 0.5 equal to the sum of the entries in use minus half
            // their number, so the noise stays centred on 0. u * length lies in 0..8192: an int
            // conversion gives the index.
            const auto u = states.asDoubles() / both (4294967295.0);
            const auto at = u * both ((double) length);
            const auto iL = (size_t) static_cast<int> (at[0]);
            const auto iR = (size_t) static_cast<int> (at[1]);
            sum -= detail::pair (tables[0][iL], tables[1][iR]);
            tables[0][iL] = lastRandom[0];
            tables[1][iR] = lastRandom[1];
            sum += lastRandom;
            lastRandom = u;
            const auto y = (sum - both (0.5)) * both (noiseGain);

            // The cascade: each stage averages its input's last taps samples.
            auto stageIn = y;
            auto stageOut = y;
            for (int k = 0; k < stageCount; ++k)
            {
                if (k > 0)
                    stageIn = stageOut;
                Pair* const history = &line[(size_t) k][(size_t) (kept + t)];
                history[0] = stageIn;
                stageOut = both (0.0);
                for (int j = 0; j < taps; ++j)
                    stageOut += weight[(size_t) j] * history[-j];
            }
            auto out = stageIn * both (1.0 - blend) + stageOut * both (blend);

            if (darkMix)
                out = y * both (1.0 - darkness) + out * both (darkness);
            if (scaled)
                out *= both (outputGain);
            // Only the mix hears the input, so only the mix needs its fill.
            if (dryMix)
                out = states.fill (detail::loadPair (inputs, i)) * both (1.0 - wet) + out * both (wet);

            states.finish (out, outputs[0] + i, outputs[1] + i);
        }

        for (int k = 0; k < stageCount; ++k)
            for (int j = 0; j < kept; ++j)
                stages[(size_t) k][(size_t) j] = line[(size_t) k][(size_t) (kept - 1 + m - j)];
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
