// The built VST3's update check behind a proxy that never answers, as a host runs it: the window
// closes and the host unloads the plug-in at once, and the check's worker, left behind, later
// runs on without harm although the host has closed its module (the module pins itself; a gcc
// build's unique symbols alone already keep it mapped), and the plug-in loads and opens again
// from the module that stayed; libcurl, which a worker may still be inside, stays loaded to the
// process's very end. The host is a second process of this program (runCloseDuringUpdateCheck),
// which goes on living after the unload to show that.
#include "host/HostTestSupport.h"
#include "tools/hlvd-host/HostKit.h"
#include "update/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <unistd.h>

namespace
{
// The preset menu's key, in canvas units; "Check for updates…" is the menu's last item.
const juce::Point<float> menuKey{304.0f, 20.0f};

double msSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** The next line the child wrote, without its line end; empty when it ended first. */
std::string nextLine (juce::ChildProcess& child)
{
    // One byte at a time: a read waits until its whole buffer is filled.
    std::string line;
    for (char c = 0; child.readProcessOutput (&c, 1) == 1 && c != '\n';)
        line += c;
    return line;
}

/** Says, as the very last thing the process does, whether libcurl is still loaded. */
void sayWhetherLibcurlStaysAtExit()
{
    const bool loaded = ::dlopen ("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr;
    const char* const said = loaded ? "libcurl stays\n" : "libcurl went\n";
    // The standard streams may be gone by now.
    [[maybe_unused]] const auto written = ::write (STDOUT_FILENO, said, std::strlen (said));
}

/** The built plug-in with its window open; no window (and a line that says why) when either
    failed. */
std::pair<std::unique_ptr<juce::AudioPluginInstance>, std::unique_ptr<hlvdhost::EditorWindow>>
openBuiltPlugin()
{
    juce::String error;
    auto plugin =
        hlvdhost::loadPlugin (hosttest::bundlePath, hosttest::sampleRate, hosttest::blockSize, 2, error);
    auto window = plugin != nullptr ? hlvdhost::EditorWindow::open (*plugin, error) : nullptr;
    if (window == nullptr)
        std::cout << "failed: " << error << std::endl;
    return {std::move (plugin), std::move (window)};
}
} // namespace

namespace hosttest
{
int runCloseDuringUpdateCheck()
{
    // Registered before the plug-in opens libcurl, so it runs after the framework's own handle of
    // the library was closed.
    std::atexit (sayWhetherLibcurlStaysAtExit);
    double closeMs = 0.0, unloading = 0.0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto [plugin, window] = openBuiltPlugin();
        if (window == nullptr)
            return 1;
        for (const auto& action :
             {hlvdhost::clickAtCanvas (menuKey), hlvdhost::typeKey ("Up"), hlvdhost::typeKey ("Return")})
        {
            if (const auto done = action.perform (*window); done.failed())
            {
                std::cout << "failed: " << action.description << ": " << done.getErrorMessage() << std::endl;
                return 1;
            }
            hlvdhost::EditorWindow::dispatchFor (300);
        }
        // Time for the request to reach the proxy.
        hlvdhost::EditorWindow::dispatchFor (1000);

        const auto closing = juce::Time::getMillisecondCounterHiRes();
        window.reset();
        closeMs = msSince (closing);
        unloading = juce::Time::getMillisecondCounterHiRes();
        plugin.reset();
        // The framework's shutdown closes the plug-in's module, as a host unloads it.
    }
    std::cout << "closed " << closeMs << " unloaded " << msSince (unloading) << std::endl;

    // The parent now lets the held request go on, and the worker wakes.
    juce::Thread::sleep (2000);

    // A host that loads the plug-in again gets the module that stayed.
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto [plugin, window] = openBuiltPlugin();
        if (window == nullptr)
            return 1;
        hlvdhost::EditorWindow::dispatchFor (300);
    }
    std::cout << "survived" << std::endl;
    return 0;
}
} // namespace hosttest

TEST (HostedUpdates, ClosingAndUnloadingDuringACheckBehindASilentProxyReturnAtOnceAndNothingCrashesLater)
{
    updatetest::LocalHttpServer proxy;
    ASSERT_NE (proxy.port(), 0);
    updatetest::LocalHttpServer::Route silent;
    silent.neverAnswer = true;
    proxy.route (HLVD_TEST_UPDATE_HOST ":443", silent);

    // The network library takes its proxy from the environment.
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (
        {"/usr/bin/env", "-u", "no_proxy", "-u", "NO_PROXY", "https_proxy=" + juce::String (proxy.url ("")),
         juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
         "--close-during-update-check"},
        juce::ChildProcess::wantStdOut));

    const juce::String report (nextLine (host));
    ASSERT_TRUE (report.startsWith ("closed ")) << report;
    EXPECT_EQ (proxy.hits (HLVD_TEST_UPDATE_HOST ":443"), 1) << "the check never reached the proxy";
    EXPECT_TRUE (proxy.stalled()) << "the check was not held at the proxy";
    const auto closeMs = report.fromFirstOccurrenceOf ("closed ", false, false).getDoubleValue();
    const auto unloadMs = report.fromFirstOccurrenceOf ("unloaded ", false, false).getDoubleValue();
    EXPECT_LT (closeMs, 1000.0) << "closing the window waited for the network";
    EXPECT_LT (unloadMs, 2000.0) << "unloading waited for the network";

    proxy.release();
    EXPECT_EQ (nextLine (host), "survived") << "the worker left behind crashed the host";
    // A worker may still be inside the library while the process ends.
    EXPECT_EQ (nextLine (host), "libcurl stays");
    EXPECT_TRUE (host.waitForProcessToFinish (10000));
}
