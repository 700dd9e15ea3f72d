#pragma once

#include "tools/hlvd-host/HostPlayHead.h"
#include "tools/hlvd-host/Renderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace hlvdhost
{
/** Plays a signal through a plug-in as a host's live playback does: block by block on an audio
    thread of its own at real-time pace, with a play head and the notes of `options`, so that a
    window shows the plug-in working. The signal loops; the timeline and the notes go on. */
class LiveAudio : private juce::Thread
{
public:
    /** `signal` has as many channels as the plug-in's main input bus. */
    LiveAudio (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float> signal,
               const RenderOptions& options);

    /** Stops the playback if it runs. */
    ~LiveAudio() override;

    /** Prepares the plug-in (on the calling thread, as a host does on activation) and starts the
        audio thread; false with `error` set when the options or the signal do not suit it. */
    bool start (juce::String& error);

    /** Stops the audio thread and releases the plug-in. */
    void stop();

    /** Blocks processed so far. */
    int getBlocksPlayed() const noexcept { return blocksPlayed.load(); }

    /** The largest output magnitude so far, 0 or more; infinity once a sample was not finite. */
    float getOutputPeak() const noexcept { return outputPeak.load(); }

private:
    void run() override;

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float> signal;
    const RenderOptions options;
    juce::MidiBuffer events;
    HostPlayHead playHead;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer blockEvents;
    std::atomic<int> blocksPlayed{0};
    std::atomic<float> outputPeak{0.0f};
    bool prepared = false;
};
} // namespace hlvdhost
