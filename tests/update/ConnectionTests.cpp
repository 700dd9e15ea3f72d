#include "FileSizeLimit.h"
#include "LocalHttpServer.h"
#include "update/Connection.h"

#include <gtest/gtest.h>

#include <thread>

using brevmoor::update::Connection;
using updatetest::LocalHttpServer;

namespace
{
std::string bytes (size_t n)
{
    std::string s (n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = (char) ('a' + i % 23);
    return s;
}

std::string contents (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return {static_cast<const char*> (data.getData()), data.getSize()};
}

/** A scratch folder of the test's own in the process's temporary folder. */
struct Scratch
{
    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }
    juce::File dir =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("conn", "");
};
} // namespace

TEST (Connection, FetchesAWholeReply)
{
    LocalHttpServer server;
    server.route ("/list", {200, "{\"a\":1}", {}});
    Connection c;
    const auto got = c.get (server.url ("/list"), 1048576);
    EXPECT_TRUE (got.succeeded()) << got.error;
    EXPECT_EQ (got.status, 200);
    EXPECT_EQ (got.body.toString(), "{\"a\":1}");
}

TEST (Connection, CancelBeforeTheRequestSendsNothing)
{
    LocalHttpServer server;
    server.route ("/list", {200, "x", {}});
    Connection c;
    c.cancel();
    const auto got = c.get (server.url ("/list"), 100);
    EXPECT_EQ (got.status, 0);
    EXPECT_EQ (got.error, "cancelled");
    Scratch scratch;
    EXPECT_EQ (c.download (server.url ("/list"), scratch.dir.getChildFile ("f"), 1, {}).error, "cancelled");
    EXPECT_EQ (server.hits ("/list"), 0);
    EXPECT_FALSE (scratch.dir.getChildFile ("f").exists());
}

TEST (Connection, NeverFollowsARedirect)
{
    LocalHttpServer server;
    server.route ("/list", {302, "", {"Location: " + server.url ("/elsewhere")}});
    server.route ("/elsewhere", {200, "{}", {}});
    Connection c;
    const auto got = c.get (server.url ("/list"), 100);
    EXPECT_EQ (got.status, 302);
    EXPECT_EQ (got.error, "the update server answered 302");
    EXPECT_EQ (server.hits ("/list"), 1);
    EXPECT_EQ (server.hits ("/elsewhere"), 0);
}

TEST (Connection, ReportsOtherStatusesAndNoServer)
{
    LocalHttpServer server;
    Connection c;
    const auto missing = c.get (server.url ("/nothing"), 100);
    EXPECT_EQ (missing.status, 404);
    EXPECT_EQ (missing.error, "the update server answered 404");

    int closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    Connection d;
    const auto none = d.get ("http://127.0.0.1:" + juce::String (closedPort) + "/list", 100);
    EXPECT_EQ (none.status, 0);
    EXPECT_EQ (none.error, "no answer from the update server (are you online?)");
}

// A list cut off part way must not reach the list's checks as if it were the whole document,
// whether the reply announced its length or came in chunks without one.
TEST (Connection, AReplyThatEndsOrStallsPartWayIsNoAnswer)
{
    LocalHttpServer server;
    const auto body = bytes (5000);
    for (const bool chunked : {false, true})
    {
        LocalHttpServer::Route whole{200, body, {}};
        whole.chunked = chunked;
        server.route ("/whole", whole);
        auto cut = whole;
        cut.closeAfter = 1200;
        server.route ("/cut", cut);
        // The stream gives a reply up once it has carried less than 100 bytes a second for the
        // whole time-out, a second here (a longer start would keep the average above the limit
        // longer).
        auto stalled = whole;
        stalled.stallAfter = 10;
        server.route ("/stalled", stalled);

        SCOPED_TRACE (chunked ? "in chunks" : "with its length");
        const auto whole5000 = Connection (1000).get (server.url ("/whole"), 1048576);
        EXPECT_TRUE (whole5000.succeeded()) << whole5000.error;
        EXPECT_TRUE (whole5000.body == juce::MemoryBlock (body.data(), body.size()));
        for (const char* path : {"/cut", "/stalled"})
        {
            SCOPED_TRACE (path);
            Connection c (1000);
            const auto got = c.get (server.url (path), 1048576);
            EXPECT_EQ (got.status, 200);
            EXPECT_EQ (got.error, "no answer from the update server (are you online?)");
        }
    }
}

TEST (Connection, RefusesAListBeyondItsLimit)
{
    LocalHttpServer server;
    server.route ("/exact", {200, bytes (1048576), {}});
    server.route ("/over", {200, bytes (1048577), {}});
    Connection a;
    const auto exact = a.get (server.url ("/exact"), 1048576);
    EXPECT_TRUE (exact.succeeded()) << exact.error;
    EXPECT_EQ (exact.body.getSize(), 1048576u);
    Connection b;
    EXPECT_EQ (b.get (server.url ("/over"), 1048576).error, "the reply was too large");
}

