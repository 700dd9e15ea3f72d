#pragma once

#include <juce_dsp/juce_dsp.h>

namespace hlvd
{

/** Four lanes of 32-bit floats that one instruction works on at once where the machine can. */
#if defined(__GNUC__) || defined(__clang__)
using Lanes = float __attribute__ ((vector_size (16)));
#else
struct Lanes
{
    float v[4];

    float& operator[] (int i) noexcept { return v[i]; }
    float operator[] (int i) const noexcept { return v[i]; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept
    {
        return {a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]};
    }
    friend Lanes operator- (Lanes a, Lanes b) noexcept
    {
        return {a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]};
    }
    friend Lanes operator* (Lanes a, Lanes b) noexcept
    {
        return {a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]};
    }
};
#endif

inline Lanes lanes (float a, float b, float c, float d) noexcept
{
    return Lanes{a, b, c, d};
}

inline Lanes splat (float x) noexcept
{
    return Lanes{x, x, x, x};
}

/** Four state-variable TPT filters with one cutoff and resonance, run side by side. Each lane does
    exactly the arithmetic of juce::dsp::StateVariableTPTFilter<float> (its coefficients, its tick,
    its snap to zero), so a lane's output is the JUCE filter's to the bit; the lanes share only the
    coefficients and the instructions. */
class FilterQuad
{
public:
    /** Sets the rate in Hz, clears the state and recomputes the coefficients. */
    void prepare (double newSampleRate) noexcept;

    /** Hz, below half the sample rate. */
    void setCutoffFrequency (float hz) noexcept;
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }
    /** Above 0; JUCE's default is 1/sqrt(2). */
    void setResonance (float newResonance) noexcept;

    void reset() noexcept;
    /** Zeroes states that decayed to within 1e-8 of zero, as JUCE's filters do on Intel machines. */
    void snapToZero() noexcept;

    /** One sample of each lane; the three responses of the same tick. */
    Lanes highPass (Lanes x) noexcept { return tick (x).hp; }
    Lanes bandPass (Lanes x) noexcept { return tick (x).bp; }
    Lanes lowPass (Lanes x) noexcept { return tick (x).lp; }

    /** lowPass(highPass(x)) on every lane for n samples: in[lane] to out[lane], in place allowed. */
    static void highThenLow (FilterQuad& hp, FilterQuad& lp, const float* const* in, float* const* out,
                             int n) noexcept;
    /** lowPass on two lanes for n samples. */
    static void lowPassPair (FilterQuad& f, const float* inA, const float* inB, float* outA, float* outB,
                             int n) noexcept;

private:
    struct Responses
    {
        Lanes hp, bp, lp;
    };

    Responses tick (Lanes x) noexcept
    {
        const Lanes vg = splat (g);
        const Lanes yHP = splat (h) * (x - s1 * splat (g + R2) - s2);
        const Lanes yBP = yHP * vg + s1;
        s1 = yHP * vg + yBP;
        const Lanes yLP = yBP * vg + s2;
        s2 = yBP * vg + yLP;
        return {yHP, yBP, yLP};
    }

    void update() noexcept;

    Lanes s1{}, s2{};
    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    double sampleRate = 44100.0;
    float cutoffFrequency = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};

} // namespace hlvd
