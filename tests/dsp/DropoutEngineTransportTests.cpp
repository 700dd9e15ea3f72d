#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;
constexpr double samplesPerQuarter = 24000.0; // 120 BPM at 48 kHz

/** The first index at which two renders differ in either channel, or -1. */
int firstDifference (const Stereo& a, const Stereo& b)
{
    for (size_t i = 0; i < a.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return (int) i;
    return a.left.size() == b.left.size() ? -1 : (int) std::min (a.left.size(), b.left.size());
}

Stereo render (DropoutEngine& e, const DropoutSettings& s, int n, bool hostPositions, double startPpq,
               unsigned inputSeed)
{
    Renderer r;
    r.blockSize = 480;
    r.hostPositions = hostPositions;
    r.startPpq = startPpq;
    return r.run (e, s, noiseSignal (n, inputSeed), noiseSignal (n, inputSeed + 1));
}
} // namespace

TEST (DropoutEngineTransport, AStartOrAJumpRendersAsAFreshEngineWouldFromThatPosition)
{
    constexpr double startPpq = 5.3;
    const auto startSample = std::llround (startPpq * samplesPerQuarter);

    // What ran before the transport started at startPpq: other audio in the effects, filters and
    // stutter, another seed, and (where held) the lanes in a gap with their envelopes sounding.
    // The smoothers keep running through a restart, so the settings they follow are the render's.
    struct History
    {
        const char* name;
        bool leavesAGap;
        std::function<void (DropoutEngine&, const DropoutSettings&)> run;
    };
    const auto held = [] (DropoutSettings s)
    {
        s.trigger = true;
        s.seed = 4321;
        return s;
    };
    const History histories[] = {
        {"the transport stood and the engine ran free", true,
         [&] (DropoutEngine& e, const DropoutSettings& s) { render (e, held (s), 20000, false, 0.0, 10); }},
        {"it stood exactly where it starts again", true,
         [&] (DropoutEngine& e, const DropoutSettings& s)
         {
             render (e, held (s), 2400, true, startPpq - 4800 / samplesPerQuarter, 12);
             render (e, held (s), 2400, false, 0.0, 14);
         }},
        {"it played elsewhere and located", true,
         [&] (DropoutEngine& e, const DropoutSettings& s) { render (e, held (s), 15000, true, 11.0, 16); }},
        {"it played on from the start and looped back", false,
         [&] (DropoutEngine& e, const DropoutSettings& s) { render (e, s, 30000, true, startPpq, 18); }},
    };

    auto warble = DropoutSettings{};
    warble.chance = 1.0f;
    warble.type = 3;
    warble.stereo = true;
    for (const auto& s : {heavy (1), warble})
    {
        DropoutEngine fresh;
        fresh.prepare (rate, 480, 2);
        const auto expected = render (fresh, s, 24000, true, startPpq, 20);

        for (const auto& h : histories)
        {
            SCOPED_TRACE (testing::Message() << h.name << ", type " << s.type);
            DropoutEngine e;
            e.prepare (rate, 480, 2);
            h.run (e, s);
            if (h.leavesAGap)
            {
                ASSERT_EQ (DropoutEngineProbe::lane (e, 0).state, DropoutEngine::Lane::gap);
            }

            EXPECT_EQ (firstDifference (render (e, s, 24000, true, startPpq, 20), expected), -1);
            EXPECT_EQ (DropoutEngineProbe::samplePos (e), startSample + 24000);
        }
    }
}

