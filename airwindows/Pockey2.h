#pragma once

#include "airwindows/PortBase.h"
#include "airwindows/StereoPair.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brevmoor::airwindows::fx_Pockey2
{

/** Logarithmic (mu-law-like) bit reduction with sample-and-hold decimation and a slew-dependent
    smoothing of the held steps. Parameters: 0 DeFreq, 1 DeRez (4..16 bits), 2 Dry/Wet. */
class Pockey2 final : public PortBase<Pockey2>
{
public:
    static constexpr const char* registryName = "Pockey2";

    /** Draws rngL, then rngR, from the current generator. */
    Pockey2();

    void processReplacing (float** inputs, float** outputs, int sampleFrames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int sampleFrames) override;
    void getParameterDisplay (int index, char* text) override;

private:
    friend class PortBase<Pockey2>;
    static const ParameterField<Pockey2> fields[3];

    template <typename Sample>
    void processBlock (Sample** inputs, Sample** outputs, int sampleFrames) noexcept;

    /** Compresses, quantises to `levels` levels (16..65536) and expands again. */
    double crush (double x, int levels) noexcept;

    float deFreq = 0.0f;
    float deRez = 0.66f;
    float dryWet = 1.0f;

    // Left and right in one pair each.
    detail::Pair lastDry{};
    detail::Pair held{};
    detail::Pair previousHeld{};
    double position = 0.0;
    std::uint32_t rngL = 0, rngR = 0;

    // Expansions already computed, by step and level count: pow is the costly part of a sample,
    // and a signal keeps returning to the same steps. 4096 slots of 16 bytes, 64 KiB an instance.
    static constexpr size_t expansionSlots = 4096;
    struct Expansion
    {
        std::uint64_t key = ~std::uint64_t{0};
        double value = 0.0;
    };
    std::array<Expansion, expansionSlots> expansions{};
};

} // namespace brevmoor::airwindows::fx_Pockey2
