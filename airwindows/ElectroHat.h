#pragma once

#include "airwindows/PortBase.h"

#include <cstdint>

namespace brevmoor::airwindows::fx_ElectroHat
{

/** A deterministic chaotic integer sequence turned into a bright hi-hat-like hash, scaled by the
    input's magnitude. Parameters: 0 HiHat (kit), 1 Trim, 2 Bright, 3 Output, 4 Dry/Wet. */
class ElectroHat final : public PortBase<ElectroHat>
{
public:
    static constexpr const char* registryName = "ElectroHat";

    /** Draws rngL, then rngR, from the current generator (they only drive the dither). */
    ElectroHat();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<ElectroHat>;
    static const ParameterField<ElectroHat> fields[5];

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    int kit() const noexcept;

    float hiHat = 0.0f;
    float trim = 0.5f;
    float bright = 1.0f;
    float output = 0.1f;
    float dryWet = 1.0f;

    std::int32_t tick = 3746926;
    std::int32_t lastValue = 0;
    double storedL = 0.0, storedR = 0.0;
    double lastRawL = 0.0, lastRawR = 0.0;
    bool compute = true;
    std::uint32_t rngL = 0, rngR = 0;
};

} // namespace brevmoor::airwindows::fx_ElectroHat
