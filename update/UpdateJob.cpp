#include "update/UpdateJob.h"

#include "update/Platform.h"

namespace brevmoor::update
{
namespace
{
std::atomic<int> threadsRunning{0};

/** Runs `fn` once on a new thread that nothing waits for and that deletes itself. */
void launch (std::function<void()> fn)
{
    // A thread that nothing waits for may outlive the plug-in's window and even its module, which
    // a host may unload while the thread still runs our code.
    keepThisModuleLoaded();

    ++threadsRunning;
    const bool started = juce::Thread::launch (
        [fn = std::move (fn)]() mutable
        {
            juce::Thread::setCurrentThreadName ("Brevmoor updater");
            fn();
            fn = nullptr; // what the work holds goes while the count still shows this thread
            --threadsRunning;
        });
    if (!started)
        --threadsRunning;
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
    {
        const std::lock_guard<std::mutex> held (lock);
        thread = juce::Thread::getCurrentThread();
        if (thread != nullptr && abandoned.load())
            thread->signalThreadShouldExit();
    }
    work (*this);
    const std::lock_guard<std::mutex> held (lock);
    thread = nullptr;
}

void UpdateChecker::Job::abandon (const std::shared_ptr<Job>& job)
{
    {
        const std::lock_guard<std::mutex> held (job->lock);
        job->abandoned = true;
        if (job->thread != nullptr)
            job->thread->signalThreadShouldExit();
    }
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
