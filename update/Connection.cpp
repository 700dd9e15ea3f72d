#include "update/Connection.h"

#include "update/DownloadFile.h"
#include "update/Platform.h"

namespace brevmoor::update
{
namespace
{
const char* const kCancelled = "cancelled";
const char* const kNoAnswer = "no answer from the update server (are you online?)";
const char* const kWriteFailed = "could not write the download (is the disk full?)";
const char* const kNoHttpsLibrary = "the system's HTTPS library (libcurl) could not be loaded";
constexpr int kListReadBytes = 16384;
constexpr int kDownloadReadBytes = 65536;
constexpr size_t kFileBufferBytes = 16384;
} // namespace

Connection::Connection (int connectionTimeoutMs)
    : timeoutMs (connectionTimeoutMs)
{
}

Connection::~Connection()
{
    dropStream();
}

void Connection::cancel()
{
    cancelled.exchange (true);
    const juce::ScopedLock sl (lock);
    if (stream != nullptr)
        stream->cancel();
}

void Connection::dropStream()
{
    std::unique_ptr<juce::WebInputStream> old;
    {
        const juce::ScopedLock sl (lock);
        old = std::move (stream);
    }
}

bool Connection::open (const juce::String& url, const juce::String& headers, Got& got)
{
    if (cancelled.load())
    {
        got.error = kCancelled;
        return false;
    }
    if (!httpsLibraryLoads())
    {
        got.error = kNoHttpsLibrary;
        return false;
    }

    juce::WebInputStream* s = nullptr;
    {
        const juce::ScopedLock sl (lock);
        stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
        stream->withConnectionTimeout (timeoutMs);
        stream->withNumRedirectsToFollow (0);
        if (headers.isNotEmpty())
            stream->withExtraHeaders (headers);
        if (cancelled.load())
            stream->cancel();
        s = stream.get();
    }

    // Outside the lock: the connect can block, and `cancel` must be able to interrupt it. Only
    // this thread replaces or deletes the stream, so `s` stays valid here.
    if (s->connect (nullptr))
    {
        got.status = s->getStatusCode();
        if (cancelled.load())
            got.error = kCancelled;
        else if (s->isError())
            got.error = kNoAnswer;
        else if (got.status != 200)
            got.error = "the update server answered " + juce::String (got.status);
    }
    else
    {
        got.status = 0;
        got.error = cancelled.load() ? kCancelled : kNoAnswer;
    }

    if (got.error.isNotEmpty())
    {
        dropStream();
        return false;
    }
    return true;
}

Connection::Got Connection::get (const juce::String& url, size_t maxBytes)
{
    Got got;
    if (!open (url, "Cache-Control: no-cache\r\n", got))
        return got;

    juce::HeapBlock<char> buffer (kListReadBytes);
    while (!cancelled.load())
    {
        const int n = stream->read (buffer.get(), kListReadBytes);
        if (n <= 0)
            break;
        got.body.append (buffer.get(), (size_t) n);
        if (got.body.getSize() > maxBytes)
        {
            got.error = "the reply was too large";
            break;
        }
    }

    // A reply cut off or stalled part way (the stream's slow-transfer limit ends it) is a failed
    // fetch, not a document for the list's checks to refuse.
    const auto announced = stream->getTotalLength();
    if (got.error.isEmpty() &&
        (stream->isError() || (announced >= 0 && (juce::int64) got.body.getSize() < announced)))
        got.error = kNoAnswer;

    dropStream();
    if (cancelled.load())
        got.error = kCancelled;
    return got;
}

Connection::Got Connection::download (const juce::String& url, const juce::File& file, int64_t expectedSize,
                                      const Progress& progress)
{
    Got got;
    if (!open (url, {}, got))
        return got;

    file.deleteFile();
    DownloadFile out (file, kFileBufferBytes);
    if (!out.openedOk())
    {
        dropStream();
        got.error = "could not write to " + file.getParentDirectory().getFullPathName();
        return got;
    }

    juce::HeapBlock<char> buffer (kDownloadReadBytes);
    int64_t total = 0;
    while (!cancelled.load())
    {
        const int n = stream->read (buffer.get(), kDownloadReadBytes);
        if (n <= 0)
            break;
        total += n;
        if (total > expectedSize)
        {
            got.error = "the download is larger than the update list says";
            break;
        }
        if (!out.write (buffer.get(), (size_t) n))
        {
            got.error = kWriteFailed;
            break;
        }
        if (progress && !progress (total))
            cancelled.exchange (true);
    }

    // The last bytes reach the disk only here, so a full disk may show only now.
    if (!out.finish() && got.error.isEmpty())
        got.error = kWriteFailed;
    dropStream();

    if (cancelled.load())
        got.error = kCancelled;
    else if (total != expectedSize && got.error.isEmpty())
        got.error = "the download stopped part way (" + juce::String (total) + " of " +
                    juce::String (expectedSize) + " bytes)";
    return got;
}
} // namespace brevmoor::update
