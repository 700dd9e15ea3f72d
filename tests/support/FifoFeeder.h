#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hlvdtest
{
/** A FIFO at a path, and a thread that hands `bytes` to the first reader that opens it.

    Opening a FIFO for reading waits until a writer comes; this writer comes only then (it tries a
    non-blocking open every few milliseconds, which succeeds only while a reader waits), so code that
    wrongly opens the FIFO does not hang the test but reads `bytes`, and its result shows it. Code
    that leaves the FIFO alone never meets the writer. */
class FifoFeeder
{
public:
    FifoFeeder (const std::string& path, std::string bytes)
        : made (::mkfifo (path.c_str(), 0600) == 0)
        , writer ([this, path, bytes = std::move (bytes)] { feed (path, bytes); })
    {
    }

    ~FifoFeeder()
    {
        stop = true;
        writer.join();
    }

    FifoFeeder (const FifoFeeder&) = delete;
    FifoFeeder& operator= (const FifoFeeder&) = delete;

    /** Whether the FIFO was made. */
    bool ok() const { return made; }
    /** Whether some reader opened it. */
    bool wasOpened() const { return opened; }

private:
    void feed (const std::string& path, const std::string& bytes)
    {
        while (!stop)
        {
            const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
            {
                ::usleep (5000);
                continue;
            }
            // Once the code under test replaced the FIFO with a file, there is nothing to feed.
            struct stat info;
            if (::fstat (fd, &info) != 0 || !S_ISFIFO (info.st_mode))
            {
                ::close (fd);
                return;
            }
            // The bytes once; a reader that comes again meets the end at once.
            size_t written = opened.exchange (true) ? bytes.size() : 0;
            while (written < bytes.size() && !stop)
            {
                const auto n = ::write (fd, bytes.data() + written, bytes.size() - written);
                if (n > 0)
                    written += (size_t) n;
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    break;
                else
                    ::usleep (1000);
            }
            ::close (fd);
        }
    }

    bool made;
    std::atomic<bool> stop{false}, opened{false};
    std::thread writer;
};
} // namespace hlvdtest
