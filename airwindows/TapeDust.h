#pragma once

#include "airwindows/PortBase.h"
#include "airwindows/StereoPair.h"

#include <array>
#include <cstdint>

namespace brevmoor::airwindows::fx_TapeDust
{

/** Signed random impulses of random size plus a random-length smoothing of the input. Draws two
    values per sample from the instance's generator. Parameters: 0 Dust, 1 Dry/Wet. */
class TapeDust final : public PortBase<TapeDust>
{
public:
    static constexpr const char* registryName = "TapeDust";
    static constexpr int historyLength = 9;

    /** Draws rngL, then rngR, from the current generator. */
    TapeDust();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<TapeDust>;
    static const ParameterField<TapeDust> fields[2];

    // The last nine input samples, newest first, both channels in one pair per entry.
    using History = std::array<detail::Pair, historyLength>;

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    float dustParam = 0.0f;
    float dryWet = 1.0f;

    History history{};
    bool flip = true;
    std::uint32_t rngL = 0, rngR = 0;
};

} // namespace brevmoor::airwindows::fx_TapeDust
