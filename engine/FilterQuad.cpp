#include "engine/FilterQuad.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

namespace
{
/** Four lanes from four rows at a sample index, and back. */
inline Lanes gather (const float* const* rows, int k) noexcept
{
    return lanes (rows[0][k], rows[1][k], rows[2][k], rows[3][k]);
}

inline void scatter (float* const* rows, int k, Lanes y) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        rows[lane][k] = y[lane];
}
} // namespace

void FilterQuad::highThenLow (FilterQuad& hp, FilterQuad& lp, const float* const* in, float* const* out,
                              int n) noexcept
{
    // Local copies: the sample pointers could alias the filters, which would keep their state in
    // memory across every tick.
    auto first = hp, second = lp;
    int k = 0;
#if defined(__SSE__)
    // Four samples of four rows at a time, turned into four samples of four lanes and back; the ticks
    // stay in sample order, and all four inputs are read before any output is written.
    for (; k + 4 <= n; k += 4)
    {
        __m128 a = _mm_loadu_ps (in[0] + k), b = _mm_loadu_ps (in[1] + k);
        __m128 c = _mm_loadu_ps (in[2] + k), d = _mm_loadu_ps (in[3] + k);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        a = (__m128) second.lowPass (first.highPass ((Lanes) a));
        b = (__m128) second.lowPass (first.highPass ((Lanes) b));
        c = (__m128) second.lowPass (first.highPass ((Lanes) c));
        d = (__m128) second.lowPass (first.highPass ((Lanes) d));
        _MM_TRANSPOSE4_PS (a, b, c, d);
        _mm_storeu_ps (out[0] + k, a);
        _mm_storeu_ps (out[1] + k, b);
        _mm_storeu_ps (out[2] + k, c);
        _mm_storeu_ps (out[3] + k, d);
    }
#endif
    for (; k < n; ++k)
        scatter (out, k, second.lowPass (first.highPass (gather (in, k))));
    hp.s1 = first.s1;
    hp.s2 = first.s2;
    lp.s1 = second.s1;
    lp.s2 = second.s2;
}

} // namespace hlvd
