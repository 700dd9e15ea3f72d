#pragma once

#include <cstdint>

/** One block's settings, built by the processor from its parameters and host position and read
    by the engine. Gains in dB, length in ms, the rest normalised 0..1 unless noted. */
struct DropoutSettings
{
    float chance = 0.35f;
    float length = 100.0f;
    float damage = 0.4f;
    float noise = 0.5f;
    float mix = 1.0f;
    int type = 0;         // 0..5: Silence, Stutter, Crush, Warble, Static, Tape
    bool trigger = false;
    int grid = 0;         // 0..2: Off, 1/8, 1/16
    bool stereo = false;
    int seed = 1;         // 1..9999
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    bool bypass = false;
    double bpm = 120.0;
    bool hasPosition = false;
    double ppqPosition = 0.0;
    int64_t samplePosition = 0;
};

/** A host's sample position moved on by `samples`, wrapping round at the ends of the 64-bit range
    instead of overflowing: a host may send any position, the largest included. */
constexpr int64_t advancedPosition (int64_t position, int64_t samples) noexcept
{
    return (int64_t) ((uint64_t) position + (uint64_t) samples);
}
