#pragma once

#include "airwindows/PortBase.h"
#include "airwindows/StereoPair.h"

#include <array>
#include <cstdint>

namespace brevmoor::airwindows::fx_DarkNoise
{

/** Noise from a running sum of randomly replaced table entries, darkened by a cascade of moving
    averages. Parameters: 0 Freq, 1 Dark, 2 Output, 3 Dry/Wet. */
class DarkNoise final : public PortBase<DarkNoise>
{
public:
    static constexpr const char* registryName = "DarkNoise";
    /** One entry more than the longest length, so that a draw of exactly 1 still lands in the table. */
    static constexpr int tableSize = 8193;
    static constexpr int maxStages = 11;

    /** Draws rngL, then rngR, from the current generator. */
    DarkNoise();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<DarkNoise>;
    static const ParameterField<DarkNoise> fields[4];

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;
    template <typename Sample, int taps>
    void processTaps (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    /** Recomputes the averaging weights for the current Freq; returns the number of taps in use. */
    int updateWeights() noexcept;

    float freq = 0.5f;
    float dark = 1.0f;
    float output = 1.0f;
    float dryWet = 1.0f;

    // Each channel's table of random values, and both channels' running sum of it (kept with an
    // offset of 0.5) and last random value in one pair each.
    std::array<std::array<double, tableSize>, 2> tables;
    detail::Pair sum = detail::both (0.5);
    detail::Pair lastRandom{};
    // The input history of each averaging stage, both channels in one pair per entry.
    std::array<std::array<detail::Pair, maxStages>, maxStages> stages{};
    int length = 1;
    std::array<double, maxStages> weights{};
    std::uint32_t rngL = 0, rngR = 0;
};

} // namespace brevmoor::airwindows::fx_DarkNoise