TEST (Connection, DownloadsExactlyTheExpectedBytes)
{
    LocalHttpServer server;
    const auto body = bytes (200000);
    server.route ("/ok", {200, body, {}});
    server.route ("/long", {200, bytes (100001), {}});
    server.route ("/short", {200, bytes (1000), {}});
    Scratch scratch;

    {
        const auto file = scratch.dir.getChildFile ("ok");
        file.replaceWithText ("an older file in the way");
        std::vector<int64_t> seen;
        Connection c;
        const auto got = c.download (server.url ("/ok"), file, (int64_t) body.size(),
                                     [&] (int64_t n)
                                     {
                                         seen.push_back (n);
                                         return true;
                                     });
        EXPECT_TRUE (got.succeeded()) << got.error;
        EXPECT_TRUE (got.body.isEmpty());
        EXPECT_TRUE (contents (file) == body);
        ASSERT_FALSE (seen.empty());
        EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
        EXPECT_EQ (seen.back(), (int64_t) body.size());
    }
    {
        const auto file = scratch.dir.getChildFile ("long");
        Connection c;
        EXPECT_EQ (c.download (server.url ("/long"), file, 100000, {}).error,
                   "the download is larger than the update list says");
        // The chunk that went past the limit was not written.
        EXPECT_EQ (file.getSize(), 65536);
        EXPECT_TRUE (contents (file) == bytes (65536));
    }
    {
        Connection c;
        EXPECT_EQ (c.download (server.url ("/short"), scratch.dir.getChildFile ("short"), 5000, {}).error,
                   "the download stopped part way (1000 of 5000 bytes)");
    }
}

TEST (Connection, DownloadCancelsWhenToldOrTheFileCannotBeWritten)
{
    LocalHttpServer server;
    server.route ("/big", {200, bytes (300000), {}});
    server.route ("/short", {200, bytes (1000), {}});
    Scratch scratch;

    Connection a;
    int calls = 0;
    EXPECT_EQ (a.download (server.url ("/big"), scratch.dir.getChildFile ("big"), 300000,
                           [&] (int64_t)
                           {
                               ++calls;
                               return false;
                           })
                   .error,
               "cancelled");
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (a.isCancelled());

    // The reply came up short, but the cancel at its end wins.
    Connection b;
    EXPECT_EQ (b.download (server.url ("/short"), scratch.dir.getChildFile ("short"), 5000,
                           [] (int64_t) { return false; })
                   .error,
               "cancelled");

    Connection c;
    const auto blocked = scratch.dir.getChildFile ("not-a-folder");
    blocked.replaceWithText ("x");
    EXPECT_EQ (c.download (server.url ("/short"), blocked.getChildFile ("f"), 1000, {}).error,
               "could not write to " + blocked.getFullPathName());
}

// A small download waits whole in the file's buffer until the end, so a disk that is full by
// then refuses only the last flush. That must read as a failed write, as a write refused on the
// way does, and not as a short file.
TEST (Connection, ADiskThatFillsUpIsAFailedWriteAtAnyByte)
{
    LocalHttpServer server;
    server.route ("/small", {200, bytes (12000), {}});
    server.route ("/large", {200, bytes (300000), {}});
    Scratch scratch;

    const struct
    {
        const char* path;
        int64_t size;
        rlim_t fullAfter;
        bool allInTheBuffer;
    } cases[] = {
        {"/small", 12000, 4096, true},
        {"/large", 300000, 100000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto file = scratch.dir.getChildFile (c.path + 1);
        int64_t onDiskAtTheLastChunk = -1;
        Connection::Got got;
        {
            const updatetest::FileSizeLimit full (c.fullAfter);
            ASSERT_TRUE (full.applied);
            got = Connection().download (server.url (c.path), file, c.size,
                                         [&] (int64_t n)
                                         {
                                             if (n == c.size)
                                                 onDiskAtTheLastChunk = file.getSize();
                                             return true;
                                         });
        }
        if (c.allInTheBuffer)
        {
            EXPECT_EQ (onDiskAtTheLastChunk, 0);
        }
        EXPECT_EQ (got.error, "could not write the download (is the disk full?)");
    }
}

TEST (Connection, CancelFromAnotherThreadEndsAStalledRead)
{
    LocalHttpServer server;
    LocalHttpServer::Route stalled{200, bytes (500000), {}};
    stalled.stallAfter = 1000;
    server.route ("/slow", stalled);
    Scratch scratch;

    Connection c;
    std::thread canceller (
        [&]
        {
            for (int i = 0; i < 2000 && !server.stalled(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            c.cancel();
        });
    const auto got = c.download (server.url ("/slow"), scratch.dir.getChildFile ("slow"), 500000, {});
    canceller.join();
    EXPECT_EQ (got.error, "cancelled");
}
