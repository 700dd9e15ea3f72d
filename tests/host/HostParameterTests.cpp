// What a host hands the built VST3 as normalised values, and what it gets back: a value that is no
// number, and values that must survive a save and a reload bit for bit.
#include "host/HostTestSupport.h"
#include "support/Watchdog.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
using hosttest::blockSize;
constexpr double rate = hosttest::sampleRate;
constexpr int settleTimeoutMs = 5000;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// On the message thread JUCE's hosting hands a value straight to the plug-in's
// IEditController::setParamNormalized; the next processed block carries it as a parameter change.
void setAll (juce::AudioPluginInstance& plugin, float value)
{
    for (auto* p : hlvdhost::ownParameters (plugin))
        p->setValue (value);
}

// Normalised values that no float step of a plain value lands on by itself: the one a user saw
// drift, thirds, values beside 0.5 and 1, small ones, and values between the steps of the choice,
// switch and whole-number parameters.
const float awkward[] = {0.437100023f,
                         1.0f / 3.0f,
                         2.0f / 3.0f,
                         0.1f,
                         0.7f,
                         0.3f,
                         0.05f,
                         0.123456789f,
                         0.87654321f,
                         std::nextafter (1.0f, 0.0f),
                         std::nextafter (0.5f, 1.0f),
                         std::nextafter (0.5f, 0.0f),
                         0.0f,
                         1.0f,
                         1.0e-3f,
                         1.0e-6f,
                         2.5e-7f,
                         0.41140246f,
                         0.999f,
                         0.0001234f};

juce::String exactText (float v)
{
    return juce::String (v, 9) + " (bits " +
           juce::String::toHexString ((int) std::bit_cast<juce::uint32> (v)) + ")";
}
} // namespace

TEST (HostedParameters, KeepTheirValueWhenTheHostSendsNoNumberBeforeOrWhileTheWindowIsOpen)
{
    // On the old code the window's message loop spun for ever here.
    const hlvdtest::Watchdog watchdog ("the non-finite parameter test", std::chrono::seconds (120));

    auto plugin = hosttest::loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto params = hlvdhost::ownParameters (*plugin);
    ASSERT_EQ (params.size(), 13);

    setAll (*plugin, 0.3f);
    const auto before = stateOf (*plugin);

    // A NaN before the window opens, then the window.
    setAll (*plugin, notANumber);
    hlvdhost::EditorWindow::dispatchFor (100);
    EXPECT_EQ (stateOf (*plugin), before) << "a NaN became a value with the window closed";

    juce::String error;
    auto window = hlvdhost::EditorWindow::open (*plugin, error);
    ASSERT_NE (window, nullptr) << error;
    EXPECT_TRUE (window->waitForPluginToFit (settleTimeoutMs));
    EXPECT_EQ (stateOf (*plugin), before);

    // With the window open, through the host's parameter path (the transport stands).
    setAll (*plugin, 0.6f);
    hlvdhost::EditorWindow::dispatchFor (200);
    const auto moved = stateOf (*plugin);
    ASSERT_NE (moved, before) << "the finite values did not reach the plug-in";
    for (auto* p : params)
    {
        SCOPED_TRACE (p->getName (64));
        p->setValue (notANumber);
        hlvdhost::EditorWindow::dispatchFor (100);
        EXPECT_EQ (stateOf (*plugin), moved);
    }

    // While the transport plays the plug-in takes values from the parameter changes of each
    // processed block, on the audio thread; there an infinity is not clamped on the way either.
    hlvdhost::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = blockSize;
    options.playing = true;
    hlvdhost::LiveAudio audio (*plugin, hlvdhost::makeDemoSignal (rate, 2, 120.0, 4.0), options);
    ASSERT_TRUE (audio.start (error)) << error;
    for (const float bad : {notANumber, infinity, -infinity})
    {
        SCOPED_TRACE (juce::String (bad));
        const auto played = audio.getBlocksPlayed();
        setAll (*plugin, bad);
        EXPECT_TRUE (hlvdhost::EditorWindow::dispatchUntil (
            [&] { return audio.getBlocksPlayed() > played + 8; }, settleTimeoutMs));
        EXPECT_EQ (stateOf (*plugin), moved);
    }

    // The window still follows the host, and the audio went on and stayed finite.
    window->setWindowSize (1200, 750);
    EXPECT_TRUE (window->waitForPluginToFit (settleTimeoutMs));
    const auto played = audio.getBlocksPlayed();
    EXPECT_TRUE (hlvdhost::EditorWindow::dispatchUntil ([&] { return audio.getBlocksPlayed() > played + 4; },
                                                        settleTimeoutMs));
    audio.stop();
    window.reset();
    EXPECT_GT (audio.getOutputPeak(), 0.0f);
    EXPECT_TRUE (std::isfinite (audio.getOutputPeak()));
    EXPECT_EQ (stateOf (*plugin), moved);
}

TEST (HostedParameters, ComeBackBitForBitAfterASaveAndAReload)
{
    auto plugin = hosttest::loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto params = hlvdhost::ownParameters (*plugin);
    ASSERT_EQ (params.size(), 13);

    // Every parameter meets every value, in another company each round.
    constexpr int count = (int) std::size (awkward);
    for (int round = 0; round < count; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        for (int i = 0; i < params.size(); ++i)
            params[i]->setValue (awkward[(i * 7 + round) % count]);

        const auto trip = hlvdhost::roundTripState (*plugin, hosttest::bundlePath, rate, blockSize, 2);
        ASSERT_TRUE (trip.ok) << trip.message;
        EXPECT_EQ (trip.parametersCompared, 13);
        for (const auto& m : trip.mismatches)
            ADD_FAILURE() << m.name << ": the host had " << exactText (m.before) << ", got back "
                          << exactText (m.after);
        EXPECT_TRUE (trip.bytesMatch) << "the reloaded instance saves another state";
    }
}
