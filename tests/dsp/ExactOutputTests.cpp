// Exact-output net: renders of the engine and of each port over fixed scenarios, hashed bit by bit
// and compared with hashes taken before any optimisation. Tolerance zero: a changed bit anywhere
// changes the hash. A hash here never changes unless the sound is meant to change. They hold for
// x86-64 with glibc's maths library (pow, sin, log, exp), in Debug and Release alike.

#include "DropoutEngineProbe.h"

#include "airwindows/Effect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

using namespace enginetest;

namespace
{

/** 64-bit FNV-1a over the bit patterns of samples. */
struct Hash
{
    // The FNV-1a start value, so a hash that was fed nothing still returns this and not zero.
    std::uint64_t value = 0xcbf29ce484222325ull;

    // Carries on from the current value, so splitting one run of samples over several calls gives
    // the same result, while any change in their order gives another. It compares bits and not
    // numbers: 0.0 and -0.0 hash differently.
    template <typename Sample>
    void add (const Sample* samples, int n) noexcept
    {
        using Bits = std::conditional_t<sizeof (Sample) == 4, std::uint32_t, std::uint64_t>;
        for (int i = 0; i < n; ++i)
        {
            auto bits = std::bit_cast<Bits> (samples[i]);
            // Takes the lowest byte first by shifting, whatever the byte order in memory: 1.0f,
            // bits 0x3f800000, goes in as 00, 00, 80, 3f.
            for (size_t b = 0; b < sizeof (Bits); ++b)
            {
                value ^= (std::uint64_t) (bits & 0xffu);
                // Unsigned overflow is part of the hash: the product wraps modulo 2^64.
                value *= 0x100000001b3ull;
                bits >>= 8;
            }
        }
    }
};

// Pads to 16 digits, so equal hashes give equal strings and a failed comparison prints the new
// value in the same form as the tables below.
std::string hex (std::uint64_t v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%016" PRIx64, v);
    return text;
}

/** Program material: a decaying chord with a kick every 9000 samples, silence from three quarters
    on (the near-silence paths), different in each channel. */
std::vector<float> material (int n, int channel, double rate)
{
    std::vector<float> v ((size_t) n);
    // The two channels ask for their noise with different numbers, 90 and 91.
    const auto noise = noiseSignal (n, 90u + (unsigned) channel, 0.05f);
    for (int i = 0; i < n; ++i)
    {
        // With 48000 samples the exact zeros begin at 36000; the noise is left out there too.
        if (i >= n * 3 / 4)
        {
            v[(size_t) i] = 0.0f;
            continue;
        }
        const double t = i / rate;
        // The envelope restarts every 9000 samples but the 55 Hz sine runs on, so later kicks
        // start in mid-cycle. The decay is counted in samples, not seconds: at 96 kHz it takes
        // half the time it takes at 48 kHz.
        const double kick =
            std::exp (-(double) (i % 9000) / 800.0) * std::sin (2.0 * std::numbers::pi * 55.0 * t);
        // The first partial is 220 Hz in channel 0 and 330 Hz in channel 1; the second is common
        // to both.
        const double chord = 0.3 * std::sin (2.0 * std::numbers::pi * (220.0 + 110.0 * channel) * t) +
                             0.2 * std::sin (2.0 * std::numbers::pi * 277.2 * t);
        // The sum is rounded to float before the noise is added in float. Regrouping these terms
        // can alter the last bit and with it the hashes.
        v[(size_t) i] = (float) (0.6 * kick + chord) + noise[(size_t) i];
    }
    return v;
}

// One engine render: the stream is cut into blocks of `block` samples, the last one shorter if
// need be, and `settings` is asked once for each block, in order. With `positions` set,
// renderEngine supplies a running host position wherever the settings bring none.
struct EngineScenario
{
    const char* name;
    double rate;
    int block;
    int channels;
    int samples;
    bool positions;
    /** The settings of the block that starts at sample `start`. */
    std::function<DropoutSettings (int block, int start)> settings;
    std::uint64_t hash;
};

// Common base for the gap scenarios. Fields not set here keep their defaults, and each type gets
// its own seed, from 17 for type 0 to 22 for type 5.
DropoutSettings gapType (int type, bool stereo)
{
    DropoutSettings s;
    s.chance = 1.0f;
    s.length = 60.0f;
    s.damage = 0.6f;
    s.noise = 1.0f;
    s.type = type;
    s.stereo = stereo;
    s.seed = 17 + type;
    return s;
}

// Expects an engine already prepared with the scenario's rate, block size and channel count.
// Engine state carries over from block to block, so the blocks must run in order.
std::uint64_t renderEngine (DropoutEngine& e, const EngineScenario& c)
{
    const auto inL = material (c.samples, 0, c.rate);
    const auto inR = material (c.samples, 1, c.rate);
    juce::AudioBuffer<float> buffer (c.channels, c.block);
    Hash h;
    double ppq = 3.25;
    std::int64_t sample = 200000;
    for (int start = 0, index = 0; start < c.samples; start += c.block, ++index)
    {
        const int n = std::min (c.block, c.samples - start);
        // Shrinks the buffer for a short last block while reusing its memory: 48000 samples in
        // blocks of 512 end with one of 384. The old contents are not kept, so every channel is
        // filled again below.
        buffer.setSize (c.channels, n, false, false, true);
        buffer.copyFrom (0, 0, inL.data() + start, n);
        if (c.channels == 2)
            buffer.copyFrom (1, 0, inR.data() + start, n);

        auto s = c.settings (index, start);
        // A position given by the scenario itself takes precedence over the running one.
        if (c.positions && !s.hasPosition)
        {
            s.hasPosition = true;
            s.samplePosition = sample;
            s.ppqPosition = ppq;
        }
        sample += n;
        // Moves on by this block's own tempo, so tempo changes bend the position without making it
        // jump. At 141 BPM and 48 kHz, 511 samples add 511 * 2.35 / 48000, about 0.025 quarter
        // notes.
        ppq += n * s.bpm / 60.0 / c.rate;

        e.process (buffer, s);
        // Channels are hashed one after the other within each block, so the block size shapes the
        // hash even where the samples are equal. Hashes from different block sizes cannot be
        // compared.
        for (int ch = 0; ch < c.channels; ++ch)
            h.add (buffer.getReadPointer (ch), n);
    }
    return h.value;
}

// One port render, run once in float and once in double. The role goes into the seed key together
// with a fixed name.
struct PortScenario
{
    const char* effect;
    const char* role;
    double rate;
    std::vector<float> parameters;      // set from index 0 on
    std::vector<float> laterParameters; // set halfway, empty for none
    std::uint64_t floatHash, doubleHash;
};

/** Input for a port: material, then exact ones, then silence and values below the fill threshold. */
template <typename Sample>
std::vector<Sample> portInput (int n, int channel, double rate)
{
    const auto m = material (n, channel, rate);
    std::vector<Sample> v ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Only the first half of the material is used, so its silent last quarter is never
        // reached. For 12000 samples, the ones fill 6000 to 7499, and from 7500 on every index
        // divisible by 7 holds 1.0e-30 among zeros.
        if (i < n / 2)
            v[(size_t) i] = (Sample) m[(size_t) i];
        else if (i < n * 5 / 8)
            v[(size_t) i] = (Sample) 1.0;
        else
            v[(size_t) i] = i % 7 == 0 ? (Sample) 1.0e-30 : (Sample) 0.0;
    }
    return v;
}

