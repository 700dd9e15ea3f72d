#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace hlvdhost
{
/** A held MIDI note on channel 1 with velocity 100, in seconds from the first rendered sample. */
struct NoteEvent
{
    double startSeconds = 0.0;
    double lengthSeconds = 0.0;
    int note = 60;
};

/** How a render drives the plug-in: its rate and block size, the transport its play head reports,
    and the notes it sends. */
struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    bool playing = true;
    double startSeconds = 0.0; ///< timeline position of the first sample
    std::vector<NoteEvent> notes;
    /** Called after every block with the part done, 0..1. */
    std::function<void (double)> onProgress;
};

/** The outcome of a render; `message` says why it failed. */
struct RenderResult
{
    bool ok = false;
    juce::String message;
    int blocks = 0;
    int noteEvents = 0; ///< note-ons and note-offs sent
};

/** The note-ons and note-offs of `notes` at their samples, those before `length` only. On one sample
    note-offs come first, except that of a note that also starts there. */
juce::MidiBuffer noteEvents (const std::vector<NoteEvent>& notes, double sampleRate, int length);

/** Runs `input` through `plugin` block by block, as a host's offline render does: prepares it, gives
    it a play head and the notes, and releases it at the end. `input` has as many channels as the
    plug-in's main input bus; `output` gets the main output bus's channels and the same length.
    Notes that end after the input are still held when the render stops. */
RenderResult render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                     const RenderOptions& options, juce::AudioBuffer<float>& output);
} // namespace hlvdhost
