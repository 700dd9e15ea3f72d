/*
 * Runs DropoutEngine::process 300 times in mono and again in stereo, switching the settings at
 * different intervals so that they meet in many combinations, and expects a total of zero counted
 * allocations.
 */
#include "DropoutEngineProbe.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (DropoutEngineRealTime, ProcessAllocatesNothing)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE (channels);
        DropoutEngine e;
        e.prepare (48000.0, 512, channels);
        juce::AudioBuffer<float> buffer (channels, 1000);
        const auto in = enginetest::noiseSignal (1000, 60);

        size_t allocations = 0;
        for (int block = 0; block < 300; ++block)
        {
            auto s = enginetest::heavy (block % 6);
            s.stereo = (block / 6) % 2 == 0;
            s.trigger = (block / 12) % 2 == 0;
            s.bypass = (block / 25) % 3 == 2;
            s.grid = (block / 7) % 3;
            s.hasPosition = block % 5 != 0;
            s.samplePosition = block * 700;
            s.ppqPosition = block * 0.03;
            // Lengths range from 1 to 1000, so many blocks exceed the 512 given to prepare: block
            // 14 gets 1 + 518 = 519 samples.
            const int n = 1 + (block * 37) % 1000;
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, in.data(), 1000);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);

            // Counting starts after the view is built, so just process is measured.
            const allocation::CountingScope scope;
            e.process (view, s);
            allocations += scope.count();
        }
        EXPECT_EQ (allocations, 0u);
    }
}