TEST (DropoutEngineTransport, OnlyAStartOrABreakInThePositionRestartsTheLanes)
{
    struct Call
    {
        bool hasPosition;
        std::int64_t samplePosition;
        double ppq;
        double bpm;
        int n;
    };
    struct Case
    {
        const char* name;
        std::vector<Call> calls;
        bool restarts;
    };
    // The first call plays from a grid line at sample 48000 and starts a long event there; the
    // calls of each case follow it. A restart leaves the lane open: each case ends mid grid step.
    const auto at = [] (std::int64_t sample) { return (double) sample / samplesPerQuarter; };
    const Case cases[] = {
        {"the next block", {{true, 48512, at (48512), 120.0, 512}}, false},
        {"the next block in pieces split at notes",
         {{true, 48512, at (48512), 120.0, 100}, {true, 48612, at (48612), 120.0, 412}},
         false},
        {"a tempo change", {{true, 48512, at (48512), 90.0, 512}}, false},
        {"a host of sample positions only, at a tempo change",
         {{true, 48512, 48512.0 / rate * 90.0 / 60.0, 90.0, 512}},
         false},
        {"a host of quarter notes only, its derived sample one off",
         {{true, 48513, at (48512), 120.0, 512}},
         false},
        {"the transport stops", {{false, 0, 0.0, 120.0, 512}}, false},
        {"it stops and starts again where it stopped",
         {{false, 0, 0.0, 120.0, 512}, {true, 49024, at (49024), 120.0, 512}},
         true},
        {"a locate", {{true, 200000, at (200000), 120.0, 512}}, true},
        {"a loop back", {{true, 48100, at (48100), 120.0, 512}}, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DropoutEngine e;
        e.prepare (rate, 512, 2);
        auto s = clean();
        s.chance = 1.0f;
        s.grid = 1;
        s.length = 1000.0f;

        juce::AudioBuffer<float> buffer (2, 512);
        const auto play = [&] (const Call& call)
        {
            s.hasPosition = call.hasPosition;
            s.samplePosition = call.samplePosition;
            s.ppqPosition = call.ppq;
            s.bpm = call.bpm;
            buffer.setSize (2, call.n, false, false, true);
            buffer.clear();
            e.process (buffer, s);
        };

        play ({true, 48000, at (48000), 120.0, 512});
        ASSERT_EQ (DropoutEngineProbe::lane (e, 0).state, DropoutEngine::Lane::gap);
        for (const auto& call : c.calls)
            play (call);

        const auto& lane = DropoutEngineProbe::lane (e, 0);
        if (c.restarts)
        {
            EXPECT_EQ (lane.state, DropoutEngine::Lane::open);
            EXPECT_EQ (lane.sinceStart, -1);
        }
        else
        {
            EXPECT_EQ (lane.state, DropoutEngine::Lane::gap);
            EXPECT_EQ (lane.sinceStart, 512 + 512);
        }
    }
}

TEST (DropoutEngineTransport, APositionAtTheEndOfTheRangeRunsOnAcrossIt)
{
    // A host may send any position. Past the largest one the count wraps round to the smallest, as a
    // host's own 64-bit count would, and a held dropout goes on across it.
    constexpr auto last = std::numeric_limits<std::int64_t>::max();
    constexpr int n = 512;
    const std::int64_t positions[] = {last - 700, last - 188, std::numeric_limits<std::int64_t>::min() + 323};
    for (int type = 0; type < 6; ++type)
        for (int grid : {0, 2})
        {
            SCOPED_TRACE (testing::Message() << "type " << type << ", grid " << grid);
            DropoutEngine e;
            e.prepare (rate, n, 2);
            auto s = heavy (type);
            s.trigger = true;
            s.grid = grid;
            s.hasPosition = true;
            const auto in = noiseSignal (n, 40, 1.0f);
            juce::AudioBuffer<float> buffer (2, n);
            std::int64_t sinceStart = -1;
            for (size_t b = 0; b < std::size (positions); ++b)
            {
                s.samplePosition = positions[b];
                s.ppqPosition = (double) positions[b] / samplesPerQuarter;
                buffer.copyFrom (0, 0, in.data(), n);
                buffer.copyFrom (1, 0, in.data(), n);
                e.process (buffer, s);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << b;

                const auto now = DropoutEngineProbe::lane (e, 0).sinceStart;
                ASSERT_GE (now, 0) << "the held dropout ended at block " << b;
                if (b > 0)
                {
                    EXPECT_EQ (now, sinceStart + n) << "the lanes restarted at block " << b;
                }
                sinceStart = now;
            }
        }
}
