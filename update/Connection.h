#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace brevmoor::update
{
/** A cancellable HTTP GET client on the framework's web input stream, used by one worker thread
    at a time. Redirects are never followed. */
class Connection
{
public:
    /** The result of a fetch; it succeeded when `status` is 200 and `error` is empty. */
    struct Got
    {
        /** HTTP status of the reply; 0 when no connection was made. */
        int status = 0;
        /** The reply's bytes (`get` only). */
        juce::MemoryBlock body;
        /** Empty on success, otherwise a sentence for the user. */
        juce::String error;

        bool succeeded() const { return status == 200 && error.isEmpty(); }
    };

    /** Called with the bytes written so far; returns false to cancel. */
    using Progress = std::function<bool (int64_t bytesSoFar)>;

    /** The framework's time-out, in whole seconds: it limits the connect (the name lookup
        included), and how long a reply may stall (below 100 bytes a second) before it is given up
        as unanswered. */
    static constexpr int defaultTimeoutMs = 20000;

    /** `timeoutMs` replaces `defaultTimeoutMs` (tests that must not wait long). */
    explicit Connection (int timeoutMs = defaultTimeoutMs);
    ~Connection();

    /** A whole reply in memory; refused once it grows beyond `maxBytes`. Worker thread. */
    Got get (const juce::String& url, size_t maxBytes);

    /** The reply streamed into `file`, which must end with exactly `expectedSize` bytes. A partial
        file is left where it is. Worker thread. */
    Got download (const juce::String& url, const juce::File& file, int64_t expectedSize,
                  const Progress& progress);

    /** Cancels for good: a request in progress ends soon after, and none starts. Any thread, but
        it can wait as long as the network library does (a name lookup it cannot abandon), so never
        where a user waits. */
    void cancel();

    bool isCancelled() const { return cancelled.load(); }

private:
    bool open (const juce::String& url, const juce::String& headers, Got& got);
    void dropStream();

    const int timeoutMs;
    juce::CriticalSection lock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::atomic<bool> cancelled{false};

    JUCE_DECLARE_NON_COPYABLE (Connection)
};
} // namespace brevmoor::update
