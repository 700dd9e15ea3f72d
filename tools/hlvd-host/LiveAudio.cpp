/*
 * Plays a looped signal and note events through a plug-in on a separate thread, at the pace of
 * real time. start checks the options, sizes the buffers and prepares the plug-in before the
 * thread runs; stop ends the thread before it releases the plug-in. In between, run processes
 * block after block and publishes the highest output level and the block count.
 */
#include "tools/hlvd-host/LiveAudio.h"

#include <cmath>
#include <limits>
#include <span>

namespace hlvdhost
{
namespace
{
// Room for the note events of one block, so the audio thread never grows the buffer.
constexpr size_t midiBytesPerBlock = 4096;
// A stall longer than this (a loaded machine) restarts the pace instead of catching up in a burst.
constexpr double largestLagMs = 500.0;
} // namespace

// The plug-in is held by reference and must outlive this object. The note events are built once
// here, so run only has to copy out each block's share.
LiveAudio::LiveAudio (juce::AudioPluginInstance& p, juce::AudioBuffer<float> s, const RenderOptions& o)
    : juce::Thread ("hlvd-host audio")
    , plugin (p)
    , signal (std::move (s))
    , options (o)
    , events (noteEvents (o.notes, o.sampleRate, std::numeric_limits<int>::max()))
    , playHead (o.sampleRate, o.bpm, o.playing, o.startSeconds)
{
}

LiveAudio::~LiveAudio()
{
    stop();
}

bool LiveAudio::start (juce::String& error)
{
    error.clear();
    const auto inChannels = plugin.getTotalNumInputChannels();
    const auto outChannels = plugin.getTotalNumOutputChannels();

    // An empty signal is refused because run wraps its read position modulo the signal's length.
    if (options.sampleRate <= 0.0 || options.blockSize < 1 || options.bpm <= 0.0 ||
        options.startSeconds < 0.0)
        error = "the sample rate, block size and tempo must be above 0 and the start 0 or more";
    else if (signal.getNumChannels() != inChannels || signal.getNumSamples() == 0)
        error = "the signal has " + juce::String (signal.getNumChannels()) + " channels and " +
                juce::String (signal.getNumSamples()) + " samples; the plug-in takes " +
                juce::String (inChannels) + " channels";
    // A call while the thread is already running succeeds and changes nothing.
    if (error.isNotEmpty() || isThreadRunning())
        return error.isEmpty();

    // The plug-in reads its input from and writes its output to this one buffer, so it needs the
    // larger count: 1 in and 2 out take 2 channels.
    block.setSize (juce::jmax (inChannels, outChannels), options.blockSize);
    blockEvents.ensureSize (midiBytesPerBlock);

    plugin.setNonRealtime (false);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (options.sampleRate, options.blockSize);
    prepared = true;

    startThread (juce::Thread::Priority::highest);
    return true;
}

void LiveAudio::stop()
{
    stopThread (5000);

    if (prepared)
    {
        plugin.releaseResources();
        // The plug-in would otherwise keep a pointer to a member of this object.
        plugin.setPlayHead (nullptr);
        prepared = false;
    }
}

void LiveAudio::run()
{
    const auto inChannels = plugin.getTotalNumInputChannels();
    const auto outChannels = plugin.getTotalNumOutputChannels();
    const auto blockMs = 1000.0 * options.blockSize / options.sampleRate;
    auto due = juce::Time::getMillisecondCounterHiRes();
    int played = 0;
    int position = 0;

    while (!threadShouldExit())
    {
        const auto n = options.blockSize;
        block.clear();

        // Copies in pieces so the signal can wrap inside a block: with 1000 samples, a block of
        // 512 at position 900 takes 100, then 412 from the beginning.
        for (int done = 0; done < n;)
        {
            const auto part = juce::jmin (n - done, signal.getNumSamples() - position);
            for (int c = 0; c < inChannels; ++c)
                block.copyFrom (c, done, signal, c, position, part);
            done += part;
            position = (position + part) % signal.getNumSamples();
        }

        const auto start =
            (int) juce::jmin ((juce::int64) played * n, (juce::int64) std::numeric_limits<int>::max() - n);
        blockEvents.clear();
        // The shift makes event times relative to the block: sample 1100 in a block starting at
        // 1024 lands at 76.
        blockEvents.addEvents (events, start, n, -start);

        plugin.processBlock (block, blockEvents);
        playHead.advance (n);

        // Carries on from the stored peak. One NaN or infinite sample turns it into infinity,
        // which later samples cannot lower.
        auto peak = outputPeak.load();
        for (int c = 0; c < outChannels; ++c)
            for (const auto sample : std::span (block.getReadPointer (c), (size_t) n))
                peak = std::isfinite (sample) ? juce::jmax (peak, std::abs (sample))
                                              : std::numeric_limits<float>::infinity();
        outputPeak.store (peak);
        blocksPlayed.store (++played);

        // Advancing the due time by the exact block length, not from the moment of waking, keeps
        // the rounded-up waits from adding up.
        due += blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - due > largestLagMs)
            due = now;
        else if (due > now)
            wait ((int) std::ceil (due - now));
    }
}
} // namespace hlvdhost
