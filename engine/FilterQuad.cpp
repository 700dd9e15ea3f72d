#include "engine/FilterQuad.h"

#include <cmath>

namespace hlvd
{

void FilterQuad::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    update();
}

void FilterQuad::setCutoffFrequency (float hz) noexcept
{
    cutoffFrequency = hz;
    update();
}

void FilterQuad::setResonance (float newResonance) noexcept
{
    resonance = newResonance;
    update();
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

void FilterQuad::update() noexcept
{
    // The expressions and their types as in JUCE's update(), so the coefficients match to the bit.
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
    R2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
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

void FilterQuad::lowPassPair (FilterQuad& f, const float* inA, const float* inB, float* outA, float* outB,
                              int n) noexcept
{
    auto local = f;
    for (int k = 0; k < n; ++k)
    {
        const Lanes y = local.lowPass (lanes (inA[k], inB[k], 0.0f, 0.0f));
        outA[k] = y[0];
        outB[k] = y[1];
    }
    f.s1 = local.s1;
    f.s2 = local.s2;
}

} // namespace hlvd
