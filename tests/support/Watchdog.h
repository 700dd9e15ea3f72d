#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace hlvdtest
{
/** Ends the test program with a failure when it is still inside the guarded scope `limit` after
    the scope began: a hang (a message loop that never returns) fails the test instead of blocking
    the run for ever. Keep the limit generous; it is no timing check. */
class Watchdog
{
public:
    Watchdog (std::string what, std::chrono::seconds limit)
        : thread (
              [this, what = std::move (what), limit]
              {
                  std::unique_lock lock (mutex);
                  if (cv.wait_for (lock, limit, [this] { return done; }))
                      return;
                  std::fprintf (stderr, "\nFAILED: %s did not finish within %lld s (hung)\n", what.c_str(),
                                (long long) limit.count());
                  std::fflush (stderr);
                  std::_Exit (EXIT_FAILURE);
              })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock (mutex);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;
};
} // namespace hlvdtest
