#include "tools/hlvd-host/StateChangeWatch.h"

namespace hlvdhost
{
namespace
{
/** Fires once at the rate of JUCE's hosting parameter dispatcher. Timers run in the order they
    fall due and this one, started now, falls due after the dispatcher's next run: when it has
    fired, so has the dispatcher. */
struct DispatcherRound : juce::Timer
{
    bool fired = false;

    void timerCallback() override
    {
        fired = true;
        stopTimer();
    }
};
} // namespace

StateChangeWatch::StateChangeWatch (juce::AudioProcessor& pluginToWatch)
    : plugin (pluginToWatch)
{
    plugin.addListener (this);
}

StateChangeWatch::~StateChangeWatch()
{
    plugin.removeListener (this);
}

void StateChangeWatch::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.nonParameterStateChanged)
        reported.signal();
}

bool StateChangeWatch::waitForReport (int milliseconds)
{
    if (!reported.wait ((double) milliseconds))
        return false;

    DispatcherRound round;
    round.startTimerHz (60);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (!round.fired && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    return true;
}
} // namespace hlvdhost
