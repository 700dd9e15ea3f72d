#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enginetest;

TEST (DropoutEngineRandom, MatchesTheReferenceDraws)
{
    EXPECT_EQ (DropoutEngine::uniform (1, 0, 0, 1), 0.48025787781606954);
    EXPECT_EQ (DropoutEngine::uniform (1, 1, 0, 1), 0.05041783589309856);
    EXPECT_EQ (DropoutEngine::uniform (42, 0, 1000, 3), 0.027400600244542272);
    EXPECT_EQ (DropoutEngine::uniform (9999, 1, -5, 2), 0.1383366375391325);
}

TEST (DropoutEngineRandom, IsAPureFunctionOfEveryArgument)
{
    const double base = DropoutEngine::uniform (7, 0, 123, 1);
    EXPECT_EQ (DropoutEngine::uniform (7, 0, 123, 1), base);
    EXPECT_NE (DropoutEngine::uniform (8, 0, 123, 1), base);
    EXPECT_NE (DropoutEngine::uniform (7, 1, 123, 1), base);
    EXPECT_NE (DropoutEngine::uniform (7, 0, 124, 1), base);
    EXPECT_NE (DropoutEngine::uniform (7, 0, 123, 2), base);

    double sum = 0.0, lowest = 1.0, highest = 0.0;
    constexpr int draws = 100000;
    for (int i = 0; i < draws; ++i)
    {
        const double u = DropoutEngine::uniform (3, 0, i - draws / 2, 1);
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
        sum += u;
        lowest = std::min (lowest, u);
        highest = std::max (highest, u);
    }
    EXPECT_NEAR (sum / draws, 0.5, 0.01);
    EXPECT_LT (lowest, 0.001);
    EXPECT_GT (highest, 0.999);
}

TEST (DropoutEngineDeterminism, SameSeedSettingsAndPositionsGiveBitIdenticalOutput)
{
    DropoutEngine a, b;
    a.prepare (48000.0, 512, 2);
    b.prepare (48000.0, 512, 2);

    Renderer r;
    r.hostPositions = true;
    const auto inL = noiseSignal (24000, 1);
    const auto inR = noiseSignal (24000, 2);

    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        auto s = heavy (type);
        s.damage = 0.7f;
        s.grid = type % 3;
        const auto outA = r.run (a, s, inL, inR);
        const auto outB = r.run (b, s, inL, inR);
        ASSERT_EQ (outA.left, outB.left);
        ASSERT_EQ (outA.right, outB.right);
        ASSERT_NE (outA.left, inL);
    }
}

TEST (DropoutEngineDeterminism, AnotherSeedDropsElsewhere)
{
    auto s = clean();
    s.chance = 0.6f;
    Renderer r;

    DropoutEngine a, b;
    a.prepare (44100.0, 512, 2);
    b.prepare (44100.0, 512, 2);
    const auto gainsA = r.gains (a, s, 3 * 44100).left;
    s.seed = 2;
    const auto gainsB = r.gains (b, s, 3 * 44100).left;

    EXPECT_FALSE (onsets (gainsA).empty());
    EXPECT_FALSE (onsets (gainsB).empty());
    EXPECT_NE (onsets (gainsA), onsets (gainsB));
}

