#pragma once

#include "update/Connection.h"
#include "update/UpdateChecker.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace brevmoor::update
{
/** One job of the checker on a thread of its own. The thread shares the job with the checker, so
    a job the checker stops is left to end on its own: nothing waits for it, it is deleted by
    whichever of the two lets go last, and it ends within its connection's time limits. */
class UpdateChecker::Job
{
public:
    /** `timeoutMs` is the connection's time-out (Connection). Starts nothing. */
    Job (std::function<void (Job&)> workToRun, int jobGeneration, juce::WeakReference<UpdateChecker> checker,
         int timeoutMs);

    /** Runs the job's work once on a new thread named "Brevmoor updater", which holds the job
        until the work returns. Message thread. */
    static void start (const std::shared_ptr<Job>& job);

    /** Stops the job without waiting for it: from now on it sends nothing to the message thread,
        and unless its work has returned its connection is cancelled on another thread, since a
        cancel can wait as long as the network library does. Message thread. */
    static void abandon (const std::shared_ptr<Job>& job);

    /** Whether the job was stopped; its work gives up at its next step. Any thread. */
    bool isAbandoned() const { return abandoned.load(); }

    /** Hands `fn` to the message thread, where it runs only while the checker exists and is still
        at this job's generation; nothing is sent once the job is abandoned. Worker thread. */
    void post (std::function<void (UpdateChecker&)> fn);

    /** Threads of jobs, and of their cancels, that still run this code. */
    static int running();

    std::function<void (Job&)> work;
    const int generation;
    Connection connection;
    /** Copied on the message thread when the job was made; dereferenced only there. */
    const juce::WeakReference<UpdateChecker> owner;

private:
    void run();

    // Guards `finished` and the sending of posts, so that once `abandon` returns no post of this
    // job can still reach the message queue. Never held across a wait on the network.
    std::mutex lock;
    bool finished = false;
    std::atomic<bool> abandoned{false};

    JUCE_DECLARE_NON_COPYABLE (Job)
};
} // namespace brevmoor::update
