#pragma once

#include "airwindows/PortBase.h"
#include "airwindows/StereoPair.h"

#include <array>
#include <cstdint>

namespace brevmoor::airwindows::fx_Flutter2
{

/** A delay whose length sweeps on a sine between 0 and twice the depth, each sweep cycle at a randomly
    varied speed. Parameters: 0 Flutter (depth), 1 Speed, 2 Dry/Wet. */
class Flutter2 final : public PortBase<Flutter2>
{
public:
    static constexpr const char* registryName = "Flutter2";
    static constexpr int delayLength = 1000;

    /** Draws rngL, then rngR, from the current generator. */
    Flutter2();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<Flutter2>;
    static const ParameterField<Flutter2> fields[3];

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    float flutter = 0.5f;
    float speedParam = 0.5f;
    float dryWet = 1.0f;

    // Each channel's delay line, and both channels' sweep phase and speed factor in one pair.
    std::array<std::array<double, delayLength>, 2> delay{};
    detail::Pair sweep = detail::both (3.141592653589793);
    detail::Pair nextMax = detail::both (0.5);
    int writeIndex = 0;
    std::uint32_t rngL = 0, rngR = 0;
};

} // namespace brevmoor::airwindows::fx_Flutter2
