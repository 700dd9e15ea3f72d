#include "engine/FilterQuad.h"

#include <cmath>

namespace hlvd
{

void FilterQuad::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    update (0);
    update (1);
}

void FilterQuad::setCutoffFrequency (float hz) noexcept
{
    setCutoffFrequency (0, hz);
    setCutoffFrequency (1, hz);
}

void FilterQuad::setCutoffFrequency (int half, float hz) noexcept
{
    cutoffFrequency[half] = hz;
    update (half);
}

void FilterQuad::setResonance (float newResonance) noexcept
{
    setResonance (0, newResonance);
    setResonance (1, newResonance);
}

void FilterQuad::setResonance (int half, float newResonance) noexcept
{
    resonance[half] = newResonance;
    update (half);
}

void FilterQuad::reset() noexcept
{
    s1 = Lanes{};
    s2 = Lanes{};
}

void FilterQuad::snapToZero() noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        float a = s1[i], b = s2[i];
        juce::dsp::util::snapToZero (a);
        juce::dsp::util::snapToZero (b);
        s1[i] = a;
        s2[i] = b;
    }
}

void FilterQuad::update (int half) noexcept
{
    // The expressions and their types as in JUCE's update(), so the coefficients match to the bit.
    const auto gHalf =
        static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency[half] / sampleRate));
    const auto r2 = static_cast<float> (1.0 / resonance[half]);
    const auto hHalf = static_cast<float> (1.0 / (1.0 + r2 * gHalf + gHalf * gHalf));
    for (int lane = 2 * half; lane < 2 * half + 2; ++lane)
    {
        g[lane] = gHalf;
        h[lane] = hHalf;
        gR2[lane] = gHalf + r2;
    }
}

void FilterQuad::highThenLow (FilterQuad& hp, FilterQuad& lp, const float* const* in, float* const* out,
                              int n) noexcept
{
    // Local copies: the sample pointers could alias the filters, which would keep their state in
    // memory across every tick.
    auto first = hp, second = lp;
    for (int k = 0; k < n; ++k)
    {
        const Lanes y = second.lowPass (first.highPass (lanes (in[0][k], in[1][k], in[2][k], in[3][k])));
        out[0][k] = y[0];
        out[1][k] = y[1];
        out[2][k] = y[2];
        out[3][k] = y[3];
    }
    hp.s1 = first.s1;
    hp.s2 = first.s2;
    lp.s1 = second.s1;
    lp.s2 = second.s2;
}

} // namespace hlvd
