#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest
{
/** A small HTTP/1.1 server on 127.0.0.1 for one test: answers GET requests from a table of
    routes, one connection at a time. It serves at most 64 requests and lives at most 60 s, and
    stops when it is destroyed. It listens on no other address. */
class LocalHttpServer
{
public:
    struct Route
    {
        int status = 200;
        std::string body;
        std::vector<std::string> headers;
        /** Sends only this many body bytes, then waits for `release` (or the client to leave). */
        size_t stallAfter = std::string::npos;
        /** Sends only this many body bytes, then closes the connection a moment later, once the
            client has had time to read them. */
        size_t closeAfter = std::string::npos;
        /** Reads the request and sends nothing at all; `release` closes the connection. */
        bool neverAnswer = false;
        /** Sends the body as one chunk with no length in the head; the stalls and cuts above
            fall inside the chunk. */
        bool chunked = false;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    /** The port it listens on; 0 when it could not listen. */
    int port() const { return boundPort; }

    /** "http://127.0.0.1:<port>" + path. */
    std::string url (const std::string& path) const;

    void route (const std::string& path, Route r);
    /** Lets stalled replies go on, and closes those that never answer. */
    void release();
    /** How many requests asked for `path`. */
    int hits (const std::string& path) const;
    /** Whether a client is being held at a stall. */
    bool stalled() const { return stalling.load(); }

private:
    void serve();
    void answer (int client);
    bool waitWhileStalled (int client);

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> released{false};
    std::atomic<bool> stalling{false};
    mutable std::mutex mutex;
    std::map<std::string, Route> routes;
    std::map<std::string, int> requestCounts;
    std::thread thread;
};

/** A port on 127.0.0.1 whose connects are never answered, as behind a firewall that drops
    packets: it listens, but its queue of waiting connections is kept full and nothing accepts, so
    the system drops every further connect's SYN and the connect waits for its own time-out. */
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();

    /** 0 when it could not listen, or a connect was still answered. */
    int port() const { return boundPort; }
    /** "http://127.0.0.1:<port>" + path. */
    std::string url (const std::string& path) const;

private:
    int listener = -1;
    int boundPort = 0;
    std::vector<int> queued;
};
} // namespace updatetest
