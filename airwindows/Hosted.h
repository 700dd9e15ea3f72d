#pragma once

#include "airwindows/Effect.h"
#include "airwindows/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace brevmoor::airwindows
{

/** Adapts one port (an AudioEffectX subclass with a static registryName) to Effect. Owns the seed,
    the instance's generator and the port, and makes the generator current around every call that may
    draw from it. */
template <typename Port>
class Hosted final : public Effect
{
public:
    explicit Hosted (std::uint64_t seed)
        : storedSeed (seed)
        , generator (seed)
    {
        const detail::RandomScope scope (generator);
        effect.emplace();
    }

    const char* name() const override { return Port::registryName; }
    std::uint64_t seed() const override { return storedSeed; }

    void setSampleRate (double sampleRate) override
    {
        // A zero, negative or non-finite rate would divide by zero inside the ports and, in Flutter2,
        // index outside the delay line; such a rate is refused and the previous one kept.
        const auto rate = static_cast<float> (sampleRate);
        if (std::isfinite (rate) && rate > 0.0f)
            effect->setSampleRate (rate);
    }

    int numParameters() const override { return effect->getNumParameters(); }

    void setParameter (int index, float value) override
    {
        // Values outside 0..1 (or NaN) would let DarkNoise run past its tables; the ports only ever
        // see the documented range.
        const auto clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
        const detail::RandomScope scope (generator);
        effect->setParameter (index, clamped);
    }

    float getParameter (int index) override { return effect->getParameter (index); }

    std::string parameterName (int index) override
    {
        std::array<char, 64> text{};
        effect->getParameterName (index, text.data());
        return std::string (text.data());
    }

    std::string parameterDisplay (int index) override
    {
        std::array<char, 64> text{};
        effect->getParameterDisplay (index, text.data());
        return std::string (text.data());
    }

    void process (float** inputs, float** outputs, int n) override
    {
        const detail::RandomScope scope (generator);
        effect->processReplacing (inputs, outputs, n);
    }

    void process (double** inputs, double** outputs, int n) override
    {
        const detail::RandomScope scope (generator);
        effect->processDoubleReplacing (inputs, outputs, n);
    }

    void reset() override
    {
        // A fixed array rather than a list, so a reset may run on the audio thread.
        static constexpr int maxParameters = 8;
        const auto rate = effect->getSampleRate();
        const int count = std::min (effect->getNumParameters(), maxParameters);
        std::array<float, maxParameters> values{};
        for (int i = 0; i < count; ++i)
            values[(size_t) i] = effect->getParameter (i);

        effect.reset();
        generator = detail::Random (storedSeed);
        {
            const detail::RandomScope scope (generator);
            effect.emplace();
        }

        effect->setSampleRate (rate);
        for (int i = 0; i < count; ++i)
        {
            const detail::RandomScope scope (generator);
            effect->setParameter (i, values[(size_t) i]);
        }
    }

private:
    std::uint64_t storedSeed;
    detail::Random generator;
    std::optional<Port> effect;
};

/** The factory every port registers: a Hosted port built from the seed. */
template <typename Port>
std::unique_ptr<Effect> makeHosted (std::uint64_t seed)
{
    return std::make_unique<Hosted<Port>> (seed);
}

} // namespace brevmoor::airwindows
