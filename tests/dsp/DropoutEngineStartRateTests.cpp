// The free-running start test: an open lane starts on average 4 x chance events per second.
#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST (DropoutEngineStartRate, AnOpenLaneStartsFourTimesChanceEventsPerSecond)
{
    struct Case
    {
        double rate;
        float chance;
        double seconds;
        int seed;
    };
    // Each case expects about 240 starts over its two lanes, so the count's standard deviation is
    // about 6.5 %. The band of +-30 % is more than four of them wide, which a right rate leaves
    // with odds of about one in a hundred thousand whatever the seed; a doubled or halved rate lies
    // 100 % or 50 % off. A chance below 1 and two sample rates tell the rate apart from chance
    // squared and from a rate per sample. The seeds are fixed: the same answer every time.
    const Case cases[] = {{8000.0, 1.0f, 32.0, 3}, {12000.0, 0.5f, 64.0, 11}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, chance " + juce::String (c.chance));
        auto s = clean();
        s.chance = c.chance;
        s.length = 20.0f;
        s.stereo = true;
        s.seed = c.seed;

        DropoutEngine e;
        e.prepare (c.rate, 512, 2);
        const auto g = Renderer{}.gains (e, s, (int) (c.seconds * c.rate));

        // A lane draws its start test on every sample it begins open: the samples it ends open
        // (gain 1) and those on which it started an event.
        double starts = 0.0, openSamples = 0.0;
        for (const auto* lane : {&g.left, &g.right})
        {
            const auto at = onsets (*lane);
            starts += (double) at.size();
            openSamples += (double) std::count (lane->begin(), lane->end(), 1.0f) + (double) at.size();
        }

        const double perSecond = starts / (openSamples / c.rate);
        EXPECT_NEAR (perSecond / (4.0 * c.chance), 1.0, 0.3)
            << starts << " starts, " << perSecond << " per second";
    }
}
