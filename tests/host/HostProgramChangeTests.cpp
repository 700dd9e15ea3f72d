// A host selects factory programs through the wrapper's program parameter and reads the other
// parameters back through its own side, as it shows and automates them.
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const juce::String bundle{HLVD_TEST_VST3_BUNDLE};
constexpr double rate = 48000.0;
constexpr int block = 512;

using Values = std::vector<std::pair<juce::String, juce::String>>;

// Every parameter a program sets, at its default, in the plug-in's own text form.
const Values programDefaults{{"chance", "35"},    {"length", "100"}, {"damage", "40"},  {"mix", "100"},
                             {"type", "Silence"}, {"grid", "Off"},   {"stereo", "Off"}, {"input", "0"},
                             {"output", "0"},     {"noise", "50"}};

// The factory table: index = program, the values it lists (the rest take their defaults).
// clang-format off
const Values factoryPrograms[20] = {
    {},
    {{"chance", "70"}, {"length", "100"}, {"damage", "50"}, {"output", "0.8"}},
    {{"chance", "50"}, {"length", "100"}, {"damage", "60"}, {"output", "0.6"}},
    {{"chance", "45"}, {"length", "100"}, {"damage", "100"}, {"output", "0.6"}},
    {{"chance", "35"}, {"length", "100"}, {"damage", "0"}, {"noise", "0"}, {"output", "0.5"}},
    {{"chance", "80"}, {"length", "40"}, {"damage", "70"}, {"type", "Crush"}, {"noise", "70"}, {"output", "0.1"}},
    {{"chance", "40"}, {"length", "150"}, {"damage", "85"}, {"type", "Crush"}, {"noise", "70"}, {"output", "0.2"}},
    {{"chance", "30"}, {"length", "200"}, {"damage", "0"}, {"type", "Stutter"}},
    {{"chance", "25"}, {"length", "400"}, {"damage", "30"}, {"type", "Stutter"}},
    {{"chance", "60"}, {"length", "150"}, {"damage", "20"}, {"type", "Stutter"}, {"grid", "1/16"}, {"output", "0.4"}},
    {{"chance", "25"}, {"length", "300"}, {"damage", "20"}, {"type", "Warble"}},
    {{"chance", "40"}, {"length", "150"}, {"damage", "35"}, {"type", "Warble"}, {"stereo", "On"}},
    {{"chance", "35"}, {"length", "120"}, {"damage", "20"}, {"grid", "1/8"}, {"output", "0.5"}},
    {{"chance", "30"}, {"length", "60"}, {"damage", "20"}, {"type", "Stutter"}, {"grid", "1/16"}, {"output", "0.2"}},
    {{"chance", "10"}, {"length", "60"}, {"damage", "20"}, {"noise", "35"}, {"output", "0.1"}},
    {{"chance", "25"}, {"length", "80"}, {"damage", "25"}, {"stereo", "On"}, {"noise", "35"}, {"output", "0.3"}},
    {{"mix", "50"}, {"output", "0.8"}},
    {{"chance", "30"}, {"length", "300"}, {"damage", "30"}, {"type", "Static"}, {"output", "0.7"}},
    {{"chance", "35"}, {"length", "150"}, {"damage", "15"}, {"type", "Tape"}, {"output", "0.6"}},
    {{"chance", "25"}, {"length", "250"}, {"damage", "70"}, {"noise", "80"}, {"output", "0.5"}},
};
// clang-format on

// Set before any program and never touched by one.
const Values untouched{{"bypass", "On"}, {"trigger", "Off"}, {"seed", "777"}};

/** All 13 values a host should show after `program`, then `edits` on top. */
Values expectedAfter (int program, const Values& edits = {})
{
    Values all = programDefaults;
    for (const auto& listed : factoryPrograms[program])
        for (auto& v : all)
            if (v.first == listed.first)
                v.second = listed.second;
    all.insert (all.end(), untouched.begin(), untouched.end());
    for (const auto& edit : edits)
        for (auto& v : all)
            if (v.first == edit.first)
                v.second = edit.second;
    return all;
}

/** What the host shows that differs from `expected` (compared as normalised values, the expected
    text parsed by the plug-in itself); empty when everything matches. Message thread. */
juce::String hostMismatches (juce::AudioPluginInstance& plugin, const Values& expected)
{
    juce::String mismatches;
    for (const auto& [name, text] : expected)
    {
        auto* p = hlvdhost::findParameter (plugin, name);
        if (p == nullptr)
            return "no parameter " + name;
        const float want = p->getValueForText (text);
        if (std::abs (p->getValue() - want) > 1.0e-6f)
            mismatches << name << " shows " << p->getCurrentValueAsText() << " instead of "
                       << p->getText (want, 64) << "; ";
    }
    return mismatches;
}