// Creates a fresh effect on each call, so the float and double renders share no state.
template <typename Sample>
std::uint64_t renderPort (const PortScenario& c)
{
    constexpr int total = 12000;
    // Block sizes, used in turn. They fix where parameters change and how samples enter the hash,
    // so editing this list or the total invalidates every port hash.
    constexpr int blocks[] = {1, 32, 511, 4096, 7};

    auto fx = brevmoor::airwindows::create (c.effect, {"HalvaneDropout", c.role});
    // An effect that cannot be created yields 0, which matches no hash in the table, so the test
    // fails without dereferencing null.
    if (fx == nullptr)
        return 0;
    fx->setSampleRate (c.rate);
    for (size_t i = 0; i < c.parameters.size(); ++i)
        fx->setParameter ((int) i, c.parameters[i]);

    auto inL = portInput<Sample> (total, 0, c.rate);
    auto inR = portInput<Sample> (total, 1, c.rate);
    std::vector<Sample> outL ((size_t) total), outR ((size_t) total);

    Hash h;
    bool changed = false;
    for (int start = 0, b = 0; start < total; ++b)
    {
        // Parameters change only between blocks. The block starting at 5191 spans 4096 samples, so
        // the first start at or past 6000 is 9287, and the later values apply from there.
        if (!changed && start >= total / 2)
        {
            for (size_t i = 0; i < c.laterParameters.size(); ++i)
                fx->setParameter ((int) i, c.laterParameters[i]);
            changed = true;
        }
        const int n = std::min (blocks[b % 5], total - start);
        // Separate buffers in even blocks, in place in odd ones, as the engine uses both.
        Sample* in[2] = {inL.data() + start, inR.data() + start};
        Sample* out[2] = {outL.data() + start, outR.data() + start};
        // Five sizes against two buffer modes: within the first ten blocks each size runs once
        // with separate buffers and once in place. Overwriting the input does no harm, as later
        // blocks read only further on.
        if (b % 2 == 1)
        {
            out[0] = in[0];
            out[1] = in[1];
        }
        fx->process (in, out, n);
        // Hashes through the output pointers, because after an in-place block the result lies in
        // the input arrays, not in outL and outR.
        h.add (out[0], n);
        h.add (out[1], n);
        start += n;
    }
    return h.value;
}

} // namespace

