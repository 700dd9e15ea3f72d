#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace hlvd
{
/** Tells the host once more, from the message thread, what a program change did.

    JUCE 7.0.5's VST3 wrapper passes a parameter change on to the host's view only when it is made
    on the plug-in's message thread and outside a host's own parameter call. A host selects a
    program from its own thread, and on Linux that is not the plug-in's message thread until an
    editor has joined the host's run loop: the values the program set would reach the host only as
    output changes of a later block, which leave the edit controller's values, and so what the
    host shows and automates, as they were. After announce(), the current value of every marked
    parameter is sent to the host again from the message thread, then a change of the plug-in's
    state is reported (and the program, when asked). */
class HostAnnouncer : private juce::AsyncUpdater
{
public:
    explicit HostAnnouncer (juce::AudioProcessor& processor);
    ~HostAnnouncer() override;

    /** Marks parameters to announce (bit i for parameter index i, below 32) and schedules the
        announcement; announcements that pile up before it runs are sent once. `reportProgram`
        also reports the current program. Any thread except the audio thread. */
    void announce (std::uint32_t parameterBits, bool reportProgram);

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::atomic<std::uint32_t> pendingParameters{0};
    std::atomic<bool> pendingProgram{false};

    JUCE_DECLARE_NON_COPYABLE (HostAnnouncer)
};
} // namespace hlvd
