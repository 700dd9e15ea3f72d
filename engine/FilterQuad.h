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

/** Four state-variable TPT filters run side by side, in two halves of two lanes (0 and 1, 2 and 3)
    that each have one cutoff and resonance. Each lane does exactly the arithmetic of
    juce::dsp::StateVariableTPTFilter<float> (its coefficients, its tick, its snap to zero), so a
    lane's output is the JUCE filter's to the bit; the lanes share only the instructions. */
class FilterQuad
{
public:
    /** Sets the rate in Hz, clears the state and recomputes the coefficients. */
    void prepare (double newSampleRate) noexcept;

    /** Hz, below half the sample rate: of all four lanes, or of one half (0: lanes 0 and 1, 1: lanes
        2 and 3). */
    void setCutoffFrequency (float hz) noexcept;
    void setCutoffFrequency (int half, float hz) noexcept;
    float getCutoffFrequency (int half = 0) const noexcept { return cutoffFrequency[half]; }
    /** Above 0; JUCE's default is 1/sqrt(2). */
    void setResonance (float newResonance) noexcept;
    void setResonance (int half, float newResonance) noexcept;

    void reset() noexcept;
    /** Zeroes states that decayed to within 1e-8 of zero, as JUCE's filters do on Intel machines. */
    void snapToZero() noexcept;

    /** The three responses of one tick of each lane. */
    struct Responses
    {
        Lanes hp, bp, lp;
    };

    Responses tick (Lanes x) noexcept
    {
        const Lanes yHP = h * (x - s1 * gR2 - s2);
        const Lanes yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const Lanes yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        return {yHP, yBP, yLP};
    }

    Lanes highPass (Lanes x) noexcept { return tick (x).hp; }
    Lanes bandPass (Lanes x) noexcept { return tick (x).bp; }
    Lanes lowPass (Lanes x) noexcept { return tick (x).lp; }

    /** lowPass(highPass(x)) on every lane for n samples: in[lane] to out[lane], in place allowed. */
    static void highThenLow (FilterQuad& hp, FilterQuad& lp, const float* const* in, float* const* out,
                             int n) noexcept;

private:
    void update (int half) noexcept;

    Lanes s1{}, s2{};
    // Per lane: g, h and g + R2, each computed in float as JUCE does.
    Lanes g{}, h{}, gR2{};
    double sampleRate = 44100.0;
    float cutoffFrequency[2] = {1000.0f, 1000.0f};
    float resonance[2] = {static_cast<float> (1.0 / std::sqrt (2.0)),
                          static_cast<float> (1.0 / std::sqrt (2.0))};
};

} // namespace hlvd