TEST (ExactOutput, EngineRendersMatchTheirHashes)
{
    // Wraps constant settings as a callback that ignores block and start; the copy is captured by
    // value.
    const auto fixed = [] (DropoutSettings s) { return [s] (int, int) { return s; }; };

    // clang-format off
    const EngineScenario scenarios[] = {
        {"defaults", 48000.0, 512, 2, 48000, false, fixed (DropoutSettings{}), 0x39b2f50a63d7dfaf},
        {"silence, stereo off", 48000.0, 512, 2, 36000, true, fixed (gapType (0, false)), 0x6ca542a1141da7d7},
        {"silence, stereo on", 48000.0, 512, 2, 36000, true, fixed (gapType (0, true)), 0xebbdec872cf00a9f},
        {"stutter, stereo off", 48000.0, 512, 2, 36000, true, fixed (gapType (1, false)), 0x7819e57086be590c},
        {"stutter, stereo on", 48000.0, 512, 2, 36000, true, fixed (gapType (1, true)), 0xd66beaf49e304424},
        {"crush", 48000.0, 512, 2, 36000, true, fixed (gapType (2, true)), 0x00528cb80c005eff},
        {"warble", 48000.0, 512, 2, 36000, true, fixed (gapType (3, false)), 0xfd570d28d6e9987c},
        {"static", 48000.0, 512, 2, 36000, true, fixed (gapType (4, true)), 0x40196621536dd6d5},
        {"tape", 48000.0, 512, 2, 36000, true, fixed (gapType (5, false)), 0x7512e07812182879},
        {"everything at zero", 48000.0, 512, 2, 6000, true, fixed (clean()), 0xb8a4f818ae747978},
        {"everything at full, length 20 ms", 44100.0, 32, 2, 12000, true,
         fixed ([] { auto s = heavy (1); s.length = 20.0f; s.inputDb = 12.0f; s.outputDb = -6.0f; return s; }()), 0x850cbacfbccbfb04},
        {"long stutter, mix half", 44100.0, 511, 2, 12000, false,
         fixed ([] { auto s = heavy (1); s.length = 1000.0f; s.mix = 0.5f; return s; }()), 0x4286601661b24592},
        {"grid eighths, moving host position", 48000.0, 511, 2, 24000, true,
         fixed ([] { auto s = gapType (2, true); s.grid = 1; s.bpm = 141.0; return s; }()), 0x23ee3b5ecb5a628d},
        {"grid sixteenths, tempo changes every block", 44100.0, 511, 2, 24000, true,
         [] (int block, int) { auto s = gapType (4, false); s.grid = 2; s.bpm = 90.0 + 7.0 * (block % 9); return s; }, 0xf37a9b5cfe38fde1},
        {"held trigger", 48000.0, 4096, 2, 24000, true,
         [] (int block, int) { auto s = gapType (0, true); s.chance = 0.0f; s.trigger = block % 3 != 2; return s; }, 0x96ba5629f4d3bb59},
        {"automation every block", 48000.0, 32, 2, 12000, true,
         [] (int block, int)
         {
             // The short cycles of 2, 21, 13, 5, 7, 3 and 4 blocks repeat together only after 5460
             // blocks, so no two of the 375 blocks here have the same settings.
             DropoutSettings s;
             s.chance = 0.5f + 0.5f * (float) (block % 2);
             s.damage = (float) (block % 21) / 20.0f;
             s.noise = (float) (block % 13) / 12.0f;
             s.mix = 1.0f - (float) (block % 5) * 0.2f;
             // Each type lasts 40 blocks: all six pass in 240 blocks, then types 0 to 3 come round
             // again.
             s.type = (block / 40) % 6;
             s.length = 20.0f + (float) (block % 7) * 30.0f;
             s.inputDb = (float) (block % 3) * 6.0f - 6.0f;
             s.outputDb = (float) (block % 4) * -3.0f;
             s.stereo = (block / 60) % 2 == 1;
             // True for blocks 180 to 269 only, so the render covers both entering and leaving
             // bypass.
             s.bypass = (block / 90) % 3 == 2;
             return s;
         }, 0x45adaa85b891a119},
        {"96 kHz, blocks of 4096", 96000.0, 4096, 2, 24000, true, fixed (gapType (1, true)), 0x7ecde1e995549714},
        {"blocks of 1", 44100.0, 1, 2, 3000, true, fixed (gapType (2, true)), 0x2ad99c383d7ae41c},
        {"mono", 44100.0, 512, 1, 12000, true, fixed (gapType (3, false)), 0x0cd70a5d75707863},
        {"transport stops, starts and loops back", 48000.0, 480, 2, 24000, false,
         [] (int block, int start)
         {
             auto s = gapType (1, true);
             // The first three blocks of every ten report no position.
             s.hasPosition = block % 10 >= 3;
             // Wraps every 15 blocks of 480: the position climbs from 96000 to 102720, then jumps
             // back.
             s.samplePosition = 96000 + start % 7200;
             // 24000 samples per quarter note is 120 BPM at 48 kHz, so each loop begins at 4.0.
             s.ppqPosition = (double) s.samplePosition / 24000.0;
             return s;
         }, 0x3736c085bfdd78bf},
        {"bypass switching", 44100.0, 512, 2, 12000, false,
         [] (int block, int) { auto s = gapType (5, true); s.bypass = (block / 4) % 2 == 1; return s; }, 0xa2f4f7783461d163},
    };
    // clang-format on

    for (const auto& c : scenarios)
    {
        SCOPED_TRACE (c.name);
        // A new engine for each scenario keeps the hashes independent of the order of the table.
        DropoutEngine e;
        e.prepare (c.rate, c.block, c.channels);
        // EXPECT lets the remaining scenarios run after a mismatch, so one run reports every
        // changed hash.
        EXPECT_EQ (hex (renderEngine (e, c)), hex (c.hash));
    }
}

