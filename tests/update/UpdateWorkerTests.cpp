// The checker's workers against a network that does not answer: a connect that is never answered
// and a reply that never comes, both from servers of the test's own on 127.0.0.1. Nothing the
// user does waits for them, and each ends on its own within its connection's time limit. Built
// with ThreadSanitizer these are also the race checks of the workers.
#include "CheckerFixture.h"

#include <dlfcn.h>

using namespace brevmoor::update;
using namespace updatetest;

namespace
{
// Short, so that a worker left to its limit ends within the test; the framework counts whole
// seconds.
constexpr int kTimeoutMs = 2000;
// What "returns at once" allows here: far above what it takes, far below any wait for the network.
constexpr double kAtOnceMs = 500.0;
// How long a stopped worker may take beyond its connection's time-out to end.
constexpr int kEndMarginMs = 3000;

LocalHttpServer::Route neverAnswers()
{
    LocalHttpServer::Route r;
    r.neverAnswer = true;
    return r;
}

template <typename Action>
double msTaken (Action&& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

class UpdateWorkers : public CheckerFixture
{
protected:
    /** A way for the list's request to get stuck: where it goes, and how to tell it got there. */
    struct Stuck
    {
        const char* name;
        std::string address;
        std::function<bool()> reached;
    };

    std::vector<Stuck> stuckKinds()
    {
        silent.route ("/updates/manifest.json", neverAnswers());
        return {
            {"a connect that is never answered", unanswered.url ("/updates/manifest.json"),
             []
             {
                 // Nothing to see from here: give the connect time to be under way, past the
                 // network library's start and its first short wait.
                 pumpFor (800);
                 return true;
             }},
            {"a reply that never comes", silent.url ("/updates/manifest.json"),
             [this] { return pumpUntil ([this] { return silent.stalled(); }, 5000); }},
        };
    }

    /** A check that is stuck on `stuck`, with the short time-out. */
    void startStuckCheck (const Stuck& stuck)
    {
        service (
            [&] (auto& s)
            {
                s.listAddress = stuck.address;
                s.timeoutMs = kTimeoutMs;
            });
        checker->checkNow();
        ASSERT_EQ (checker->getCard(), Card::checking);
        ASSERT_TRUE (stuck.reached());
        ASSERT_EQ (checker->getCard(), Card::checking) << checker->getProblemBody();
        ASSERT_GE (UpdateChecker::Job::running(), 1);
    }

    UnansweredPort unanswered;
    LocalHttpServer silent;
};

TEST_F (UpdateWorkers, CancelAndClosingNeverWaitForAStuckCheckWhoseWorkerEndsWithinItsLimit)
{
    ASSERT_NE (unanswered.port(), 0) << "the system answered every connect";
    ASSERT_NE (silent.port(), 0);

    const struct
    {
        const char* name;
        std::function<void()> stop;
    } stops[] = {
        {"Cancel", [this] { checker->dismiss(); }},
        {"closing the window", [this] { checker.reset(); }},
    };

    for (const auto& stuck : stuckKinds())
        for (const auto& stop : stops)
        {
            SCOPED_TRACE (juce::String (stop.name) + " during " + stuck.name);
            makeChecker ("1.0.0");
            ASSERT_NO_FATAL_FAILURE (startStuckCheck (stuck));

            EXPECT_LT (msTaken (stop.stop), kAtOnceMs);
            if (checker != nullptr)
            {
                EXPECT_EQ (checker->getCard(), Card::hidden);
            }

            // Left alone, it ends within its own limit, and nothing it did reaches the card.
            EXPECT_TRUE (workersEndWithin (kTimeoutMs + kEndMarginMs));
            if (checker != nullptr)
            {
                EXPECT_EQ (checker->getCard(), Card::hidden);
            }
        }
}

TEST_F (UpdateWorkers, ACheckAskedForAgainRunsAtOnceBesideTheStuckOne)
{
    ASSERT_NE (unanswered.port(), 0) << "the system answered every connect";
    publish (goodPayload());

    for (const auto& stuck : stuckKinds())
    {
        SCOPED_TRACE (stuck.name);
        makeChecker ("1.0.0");
        ASSERT_NO_FATAL_FAILURE (startStuckCheck (stuck));

        const auto taken = msTaken (
            [&]
            {
                checker->dismiss();
                service ([] (auto& s) { s.timeoutMs = kTimeoutMs; });
                checker->checkNow();
            });
        EXPECT_LT (taken, kAtOnceMs);
        ASSERT_TRUE (waitFor (Card::available)) << checker->getProblemBody();
        EXPECT_TRUE (workersEndWithin (kTimeoutMs + kEndMarginMs));
        EXPECT_EQ (checker->getCard(), Card::available);
    }
}

TEST_F (UpdateWorkers, ClosingTheWindowDuringADownloadWhoseReplyNeverComesReturnsAtOnce)
{
    reachAvailable (installerBytes());
    server.route (kInstallerPath, neverAnswers());
    service ([] (auto& s) { s.timeoutMs = kTimeoutMs; });
    checker->primaryClicked();
    ASSERT_TRUE (pumpUntil ([&] { return server.stalled(); }, 5000));
    ASSERT_EQ (productFolders().size(), 1);

    EXPECT_LT (msTaken ([&] { checker.reset(); }), kAtOnceMs);
    ASSERT_TRUE (workersEndWithin (kTimeoutMs + kEndMarginMs));
    EXPECT_TRUE (productFolders().isEmpty());
}

// A worker left behind goes on with its own folder only: the newer download's verified
// installer survives the old worker's end.
TEST_F (UpdateWorkers, ANewDownloadBesideAStoppedOneKeepsItsInstaller)
{
    const auto body = installerBytes (600000);
    publish (listFor (body));
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    server.route (kInstallerPath, neverAnswers());
    service ([] (auto& s) { s.timeoutMs = kTimeoutMs; });
    checker->primaryClicked();
    ASSERT_TRUE (pumpUntil ([&] { return server.stalled(); }, 5000));
    const auto stopped = productFolders();
    ASSERT_EQ (stopped.size(), 1);

    EXPECT_LT (msTaken ([&] { checker->dismiss(); }), kAtOnceMs);
    serveInstaller (body);
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    ASSERT_TRUE (workersEndWithin (kTimeoutMs + kEndMarginMs));

    const juce::File file (checker->getDownloadedFile());
    EXPECT_TRUE (contents (file) == body);
    EXPECT_FALSE (stopped[0].exists());
    EXPECT_EQ (productFolders(), juce::Array<juce::File> ({file.getParentDirectory()}));
}
// A worker may still run when the host unloads the plug-in, so a module that starts one pins
// itself: its code stays mapped after the host's last close.
TEST (ModulePin, AModuleThatPinnedItselfOutlivesItsLastClose)
{
    const char* probe = HLVD_PIN_PROBE;
    void* module = ::dlopen (probe, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << ::dlerror();
    ::dlclose (module);
    ASSERT_EQ (::dlopen (probe, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the probe cannot be unloaded at all";

    module = ::dlopen (probe, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << ::dlerror();
    const auto pin = reinterpret_cast<void (*)()> (::dlsym (module, "hlvdPinProbe"));
    ASSERT_NE (pin, nullptr);
    pin();
    pin(); // once is enough; a second call takes nothing more
    ::dlclose (module);
    EXPECT_NE (::dlopen (probe, RTLD_NOW | RTLD_NOLOAD), nullptr);
}
} // namespace
