#pragma once

#include <atomic>
#include <thread>

namespace hlvdtest
{
/** Runs `body (round)` on a thread of its own, round after round, until it is destroyed. */
struct Worker
{
    template <typename Body>
    explicit Worker (Body body)
        : thread (
              [this, body]
              {
                  for (int round = 0; !stop.load(); ++round)
                  {
                      body (round);
                      rounds.fetch_add (1);
                  }
              })
    {
    }

    ~Worker()
    {
        stop = true;
        thread.join();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread thread;
};
} // namespace hlvdtest
