#include "engine/DropoutEngine.h"

#include <algorithm>
#include <cmath>

// Attack, decay, sustain level and release; times in seconds.
const juce::ADSR::Parameters DropoutEngine::squelchShape{0.001f, 0.0f, 1.0f, 0.015f};
const juce::ADSR::Parameters DropoutEngine::crashShape{0.001f, 0.12f, 0.35f, 0.04f};
const juce::ADSR::Parameters DropoutEngine::errorShape{0.0002f, 0.015f, 0.0f, 0.002f};
const juce::ADSR::Parameters DropoutEngine::clickShape{0.0001f, 0.0015f, 0.0f, 0.001f};
const juce::ADSR::Parameters DropoutEngine::frameShape{0.001f, 0.0f, 1.0f, 0.002f};
const juce::ADSR::Parameters DropoutEngine::hissShape{0.005f, 0.0f, 1.0f, 0.08f};

double DropoutEngine::sliceSeconds (double lengthMs) noexcept
{
    return juce::jlimit (0.03, 0.08, 0.4 * lengthMs / 1000.0);
}

float DropoutEngine::clickRate (int laneIndex, const MixValues& v) const noexcept
{
    const auto& lane = lanes[(size_t) laneIndex];
    const bool first40 = lane.sinceStart >= 0 && lane.sinceStart < samplesIn40ms;

    float rate = 0.0f;
    if (first40)
        rate += 300.0f * v.wSi;
    if (lane.sinceEnd < samplesIn40ms || first40)
        rate += 300.0f * v.wS;
    if (lane.sinceStart >= 0 && lane.sinceStart < samplesIn20ms)
        rate += 150.0f * (v.wW + v.wT);
    return rate;
}

void DropoutEngine::stepArtefacts (int laneIndex, const DropoutSettings& settings, std::int64_t pos,
                                   float rate) noexcept
{
    auto& lane = lanes[(size_t) laneIndex];
    auto& env = artefacts[(size_t) laneIndex].envelopes;
    using A = Artefacts;

    bool eventRunning = true;
    bool touched = false; // a note on or off, which may wake a silent set
    if (lane.started)
    {
        lane.started = false;
        lane.inEvent = true;
        lane.sinceEnd = Lane::longAgo;
        for (auto e : {A::squelch, A::crash, A::error, A::frame, A::hiss})
            env[e].noteOn();
        touched = true;
    }
    else if (!lane.inEvent)
    {
        eventRunning = false;
    }

    if (eventRunning)
    {
        if (lane.squelchCountdown > 0 && --lane.squelchCountdown == 0)
        {
            env[A::squelch].noteOff();
            touched = true;
        }

        if (lane.frameTimer-- <= 1)
        {
            lane.frameTimer = std::max<std::int64_t> (1, std::llround (0.024 * sampleRate));
            if (uniform (settings.seed, laneIndex, pos, 7) < 0.5)
                env[A::frame].noteOn();
            else
                env[A::frame].noteOff();
            touched = true;
        }
    }

    if (lane.ended)
    {
        lane.ended = false;
        lane.inEvent = false;
        lane.sinceStart = -1;
        lane.sinceEnd = 0;
        lane.squelchCountdown = 0;
        for (auto e : {A::squelch, A::crash, A::frame, A::hiss})
            env[e].noteOff();
        touched = true;
    }

    if (lane.jump)
    {
        lane.jump = false;
        env[A::jump].noteOn();
        touched = true;
    }

    if (rate > 0.0f && (double) rate / sampleRate > uniformAt (clickKey[(size_t) laneIndex], pos))
    {
        env[A::click].noteOn();
        touched = true;
    }

    auto& set = artefacts[(size_t) laneIndex];
    if (touched || !set.silent)
    {
        bool silent = true;
        for (size_t i = 0; i < env.size(); ++i)
        {
            set.outputs[i] = env[i].getNextSample();
            silent = silent && set.outputs[i] == 0.0f;
        }
        set.silent = silent;
    }
}

void DropoutEngine::capture (int channel) noexcept
{
    const auto ch = (size_t) channel;
    const int wanted = sliceLen[ch] + fadeLen[ch];

    int start = ringWrite - wanted;
    while (start < 0)
        start += ringSize;

    auto& dest = slice[ch];
    const auto& src = ring[ch];
    const int count = std::min (wanted, (int) dest.size());
    for (int j = 0; j < count; ++j)
        dest[(size_t) j] = src[(size_t) ((start + j) % ringSize)];

    playPos[ch] = 0;
}

float DropoutEngine::stutterSample (int channel, bool& wrapped) noexcept
{
    const auto ch = (size_t) channel;
    const auto& s = slice[ch];
    const int len = sliceLen[ch];
    const int fade = fadeLen[ch];
    int& p = playPos[ch];

    float v = s[(size_t) (fade + p)];
    if (fade > 0 && p >= len - fade)
    {
        // The loop's tail fades into the pre-roll, which runs seamlessly into the loop's start.
        const float a = ((float) (p + fade - len) + 0.5f) / (float) fade;
        v = v * (1.0f - a) + a * s[(size_t) (p + fade - len)];
    }

    if (++p >= len)
    {
        p = 0;
        wrapped = true;
    }
    return v;
}

void DropoutEngine::stepBurble (int seed, std::int64_t pos) noexcept
{
    const std::int64_t period = burblePeriod;
    std::int64_t step = pos / period;
    if (pos % period != 0 && pos < 0)
        --step;

    if (step == burbleIndex)
        return;

    burbleIndex = step;
    const double fc = 250.0 * std::pow (14.0, uniform (seed, 0, step, 9));
    tapeBurble.setCutoffFrequency (burbleHalf, (float) std::min (0.45 * sampleRate, fc));
    burbleGain = (float) std::sqrt (1000.0 / fc);
}
