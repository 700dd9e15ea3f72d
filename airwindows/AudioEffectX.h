#pragma once

#include <cstddef>

namespace brevmoor::airwindows
{

/** A port's parameter: the name it shows and the 0..1 field that holds it. */
template <typename Port>
struct ParameterField
{
    const char* name;
    float Port::*value;
};

/** Root of the VST2-style class shape the ported effects were written against. */
class AudioEffect
{
public:
    virtual ~AudioEffect() = default;
};

/** The part of the VST2-style effect base that the ports use: a sample rate and a parameter count.
    Every port processes exactly two channels and may be run in place. */
class AudioEffectX : public AudioEffect
{
public:
    explicit AudioEffectX (int parameterCount) noexcept
        : numParams (parameterCount)
    {
    }

    virtual void processReplacing (float** inputs, float** outputs, int sampleFrames) = 0;
    virtual void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) = 0;
    /** value 0..1 */
    virtual void setParameter (int index, float value) = 0;
    /** 0 for an index the port does not have. */
    virtual float getParameter (int index) = 0;
    /** Writes at most 8 characters and a zero at position 8; nothing for an unknown index. */
    virtual void getParameterName (int index, char* text) = 0;
    /** Writes at most 8 characters and a zero at position 8; nothing for an unknown index. */
    virtual void getParameterDisplay (int index, char* text) = 0;

    /** Hz */
    void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }
    float getSampleRate() const noexcept { return sampleRate; }
    int getNumParameters() const noexcept { return numParams; }

protected:
    float sampleRate = 44100.0f;
    int numParams;
};

} // namespace brevmoor::airwindows
