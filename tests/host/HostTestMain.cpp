#include "tools/hlvd-host/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

// The plug-in's window reads and writes its settings file under ~, and its presets live there:
// every run gets a fresh HOME before JUCE or the plug-in look at it. The parameter tree starts
// timers, so the tests run inside a JUCE GUI initialiser.
int main (int argc, char** argv)
{
    const hlvdhost::TemporaryHome home;
    if (home.getPath().empty())
    {
        std::cerr << "host_tests: could not make a temporary HOME\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
