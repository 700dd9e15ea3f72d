#pragma once

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace updatetest
{
/** Caps the size of every file this process writes, for one scope, as a full disk would: a write
    past the cap writes what fits and the next one fails. The signal the system sends for such a
    write is ignored meanwhile. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto capped = previous;
        capped.rlim_cur = std::min (bytes, previous.rlim_max);
        applied = ::setrlimit (RLIMIT_FSIZE, &capped) == 0;
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    bool applied = false;

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
};
} // namespace updatetest
