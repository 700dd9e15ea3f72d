#include "update/UpdateJob.h"

#include "update/ModulePin.h"

#include <system_error>
#include <thread>

namespace brevmoor::update
{
namespace
{
std::atomic<int> threadsRunning{0};

/** Runs `fn` once on a new thread that nothing waits for. (The framework's self-deleting thread
    can delete itself while its starter still holds the thread's own lock.) */
void launch (std::function<void()> fn)
{
    // A thread that nothing waits for may outlive the plug-in's window and even its module, which
    // a host may unload while the thread still runs our code.
    keepThisModuleLoaded();

    ++threadsRunning;
    try
    {
        std::thread (
            [fn = std::move (fn)]() mutable
            {
                juce::Thread::setCurrentThreadName ("Brevmoor updater");
                fn();
                fn = nullptr; // what the work holds goes while the count still shows this thread
                --threadsRunning;
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the job never runs, and its card stays until it is closed.
        --threadsRunning;
    }
}
} // namespace

UpdateChecker::Job::Job (std::function<void (Job&)> workToRun, int jobGeneration,
                         juce::WeakReference<UpdateChecker> checker, int timeoutMs)
    : work (std::move (workToRun))
    , generation (jobGeneration)
    , connection (timeoutMs)
    , owner (std::move (checker))
{
}

void UpdateChecker::Job::start (const std::shared_ptr<Job>& job)
{
    launch ([job] { job->run(); });
}

void UpdateChecker::Job::run()
{
    work (*this);
    const std::lock_guard<std::mutex> held (lock);
    finished = true;
}

void UpdateChecker::Job::abandon (const std::shared_ptr<Job>& job)
{
    bool mayStillConnect = false;
    {
        const std::lock_guard<std::mutex> held (job->lock);
        job->abandoned = true;
        mayStillConnect = !job->finished;
    }
    if (mayStillConnect)
        launch ([job] { job->connection.cancel(); });
}

void UpdateChecker::Job::post (std::function<void (UpdateChecker&)> fn)
{
    const std::lock_guard<std::mutex> held (lock);
    if (abandoned.load())
        return;
    juce::MessageManager::callAsync (
        [checker = owner, posted = generation, fn = std::move (fn)]
        {
            if (auto* c = checker.get(); c != nullptr && c->generation == posted)
                fn (*c);
        });
}

int UpdateChecker::Job::running()
{
    return threadsRunning.load();
}
} // namespace brevmoor::update
