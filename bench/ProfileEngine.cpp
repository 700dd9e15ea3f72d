// The engine for tools/profile-engine.sh, in a shared object built as the plug-in's DSP is, so that
// callgrind counts what a host pays. Only the two profiled functions are collected.

#include "engine/DropoutEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
constexpr double profileRate = 48000.0;
constexpr int profileBlock = 512;

/** "defaults", "bypass", or "worst<type>": every dial at its most costly, with that gap type. */
bool settingsFor (const char* name, DropoutSettings& s)
{
    s = DropoutSettings{};
    if (std::strcmp (name, "defaults") == 0)
        return true;
    if (std::strcmp (name, "bypass") == 0)
    {
        s.bypass = true;
        return true;
    }
    if (std::strncmp (name, "worst", 5) == 0 && name[5] >= '0' && name[5] <= '5' && name[6] == 0)
    {
        s.chance = 1.0f;
        s.length = 20.0f;
        s.damage = 1.0f;
        s.noise = 1.0f;
        s.stereo = true;
        s.type = name[5] - '0';
        return true;
    }
    return false;
}

__attribute__ ((noinline)) void profiledRender (DropoutEngine& engine, const DropoutSettings& settings,
                                                const juce::AudioBuffer<float>& source,
                                                juce::AudioBuffer<float>& buffer, int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        buffer.makeCopyOf (source, true);
        engine.process (buffer, settings);
    }
}

__attribute__ ((noinline)) void profiledPrepare (DropoutEngine& engine, double rate)
{
    engine.prepare (rate, profileBlock, 2);
}

/** Prepares at a rate the process has prepared at before, as a host's next instances do. */
__attribute__ ((noinline)) void profiledRepeatPrepare (DropoutEngine& engine, double rate, int times)
{
    for (int i = 0; i < times; ++i)
        engine.prepare (rate, profileBlock, 2);
}
} // namespace

/** render <setting> <seconds> | prepare <rate> (a first engine, then a second one at that rate).
    Returns a process exit code. */
extern "C" __attribute__ ((visibility ("default"))) int hlvdProfileMain (int argc, char** argv)
{
    DropoutEngine engine;
    if (argc == 3 && std::strcmp (argv[1], "prepare") == 0)
    {
        profiledPrepare (engine, std::atof (argv[2]));
        DropoutEngine next;
        profiledRepeatPrepare (next, std::atof (argv[2]), 1);
        return 0;
    }

    DropoutSettings settings;
    if (argc != 4 || std::strcmp (argv[1], "render") != 0 || !settingsFor (argv[2], settings))
    {
        std::fprintf (stderr, "usage: hlvd_profile render defaults|worst0..worst5|bypass SECONDS\n"
                              "       hlvd_profile prepare RATE\n");
        return 2;
    }

    engine.prepare (profileRate, profileBlock, 2);
    juce::AudioBuffer<float> source (2, profileBlock), buffer (2, profileBlock);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < profileBlock; ++i)
            source.setSample (ch, i, dist (rng));

    // A quarter second first, so that the smoothers and the noise sources have settled.
    const int blocks = (int) (std::atof (argv[3]) * profileRate / profileBlock);
    for (int b = 0; b < (int) (0.25 * profileRate / profileBlock); ++b)
    {
        buffer.makeCopyOf (source, true);
        engine.process (buffer, settings);
    }
    profiledRender (engine, settings, source, buffer, blocks);
    std::printf ("samples %d\n", blocks * profileBlock);
    return 0;
}