TEST (ExactOutput, PortRendersMatchTheirHashes)
{
    // clang-format off
    const PortScenario scenarios[] = {
        {"Pockey2", "net", 44100.0, {0.0f, 0.66f, 1.0f}, {}, 0xc468a3ed40e0b9cc, 0x7eba48cd5c2fc231},
        {"Pockey2", "line.grit", 48000.0, {0.27f, 0.55f, 1.0f}, {0.45f, 0.25f, 1.0f}, 0x6a61af774cc9b456, 0x04f97a4602130a1c},
        {"Pockey2", "net", 96000.0, {1.0f, 0.0f, 0.4f}, {0.1f, 1.0f, 0.7f}, 0x08422d6fc9a02f8b, 0x169f9fe602173188},
        {"DeRez3", "gap.crush", 48000.0, {0.4f, 0.27f, 1.0f}, {}, 0x37026cc75f8ddf66, 0xb8128b2cb8d30d1c},
        {"DeRez3", "noise.garble", 44100.0, {0.55f, 0.13f, 1.0f}, {1.0f, 1.0f, 0.5f}, 0x905208e1abeb6109, 0x17857f90fc075ea2},
        {"DeRez3", "net", 96000.0, {0.05f, 0.9f, 0.3f}, {0.7f, 0.0f, 0.0f}, 0x5e0f1023366dfa6a, 0x3e1e48e3f7eca26d},
        {"Flutter2", "gap.warble", 48000.0, {0.87f, 0.4f, 1.0f}, {}, 0x4aa7c8d697f6c63f, 0x955dee6e126c2084},
        {"Flutter2", "net", 44100.0, {1.0f, 1.0f, 0.6f}, {0.2f, 0.05f, 1.0f}, 0x04b438f6d200f33a, 0xf8eee460fdd90cdc},
        {"Flutter2", "net", 96000.0, {0.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, 0x1d2f02cb598b5cf4, 0x870aa517052e5dba},
        {"DarkNoise", "static.hiss", 48000.0, {0.12f, 0.55f, 1.0f, 1.0f}, {}, 0x4b45f0482321a0c1, 0xef4170a388e4fde8},
        {"DarkNoise", "noise.white", 44100.0, {0.0f, 0.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.8f, 0.5f}, 0xc544a040a6e09e75, 0x81a077e01754f81c},
        {"DarkNoise", "net", 96000.0, {1.0f, 1.0f, 0.5f, 0.9f}, {0.6f, 0.2f, 1.0f, 1.0f}, 0xe3f248ee9dbadfec, 0x115884b4b1ac3561},
        {"TapeDust", "static.dust", 48000.0, {1.0f, 1.0f}, {}, 0x28a7d6a15a839d35, 0xeb8715b0c5aada62},
        {"TapeDust", "net", 44100.0, {0.0f, 1.0f}, {0.5f, 0.6f}, 0x444c0d67055b0211, 0xe07da630a33d7bb5},
        {"TapeDust", "net", 96000.0, {0.3f, 0.2f}, {1.0f, 1.0f}, 0xda49baae353a7013, 0x10663af741b02e42},
        {"ElectroHat", "noise.digital", 48000.0, {0.0f, 0.5f, 1.0f, 1.0f, 1.0f}, {}, 0xf3b34fa3ba230009, 0xd27bb631edf9ecea},
        {"ElectroHat", "net", 44100.0, {0.5f, 0.97f, 0.3f, 0.1f, 1.0f}, {0.6f, 0.2f, 1.0f, 1.0f, 0.5f}, 0x91170228b4c70f0f, 0x70cbc7f986e102fa},
        {"ElectroHat", "net", 96000.0, {1.0f, 0.5f, 1.0f, 1.0f, 1.0f}, {0.8f, 0.5f, 0.5f, 0.7f, 0.3f}, 0x8136f6c6a88f50fb, 0xe041660ea09b84c4},
    };
    // clang-format on

    for (const auto& c : scenarios)
    {
        // Effect and role recur in the table, so the rate is needed to tell the rows apart.
        SCOPED_TRACE (testing::Message() << c.effect << " " << c.role << " at " << c.rate << " Hz");
        // The two paths need separate hashes: a float feeds four bytes per sample and a double
        // eight, so even equal values would hash differently.
        EXPECT_EQ (hex (renderPort<float> (c)), hex (c.floatHash)) << "float path";
        EXPECT_EQ (hex (renderPort<double> (c)), hex (c.doubleHash)) << "double path";
    }
}
