#pragma once

#include "tools/hlvd-host/PluginLoader.h"

#include <gtest/gtest.h>

namespace hosttest
{
/** The VST3 bundle this build made. */
inline const juce::String bundlePath{HLVD_TEST_VST3_BUNDLE};

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

/** The built VST3 loaded as a host loads it, stereo at `sampleRate` in blocks of `blockSize`; a
    failure to load fails the test with the loader's reason and gives null. */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
{
    juce::String error;
    auto plugin = hlvdhost::loadPlugin (bundlePath, sampleRate, blockSize, 2, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

/** The host of HostedUpdates as a program of its own (this program's --close-during-update-check):
    opens the built VST3's window, starts an update check, closes the window and unloads the
    plug-in, and reports the times and, later, that it still runs and can load the plug-in and
    open its window again. */
int runCloseDuringUpdateCheck();
} // namespace hosttest