TEST (DropoutEngineDeterminism, LaneGainsDoNotDependOnTheHostBlockSize)
{
    struct Case
    {
        const char* name;
        int grid;
        bool hostPositions;
    };
    const Case cases[] = {{"free running", 0, false}, {"sixteenths with host positions", 2, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = clean();
        s.chance = 0.7f;
        s.grid = c.grid;
        s.stereo = true;
        s.length = 40.0f;

        std::vector<Stereo> results;
        for (int block : {512, 1, 37, 511, 4096})
        {
            DropoutEngine e;
            e.prepare (48000.0, 512, 2);
            Renderer r;
            r.blockSize = block;
            r.hostPositions = c.hostPositions;
            results.push_back (r.gains (e, s, 2 * 48000));
        }

        EXPECT_GT (onsets (results[0].left).size(), 3u);
        for (size_t i = 1; i < results.size(); ++i)
        {
            EXPECT_EQ (results[i].left, results[0].left);
            EXPECT_EQ (results[i].right, results[0].right);
        }
    }
}

TEST (DropoutEngineLanes, ChanceZeroNeverStartsAnEvent)
{
    for (int grid = 0; grid < 3; ++grid)
    {
        SCOPED_TRACE (grid);
        auto s = clean();
        s.grid = grid;
        s.stereo = true;
        DropoutEngine e;
        e.prepare (44100.0, 512, 2);
        const auto g = Renderer{}.gains (e, s, 3 * 44100);
        EXPECT_TRUE (std::all_of (g.left.begin(), g.left.end(), [] (float x) { return x == 1.0f; }));
        EXPECT_TRUE (std::all_of (g.right.begin(), g.right.end(), [] (float x) { return x == 1.0f; }));
    }
}

TEST (DropoutEngineLanes, GridStartsOnEveryLineAt120BpmAnd48k)
{
    struct Case
    {
        int grid;
        int step;
        bool hostPositions;
    };
    const Case cases[] = {{1, 12000, true}, {1, 12000, false}, {2, 6000, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "grid " << c.grid << " host " << c.hostPositions);
        auto s = clean();
        s.chance = 1.0f;
        s.grid = c.grid;
        s.length = 20.0f;
        DropoutEngine e;
        e.prepare (48000.0, 512, 2);
        Renderer r;
        r.hostPositions = c.hostPositions;

        std::vector<int> expected;
        for (int at = 0; at < 48000; at += c.step)
            expected.push_back (at);
        EXPECT_EQ (onsets (r.gains (e, s, 48000).left), expected);
    }
}

TEST (DropoutEngineLanes, APositionInsideAGridStepWaitsForTheNextLine)
{
    struct Case
    {
        const char* name;
        bool playingBefore;
        double jumpTo;
        int nextLine;
    };
    // Eighths at 120 BPM and 48 kHz: 24000 samples per quarter note.
    const Case cases[] = {{"first block mid-step", false, 0.25, 6000},
                          {"jump while playing", true, 3.1, 9600}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = clean();
        s.chance = 1.0f;
        s.grid = 1;
        s.length = 20.0f;
        DropoutEngine e;
        e.prepare (48000.0, 512, 2);
        Renderer r;
        r.hostPositions = true;
        if (c.playingBefore)
        {
            ASSERT_EQ (onsets (r.gains (e, s, 20000).left), (std::vector<int>{0, 12000}));
        }

        r.startPpq = c.jumpTo;
        EXPECT_EQ (onsets (r.gains (e, s, c.nextLine + 12000).left), (std::vector<int>{c.nextLine}));
    }
}

TEST (DropoutEngineLanes, EventLengthsLieWithinHalfAndOneAndAHalfTimesTheLength)
{
    auto s = clean();
    s.chance = 1.0f;
    s.length = 100.0f;
    s.seed = 77;
    DropoutEngine e;
    e.prepare (48000.0, 512, 2);
    const auto g = Renderer{}.gains (e, s, 20 * 48000).left;

    int shortest = 1 << 30, longest = 0, events = 0;
    for (int at : onsets (g))
    {
        int rise = at + 1;
        while (rise < (int) g.size() && g[(size_t) rise] <= g[(size_t) rise - 1])
            ++rise;
        if (rise == (int) g.size())
            break;

        // The gain starts rising on the sample after the count ran out.
        const int length = rise - at;
        const double u = DropoutEngine::uniform (s.seed, 0, at, 3);
        EXPECT_EQ (length, std::llround ((u + 0.5) * 4800.0));
        EXPECT_GE (length, 2400);
        EXPECT_LE (length, 7200);
        shortest = std::min (shortest, length);
        longest = std::max (longest, length);
        ++events;
    }
    EXPECT_GT (events, 40);
    EXPECT_LT (shortest, 3000);
    EXPECT_GT (longest, 6600);
}

TEST (DropoutEngineLanes, AHeldTriggerHoldsTheGapAndItsReleaseRampsUpIn3ms)
{
    auto s = clean();
    s.trigger = true;
    DropoutEngine e;
    e.prepare (48000.0, 512, 2);
    Renderer r;

    // Far longer than the longest event of the length setting.
    const auto held = r.gains (e, s, 2 * 48000).left;
    EXPECT_LT (held[0], 1.0f);
    for (size_t i = 150; i < held.size(); ++i)
        ASSERT_EQ (held[i], 0.0f) << i;

    s.trigger = false;
    const auto released = r.gains (e, s, 1000).left;
    EXPECT_EQ (released[0], 0.0f);
    int rampSamples = 0;
    for (size_t i = 1; i < released.size() && released[i] < 1.0f; ++i)
    {
        ASSERT_GT (released[i], released[i - 1]);
        ++rampSamples;
    }
    EXPECT_GE (rampSamples, 143); // 3 ms at 48 kHz is 144 steps of 1/144
    EXPECT_LE (rampSamples, 144);
    EXPECT_EQ (released.back(), 1.0f);
}

TEST (DropoutEngineLanes, StereoGivesTheRightChannelItsOwnLane)
{
    auto s = clean();
    s.chance = 0.8f;
    Renderer r;

    DropoutEngine mono, stereo;
    mono.prepare (44100.0, 512, 2);
    stereo.prepare (44100.0, 512, 2);
    const auto together = r.gains (mono, s, 3 * 44100);
    s.stereo = true;
    const auto apart = r.gains (stereo, s, 3 * 44100);

    EXPECT_EQ (together.left, together.right);
    EXPECT_FALSE (onsets (apart.right).empty());
    EXPECT_NE (onsets (apart.left), onsets (apart.right));
    // Lane 0 draws the same with lane 1 running beside it.
    EXPECT_EQ (apart.left, together.left);
}
