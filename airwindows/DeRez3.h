#pragma once

#include "airwindows/PortBase.h"
#include "airwindows/StereoPair.h"

#include <cstdint>

namespace brevmoor::airwindows::fx_DeRez3
{

/** Sample-rate reduction with a smooth three-point interpolation and a rounding bit reduction; every
    setting ramps from the previous call's value to the new one across a call.
    Parameters: 0 Rate, 1 Rez, 2 Dry/Wet (0.5 adds full dry and full wet). */
class DeRez3 final : public PortBase<DeRez3>
{
public:
    static constexpr const char* registryName = "DeRez3";

    /** Draws rngL, then rngR, from the current generator. */
    DeRez3();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<DeRez3>;
    static const ParameterField<DeRez3> fields[3];

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    float rate = 1.0f;
    float rez = 1.0f;
    float dryWet = 1.0f;

    double rateNow = 1.0, rateBefore = 1.0;
    double resolutionNow = 1.0, resolutionBefore = 1.0;
    double wetNow = 1.0, wetBefore = 1.0;
    // The last three samples taken, left and right in one pair each.
    detail::Pair newest{}, middle{}, oldest{};
    double position = 1.0;
    std::uint32_t rngL = 0, rngR = 0;
};

} // namespace brevmoor::airwindows::fx_DeRez3
