// The factory programs and the state as a host sees them through the built VST3.
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

namespace
{
const juce::String bundle{HLVD_TEST_VST3_BUNDLE};
constexpr double rate = 48000.0;
constexpr int block = 512;

std::unique_ptr<juce::AudioPluginInstance> loadHosted()
{
    juce::String error;
    auto plugin = hlvdhost::loadPlugin (bundle, rate, block, 2, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

juce::String hostText (juce::AudioPluginInstance& plugin, const char* name)
{
    auto* p = hlvdhost::findParameter (plugin, name);
    EXPECT_NE (p, nullptr) << name;
    return p != nullptr ? p->getCurrentValueAsText() : juce::String();
}

bool selectProgram (juce::AudioPluginInstance& plugin, int program)
{
    hlvdhost::PluginSettings settings;
    settings.program = program;
    return hlvdhost::applySettings (plugin, settings).ok;
}
} // namespace

TEST (HostedPrograms, TheHostListsTheTwentyFactoryPresetsByName)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto report = hlvdhost::describe (*plugin);

    const juce::StringArray expected{
        "Init",
        "Signal / Breaking Up",
        "Signal / Packet Loss",
        "Signal / Failing Phone Line",
        "Signal / Clean Cuts",
        "Radio / Broken Radio",
        "Radio / Distant Transmission",
        "Skip / CD Skip",
        "Skip / Frozen Packet",
        "Skip / Skipping Scrape",
        "Tape / Tape Stall",
        "Tape / Worn Cassette",
        "Grid / Eighth Note Cuts",
        "Grid / Sixteenth Skips",
        "Subtle / Occasional Glitch",
        "Subtle / Wide Dropouts",
        "Subtle / Half Blend",
        "Signal / TV Signal Loss",
        "Tape / Tape Dropout",
        "Radio / Squelch Tail",
    };
    EXPECT_EQ (report.programs, expected);
    EXPECT_EQ (report.currentProgram, 0);
}

TEST (HostedPrograms, SelectingAProgramMovesTheParametersTheHostShows)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = hlvdhost::findParameter (*plugin, "bypass");
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    ASSERT_TRUE (selectProgram (*plugin, 5)); // Radio / Broken Radio
    EXPECT_EQ (plugin->getCurrentProgram(), 5);
    EXPECT_EQ (hostText (*plugin, "chance"), "80 %");
    EXPECT_EQ (hostText (*plugin, "length"), "40 ms");
    EXPECT_EQ (hostText (*plugin, "damage"), "70 %");
    EXPECT_EQ (hostText (*plugin, "type"), "Crush");
    EXPECT_EQ (hostText (*plugin, "noise"), "70 %");
    EXPECT_EQ (hostText (*plugin, "output"), "+0.1 dB");

    ASSERT_TRUE (selectProgram (*plugin, 0));
    EXPECT_EQ (hostText (*plugin, "chance"), "35 %");
    EXPECT_EQ (hostText (*plugin, "length"), "100 ms");
    EXPECT_EQ (hostText (*plugin, "type"), "Silence");
    EXPECT_EQ (hostText (*plugin, "output"), "0.0 dB");
    EXPECT_EQ (bypass->getValue(), 1.0f) << "programs never touch bypass";
}

TEST (HostedPrograms, TheStateCarriesTheProgramAndTheEditsMadeAfterIt)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (selectProgram (*plugin, 12)); // Grid / Eighth Note Cuts
    hlvdhost::PluginSettings edits;
    edits.parameters = {{"seed", "777", std::nullopt}, {"damage", "55", std::nullopt}};
    ASSERT_TRUE (hlvdhost::applySettings (*plugin, edits).ok);

    const auto trip = hlvdhost::roundTripState (*plugin, bundle, rate, block, 2);
    ASSERT_TRUE (trip.ok) << trip.message;
    EXPECT_TRUE (trip.valuesMatch);
    EXPECT_TRUE (trip.bytesMatch);

    auto fresh = loadHosted();
    ASSERT_NE (fresh, nullptr);
    hlvdhost::PluginSettings restore;
    restore.state = trip.first;
    ASSERT_TRUE (hlvdhost::applySettings (*fresh, restore).ok);
    EXPECT_EQ (fresh->getCurrentProgram(), 12);
    EXPECT_EQ (hostText (*fresh, "grid"), "1/8");
    EXPECT_EQ (hostText (*fresh, "seed"), "777");
    EXPECT_EQ (hostText (*fresh, "damage"), "55 %");
}
