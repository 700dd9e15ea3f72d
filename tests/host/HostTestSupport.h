#pragma once

#include "tools/hlvd-host/PluginLoader.h"

#include <gtest/gtest.h>

namespace hosttest
{
/** The VST3 bundle this build made. */
inline const juce::String bundlePath{HLVD_TEST_VST3_BUNDLE};

/** The command line of hlvd-host with `args` and without a DISPLAY, as on a machine that has none
    (`screenshot` then starts a display of its own). */
inline juce::StringArray hostToolWithoutDisplay (const juce::StringArray& args)
{
    juce::StringArray command{"/usr/bin/env", "-u", "DISPLAY", HLVD_TEST_HOST_TOOL};
    command.addArray (args);
    return command;
}

/** The same on a display name no server can have, for commands that open no window: with DISPLAY
    unset JUCE reaches for :0, which another program's X server may hold and take away mid-run. */
inline juce::StringArray hostToolWindowless (const juce::StringArray& args)
{
    juce::StringArray command{"/usr/bin/env", "DISPLAY=:hlvd-headless", HLVD_TEST_HOST_TOOL};
    command.addArray (args);
    return command;
}

/** The share of `area`'s pixels in the kit's panel colour, the ground of the menus, the notices
    and the update cards. */
inline float panelShare (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Colour panel (0xff121214);
    int n = 0;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += bitmap.getPixelColour (x, y) == panel ? 1 : 0;
    return (float) n / (float) (area.getWidth() * area.getHeight());
}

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
