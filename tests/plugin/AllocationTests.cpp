/*
 * Runs the processor's audio callback 3000 times with the heap allocations counted, and expects
 * none. Between the calls the test moves a parameter, builds MIDI events, fills the input and
 * shifts the play head, all outside the counted scope. A second test makes one deliberate
 * allocation to show that the counter works, without which a total of zero would prove nothing.
 */
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class MovingPlayHead : public juce::AudioPlayHead
{
public:
    int64_t samples = 0;
    double bpm = 120.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        // The beat position follows from the samples at 48 kHz: at 120 bpm, 48000 samples are one
        // second, or 2 beats.
        info.setPpqPosition ((double) samples / 48000.0 * bpm / 60.0);
        return info;
    }
};
} // namespace

// The audio thread must never touch the heap: every setting moves while the block road runs,
// notes and controllers arrive, and the host position jumps.
TEST (ProcessBlockAllocation, NothingIsAllocatedWhileSettingsChange)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    HLVDProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    MovingPlayHead head;
    processor.setPlayHead (&head);

    auto& params = processor.getParameters();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (7);

    size_t total = 0;
    for (int block = 0; block < 3000; ++block)
    {
        // Outside the counted scope: the test's own bookkeeping may allocate.
        auto* p = params[block % params.size()];
        p->setValueNotifyingHost (random.nextFloat());
        midi.clear();
        if (block % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, block % 128, (juce::uint8) 100),
                           block % blockSize);
        if (block % 11 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1 + (block - 7) % 16, (block - 7) % 128),
                           (block * 3) % blockSize);
        if (block % 5 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, block % 120, block % 128), 17);
        if (block % 300 == 299)
            midi.addEvent (juce::MidiMessage::allNotesOff (3), 200);
        // Lengths run from 1 to 512. 37 shares no factor with 512, so 512 blocks in a row meet
        // every length once: 1, 38, 75 and so on.
        const int numSamples = 1 + (block * 37) % blockSize;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, std::sin ((float) (block * blockSize + i) * 0.01f) * 0.5f);
        // Every 97th block leaps 100000 samples instead of following on, and the transport stands
        // still for the last 50 of every 400 blocks.
        head.samples = (block % 97 == 0) ? head.samples + 100000 : head.samples + numSamples;
        head.playing = (block % 400) < 350;

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, numSamples);
        {
            allocation::CountingScope scope;
            processor.processBlock (view, midi);
            total += scope.count();
        }
    }
    // The play head is declared after the processor and so is destroyed first; this keeps the
    // processor from holding a dangling pointer.
    processor.setPlayHead (nullptr);
    EXPECT_EQ (total, 0u);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST (ProcessBlockAllocation, TheCounterSeesAnAllocation)
{
    static int* volatile sink = nullptr; // volatile: the allocation cannot be elided
    allocation::CountingScope scope;
    sink = new int (3);
    // Read before the delete and the EXPECT, so that only the one allocation can be in the number.
    const auto counted = scope.count();
    delete sink;
    EXPECT_EQ (counted, 1u);
}
