#include "tools/hlvd-host/Renderer.h"

#include "tools/hlvd-host/HostPlayHead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hlvdhost
{
namespace
{
constexpr int midiChannel = 1;
constexpr juce::uint8 noteVelocity = 100;
} // namespace

juce::MidiBuffer noteEvents (const std::vector<NoteEvent>& notes, double sampleRate, int length)
{
    struct Event
    {
        int64_t sample;
        int rank;
        juce::MidiMessage message;
    };
    std::vector<Event> events;

    for (const auto& n : notes)
    {
        const auto on = std::llround (n.startSeconds * sampleRate);
        const auto off = std::llround ((n.startSeconds + n.lengthSeconds) * sampleRate);
        // On one sample, notes that end go first, so a note played again right after itself is
        // held; a note shorter than a sample still starts before it ends.
        events.push_back ({on, 1, juce::MidiMessage::noteOn (midiChannel, n.note, noteVelocity)});
        events.push_back ({off, off == on ? 2 : 0, juce::MidiMessage::noteOff (midiChannel, n.note)});
    }

    std::stable_sort (events.begin(), events.end(),
                      [] (const Event& a, const Event& b)
                      { return a.sample != b.sample ? a.sample < b.sample : a.rank < b.rank; });

    juce::MidiBuffer buffer;
    for (const auto& e : events)
        if (e.sample < length)
            buffer.addEvent (e.message, (int) e.sample);
    return buffer;
}

RenderResult render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                     const RenderOptions& options, juce::AudioBuffer<float>& output)
{
    RenderResult result;
    const auto inChannels = plugin.getTotalNumInputChannels();
    const auto outChannels = plugin.getTotalNumOutputChannels();

    if (options.sampleRate <= 0.0 || options.blockSize < 1 || options.bpm <= 0.0 ||
        options.startSeconds < 0.0)
    {
        result.message = "the sample rate, block size and tempo must be above 0 and the start 0 or more";
        return result;
    }
    if (input.getNumChannels() != inChannels)
    {
        result.message = "the input has " + juce::String (input.getNumChannels()) +
                         " channels, the plug-in takes " + juce::String (inChannels);
        return result;
    }
    for (const auto& n : options.notes)
    {
        if (n.startSeconds < 0.0 || n.lengthSeconds < 0.0 || n.note < 0 || n.note > 127)
        {
            result.message = "notes start at 0 s or later, last 0 s or more and are numbered 0..127";
            return result;
        }
    }

    const auto length = input.getNumSamples();
    const auto events = noteEvents (options.notes, options.sampleRate, length);
    HostPlayHead playHead (options.sampleRate, options.bpm, options.playing, options.startSeconds);

    output.setSize (outChannels, length);
    output.clear();
    juce::AudioBuffer<float> block (juce::jmax (inChannels, outChannels), options.blockSize);
    juce::MidiBuffer blockEvents;

    plugin.setNonRealtime (true);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (options.sampleRate, options.blockSize);

    for (int start = 0; start < length; start += options.blockSize)
    {
        const auto n = juce::jmin (options.blockSize, length - start);
        // A view of exactly `n` samples, so the last block is as short as the audio.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        view.clear();
        for (int c = 0; c < inChannels; ++c)
            view.copyFrom (c, 0, input, c, start, n);

        blockEvents.clear();
        blockEvents.addEvents (events, start, n, -start);
        result.noteEvents += blockEvents.getNumEvents();

        plugin.processBlock (view, blockEvents);

        for (int c = 0; c < outChannels; ++c)
            output.copyFrom (c, start, view, c, 0, n);

        playHead.advance (n);
        ++result.blocks;

        if (options.onProgress)
            options.onProgress ((double) (start + n) / (double) length);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    plugin.setNonRealtime (false);

    result.ok = true;
    return result;
}
} // namespace hlvdhost
