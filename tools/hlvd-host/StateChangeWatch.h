#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hlvdhost
{
/** Notes when a hosted plug-in reports that its state changed (the project became dirty). A
    plug-in that tells the host later, from its own thread, about the values it moved, as ours does
    after a program change, reports it once it has done so. */
class StateChangeWatch : private juce::AudioProcessorListener
{
public:
    /** Listens from now on, until destroyed. */
    explicit StateChangeWatch (juce::AudioProcessor& plugin);
    ~StateChangeWatch() override;

    /** Waits at most `milliseconds` for a report made since construction; false when none came.
        After a report it also lets this host's own parameter dispatcher run once: JUCE's hosting
        hands the values a plug-in reports from another thread on to the plug-in's controller from
        a 60 Hz timer, and one still waiting there would later undo a value this host sets after.
        Message thread. */
    bool waitForReport (int milliseconds);

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    juce::AudioProcessor& plugin;
    juce::WaitableEvent reported{true};

    JUCE_DECLARE_NON_COPYABLE (StateChangeWatch)
};
} // namespace hlvdhost
