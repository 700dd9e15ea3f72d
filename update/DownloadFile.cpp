#include "update/DownloadFile.h"

#if JUCE_WINDOWS
#include "update/WindowsHeaders.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstring>

namespace brevmoor::update
{
DownloadFile::DownloadFile (const juce::File& file, size_t bufferBytes)
    : buffer (bufferBytes)
    , capacity (bufferBytes)
{
#if JUCE_WINDOWS
    const auto h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = h == INVALID_HANDLE_VALUE ? nullptr : h;
#else
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
    failed = !openedOk();
}

DownloadFile::~DownloadFile()
{
    close();
}

bool DownloadFile::openedOk() const
{
#if JUCE_WINDOWS
    return handle != nullptr;
#else
    return fd >= 0;
#endif
}

bool DownloadFile::write (const void* data, size_t size)
{
    if (failed || !openedOk())
        return false;
    const auto* bytes = static_cast<const char*> (data);
    if (used + size <= capacity)
    {
        std::memcpy (buffer.get() + used, bytes, size);
        used += size;
        return true;
    }
    if (!flushBuffer())
        return false;
    if (size <= capacity)
    {
        std::memcpy (buffer.get(), bytes, size);
        used = size;
        return true;
    }
    return writeThrough (bytes, size);
}

bool DownloadFile::finish()
{
    flushBuffer();
    if (!failed && openedOk())
    {
#if JUCE_WINDOWS
        failed = FlushFileBuffers (handle) == 0;
#else
        // A full disk may show only here, and a network disk only at the close.
        failed = ::fsync (fd) != 0;
#endif
    }
    const bool closed = close();
    return closed && !failed;
}

bool DownloadFile::flushBuffer()
{
    const auto n = used;
    used = 0;
    return n == 0 ? !failed : writeThrough (buffer.get(), n);
}

bool DownloadFile::writeThrough (const char* data, size_t size)
{
    while (!failed && size > 0)
    {
#if JUCE_WINDOWS
        DWORD written = 0;
        const auto piece = (DWORD) juce::jmin (size, (size_t) 1 << 30);
        if (WriteFile (handle, data, piece, &written, nullptr) == 0 || written == 0)
            failed = true;
#else
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failed = true;
#endif
        if (!failed)
        {
            data += written;
            size -= (size_t) written;
        }
    }
    return !failed;
}

bool DownloadFile::close()
{
    if (!openedOk())
        return false;
#if JUCE_WINDOWS
    const bool ok = CloseHandle (handle) != 0;
    handle = nullptr;
#else
    // Linux closes the file even when close reports EINTR; trying again could close another's.
    const bool ok = ::close (fd) == 0;
    fd = -1;
#endif
    return ok;
}
} // namespace brevmoor::update