/** A loaded, prepared instance and the calls a host makes on it. */
struct HostSession
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorParameter* program = nullptr;
    hlvdhost::HostPlayHead playHead{rate, 120.0, true, 0.0};
    juce::AudioBuffer<float> buffer{2, block};
    juce::MidiBuffer midi;

    HostSession()
    {
        juce::String error;
        plugin = hlvdhost::loadPlugin (bundle, rate, block, 2, error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return;

        for (auto* p : plugin->getParameters())
            if (p->getName (64) == "Program")
                program = p;
        EXPECT_NE (program, nullptr);

        plugin->prepareToPlay (rate, block);
        for (const auto& [name, text] : untouched)
            edit (name, text);
    }

    ~HostSession()
    {
        if (plugin != nullptr)
        {
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }
    }

    bool ready() const { return plugin != nullptr && program != nullptr; }

    /** Moves the host's program parameter, as a host's program list or automation does. */
    void select (int index)
    {
        program->setValueNotifyingHost ((float) index / (float) (plugin->getNumPrograms() - 1));
    }

    void selectOnHostThread (int index)
    {
        std::thread worker ([this, index] { select (index); });
        worker.join();
    }

    void edit (const juce::String& name, const juce::String& text)
    {
        auto* p = hlvdhost::findParameter (*plugin, name);
        p->setValueNotifyingHost (p->getValueForText (text));
    }

    void startPlaying() { plugin->setPlayHead (&playHead); }

    void process (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            playHead.advance (block);
        }
    }

    /** Lets the host's event loop run until it shows `expected`, at most `milliseconds`; returns
        what still differs. */
    juce::String waitUntilShown (const Values& expected, int milliseconds = 3000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        auto mismatches = hostMismatches (*plugin, expected);
        while (mismatches.isNotEmpty() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            mismatches = hostMismatches (*plugin, expected);
        }
        return mismatches;
    }
};
} // namespace

TEST (HostedProgramChange, TheHostShowsTheProgramsValuesWhateverTheOrderOfCalls)
{
    struct Order
    {
        const char* name;
        std::function<void (HostSession&)> calls;
        int program;
        Values edits;
    };
    const Order orders[] = {
        {"select, then read", [] (HostSession& h) { h.select (5); }, 5, {}},
        {"process, select, read",
         [] (HostSession& h)
         {
             h.process (8);
             h.select (9);
         },
         9,
         {}},
        {"select, process, read",
         [] (HostSession& h)
         {
             h.select (13);
             h.process (8);
         },
         13,
         {}},
        {"select on a host thread, read", [] (HostSession& h) { h.selectOnHostThread (11); }, 11, {}},
        {"two selections in a row, read",
         [] (HostSession& h)
         {
             h.select (5);
             h.select (16);
         },
         16,
         {}},
        {"select while the transport plays, process, read",
         [] (HostSession& h)
         {
             h.startPlaying();
             h.process (8);
             h.select (17);
             h.process (8);
         },
         17,
         {}},
        {"select, process, edit once the plug-in has reported, process, read",
         [] (HostSession& h)
         {
             // The user edits once a block has gone by and the host's loop has run. JUCE 7.0.5's
             // wrapper also queues the values a program set from a host thread as output changes
             // of the next block, which would undo an edit made before that block.
             hlvdhost::StateChangeWatch watch (*h.plugin);
             h.select (6);
             h.process (1);
             EXPECT_TRUE (watch.waitForReport (2000));
             h.edit ("chance", "90");
             h.process (4);
         },
         6,
         {{"chance", "90"}}},
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.name);
        HostSession host;
        ASSERT_TRUE (host.ready());
        const auto expected = expectedAfter (order.program, order.edits);

        order.calls (host);
        EXPECT_EQ (host.waitUntilShown (expected), "");
        EXPECT_EQ (host.plugin->getCurrentProgram(), order.program);

        // Nothing the plug-in or the host sends back later undoes it.
        host.process (4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (hostMismatches (*host.plugin, expected), "");

        // And the plug-in itself holds what the host shows: a fresh instance restored from its
        // state (which reads every value back from the plug-in) shows the same.
        const auto trip = hlvdhost::roundTripState (*host.plugin, bundle, rate, block, 2);
        ASSERT_TRUE (trip.ok) << trip.message;
        EXPECT_TRUE (trip.valuesMatch);
    }
}

TEST (HostedProgramChange, EveryFactoryProgramReachesTheHostValueByValue)
{
    HostSession host;
    ASSERT_TRUE (host.ready());

    // Each program once, each after a different one, so a value a program fails to reset shows.
    const int order[] = {7, 0, 19, 3, 16, 5, 12, 1, 18, 9, 14, 2, 11, 6, 17, 4, 13, 8, 15, 10};
    for (const int program : order)
    {
        SCOPED_TRACE (host.plugin->getProgramName (program));
        hlvdhost::PluginSettings settings;
        settings.program = program;
        ASSERT_TRUE (hlvdhost::applySettings (*host.plugin, settings).ok);

        // The harness has waited for the plug-in's report; from then on nothing is stale.
        EXPECT_EQ (host.plugin->getCurrentProgram(), program);
        EXPECT_EQ (hostMismatches (*host.plugin, expectedAfter (program)), "");
    }

    const auto trip = hlvdhost::roundTripState (*host.plugin, bundle, rate, block, 2);
    ASSERT_TRUE (trip.ok) << trip.message;
    EXPECT_TRUE (trip.valuesMatch);
}
