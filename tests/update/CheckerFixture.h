#pragma once

#include "LocalHttpServer.h"
#include "TestSigning.h"
#include "editor/KitTestSupport.h"
#include "kit/LookAndFeel.h"
#include "update/UpdateChecker.h"
#include "update/UpdateJob.h"
#include "update/UpdateOverlay.h"

#include <gtest/gtest.h>

namespace juce
{
// The framework's own step of its message loop (Linux); the plug-in is built without modal loops,
// so tests step the loop themselves.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace updatetest
{
/** Runs the message loop until `done` holds, at most `limitMs`; false if it never did. */
template <typename Predicate>
bool pumpUntil (Predicate done, int limitMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs whatever the message loop holds for a while. */
inline void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    pumpUntil ([end] { return juce::Time::getMillisecondCounter() > end; }, ms + 1000);
}

/** A window with the kit's look and feel, a checker on it pointed at a local server with a list
    signed by the test's own key, and a stand-in for the system's hand-off. */
class CheckerFixture : public ::testing::Test
{
protected:
    using Card = brevmoor::update::UpdateChecker::Card;

    static constexpr const char* kInstallerPath = "/downloads/HalvaneDropout-1.2.0.tar.gz";

    void SetUp() override
    {
        ASSERT_NE (server.port(), 0);
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (960, 600);
        makeChecker ("1.0.0");
    }

    void TearDown() override
    {
        checker.reset();
        // A worker that outlived its checker must not touch the next test's folders.
        EXPECT_TRUE (workersEndWithin (brevmoor::update::Connection::defaultTimeoutMs + 5000))
            << "a worker outlived its test";
        window.setLookAndFeel (nullptr);
        brevmoor::update::updatesFolder().deleteRecursively();
    }

    /** Runs the message loop until every job's thread has ended, at most `ms`. */
    static bool workersEndWithin (int ms)
    {
        return pumpUntil ([] { return brevmoor::update::UpdateChecker::Job::running() == 0; }, ms);
    }

    void makeChecker (const juce::String& version)
    {
        checker.reset();
        checker = checkerOn (window, version);
    }

    /** A checker on `parent`, as `checker` is made: pointed at the local server, with the
        stand-in for the system. */
    std::unique_ptr<brevmoor::update::UpdateChecker> checkerOn (juce::Component& parent,
                                                                const juce::String& version = "1.0.0")
    {
        auto made =
            std::make_unique<brevmoor::update::UpdateChecker> ("HalvaneDropout", version, parent, nullptr);
        service (*made, [] (auto&) {});
        made->useDesktop ({[this] (const juce::File& f)
                           {
                               launched.push_back (f);
                               launchedDigests.push_back (brevmoor::update::sha256Of (f));
                               return launchError;
                           },
                           [this] (const juce::String& url) { pages.push_back (url); }});
        return made;
    }

    /** Points the checker at the local server, then applies `change`. */
    void service (std::function<void (brevmoor::update::UpdateChecker::Service&)> change)
    {
        service (*checker, std::move (change));
    }

    void service (brevmoor::update::UpdateChecker& target,
                  std::function<void (brevmoor::update::UpdateChecker::Service&)> change)
    {
        brevmoor::update::UpdateChecker::Service s;
        s.listAddress = server.url ("/updates/manifest.json");
        s.publicKey = key.publicKey;
        s.allowHttpLocal = true;
        s.platformKey = "linux-x64";
        s.homePage = "https://www.brevmoor.com/";
        change (s);
        target.useService (s);
    }

    /** A list offering 1.2.0 with a Linux installer served at `kInstallerPath`. */
    Json listFor (const std::string& installerBody)
    {
        auto p = goodPayload();
        auto& entry = p["products"]["HalvaneDropout"]["platforms"]["linux-x64"];
        entry["url"] = server.url (kInstallerPath);
        entry["size"] = installerBody.size();
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (installerBody.data()),
                            installerBody.size());
        entry["sha256"] = juce::String::toHexString (digest, sizeof (digest), 0).toStdString();
        return p;
    }

    void publish (const Json& payload)
    {
        server.route ("/updates/manifest.json", {200, envelope (key, payload.dump()), {}});
    }

    void serveInstaller (const std::string& body, size_t stallAfter = std::string::npos)
    {
        LocalHttpServer::Route r{200, body, {}};
        r.stallAfter = stallAfter;
        server.route (kInstallerPath, r);
    }

    /** Publishes a list for `body`, serves it, and checks until the offer shows. */
    void reachAvailable (const std::string& body)
    {
        publish (listFor (body));
        serveInstaller (body);
        checker->checkNow();
        ASSERT_TRUE (waitFor (Card::available)) << checker->getProblemBody();
    }

    /** Starts a download that the server holds after `stallAfter` bytes, and waits for the hold
        without running the message loop, so what the worker posted so far is still queued. */
    void startStalledDownload (size_t stallAfter)
    {
        const auto body = installerBytes (600000);
        publish (listFor (body));
        checker->checkNow();
        ASSERT_TRUE (waitFor (Card::available));
        serveInstaller (body, stallAfter);
        checker->primaryClicked();
        for (int i = 0; i < 3000 && !server.stalled(); ++i)
            juce::Thread::sleep (10);
        ASSERT_TRUE (server.stalled());
    }

    bool waitFor (Card card) { return waitFor (*checker, card); }

    static bool waitFor (const brevmoor::update::UpdateChecker& c, Card card)
    {
        return pumpUntil ([&] { return c.getCard() == card; });
    }

    /** The download folders of this product in the updates folder. */
    static juce::Array<juce::File> productFolders()
    {
        return brevmoor::update::updatesFolder().findChildFiles (juce::File::findDirectories, false,
                                                                 "HalvaneDropout-*");
    }

    static std::string contents (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return {static_cast<const char*> (data.getData()), data.getSize()};
    }

    static std::string installerBytes (size_t n = 150000)
    {
        std::string s (n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = (char) (i * 31 + 7);
        return s;
    }

    LocalHttpServer server;
    TestKey key;
    kittest::EmbeddedFonts fonts;
    tessel::LookAndFeel lookAndFeel{fonts.fonts};
    juce::Component window;
    std::unique_ptr<brevmoor::update::UpdateChecker> checker;
    std::vector<juce::File> launched;
    std::vector<juce::String> launchedDigests;
    std::vector<juce::String> pages;
    juce::String launchError;
};
} // namespace updatetest
