#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace hlvd
{

/** The RMS follower of one channel: juce::dsp::BallisticsFilter<float>'s arithmetic for the RMS
    level, inline (its coefficients, its tick), so its output matches JUCE's to the bit. */
class RmsFollower
{
public:
    /** Rate in Hz; attack and release in ms. Clears the state. */
    void prepare (double sampleRate, float attackMs, float releaseMs) noexcept
    {
        const double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
        const auto cte = [expFactor] (float timeMs)
        { return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs)); };
        cteAttack = cte (attackMs);
        cteRelease = cte (releaseMs);
        reset();
    }

    void reset() noexcept { previous = 0.0f; }

    float processSample (float x) noexcept
    {
        x *= x;
        const float c = x > previous ? cteAttack : cteRelease;
        previous = x + c * (previous - x);
        return std::sqrt (previous);
    }

private:
    float cteAttack = 0.0f, cteRelease = 0.0f, previous = 0.0f;
};

} // namespace hlvd
