#include "host/HostTestSupport.h"
#include "tools/hlvd-host/TemporaryHome.h"
#include "tools/hlvd-host/VirtualDisplay.h"
#include "tools/hlvd-host/XDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>
#include <string_view>

// The plug-in's window reads and writes its settings file under ~, and its presets live there:
// every run gets a fresh HOME before JUCE or the plug-in look at it. It also gets an X server and
// a window manager of its own, as large as the harness's: the window tests click and type through
// the server, whose pointer and keyboard focus would be taken from them by tests running beside
// them on a shared display. The parameter tree starts timers, so the tests run inside a JUCE GUI
// initialiser.
int main (int argc, char** argv)
{
    // A second process of a test, in the first one's HOME and display.
    if (argc == 2 && std::string_view (argv[1]) == "--close-during-update-check")
        return hosttest::runCloseDuringUpdateCheck();

    const hlvdhost::TemporaryHome home;
    if (home.getPath().empty())
    {
        std::cerr << "host_tests: could not make a temporary HOME\n";
        return 1;
    }

    // Listing the tests (as CTest does at build time) opens no window.
    const auto listing =
        std::any_of (argv + 1, argv + argc,
                     [] (const char* arg) { return std::string_view (arg) == "--gtest_list_tests"; });
    juce::String error;
    std::unique_ptr<hlvdhost::VirtualDisplay> display;
    if (!listing && (display = hlvdhost::VirtualDisplay::start (2560, 1600, error)) == nullptr)
    {
        std::cerr << "host_tests: " << error << "\n";
        return 1;
    }

    hlvdhost::XDisplay::forgiveErrors();
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
