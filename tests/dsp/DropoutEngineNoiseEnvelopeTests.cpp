// The click, crash and hiss envelopes of both lanes, sample by sample, against a model built from
// their definitions: when each envelope is started and released, its shape, and for the clicks the
// rate per gap type, its windows and the draws with salt 6.
#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace enginetest;
using Env = DropoutEngine::Artefacts;

namespace
{
constexpr double rate = 16000.0;
constexpr float lengthMs = 100.0f;

// Attack, decay, sustain level, release.
const juce::ADSR::Parameters clickShape{0.0001f, 0.0015f, 0.0f, 0.001f};
const juce::ADSR::Parameters crashShape{0.001f, 0.12f, 0.35f, 0.04f};
const juce::ADSR::Parameters hissShape{0.005f, 0.0f, 1.0f, 0.08f};

/** One lane's event, started by a trigger pressed for the first sample of a reset engine. */
struct TriggeredEvent
{
    std::int64_t end; // the sample whose step releases the gap

    TriggeredEvent (int seed, int lane)
    {
        const auto length = std::max<std::int64_t> (
            1, std::llround ((DropoutEngine::uniform (seed, lane, 0, 4) + 0.5) * lengthMs * 0.001 * rate));
        // The trigger still holds the gap on sample 0; the count runs out on sample length - 1.
        end = std::max<std::int64_t> (1, length - 1);
    }

    /** The lane's counters as the click rate sees them on sample k: after the lane's step. */
    std::int64_t sinceStart (std::int64_t k) const { return k <= end ? k + 1 : -1; }
    std::int64_t sinceEnd (std::int64_t k) const { return k > end ? k - end : DropoutEngine::Lane::longAgo; }
};

/** Clicks per second on sample k for a gap type whose weight has settled at 1. */
float clickRate (int type, const TriggeredEvent& event, std::int64_t k)
{
    const auto inFirst = [&] (double seconds)
    { return event.sinceStart (k) >= 0 && (double) event.sinceStart (k) < seconds * rate; };

    float clicks = 0.0f;
    if (type == 0 && inFirst (0.04))
        clicks += 300.0f;
    if (type == 4 && ((double) event.sinceEnd (k) < 0.04 * rate || inFirst (0.04)))
        clicks += 300.0f;
    if ((type == 3 || type == 5) && inFirst (0.02))
        clicks += 150.0f;
    return clicks;
}

bool clicks (int type, int seed, int lane, const TriggeredEvent& event, std::int64_t k)
{
    const float r = clickRate (type, event, k);
    return r > 0.0f && (double) r / rate > DropoutEngine::uniform (seed, lane, k, 6);
}

/** The three envelopes of one lane as their definitions drive them. */
struct LaneModel
{
    int type, seed, lane;
    TriggeredEvent event;
    juce::ADSR click, crash, hiss;

    LaneModel (int t, int s, int l)
        : type (t)
        , seed (s)
        , lane (l)
        , event (s, l)
    {
        const auto shape = [] (juce::ADSR& env, const juce::ADSR::Parameters& p)
        {
            env.setSampleRate (rate);
            env.setParameters (p);
        };
        shape (click, clickShape);
        shape (crash, crashShape);
        shape (hiss, hissShape);
    }

    /** Outputs after sample k: click, crash, hiss. */
    std::array<float, 3> step (std::int64_t k)
    {
        if (k == 0)
        {
            crash.noteOn();
            hiss.noteOn();
        }
        if (k == event.end)
        {
            crash.noteOff();
            hiss.noteOff();
        }
        if (clicks (type, seed, lane, event, k))
            click.noteOn();
        return {click.getNextSample(), crash.getNextSample(), hiss.getNextSample()};
    }
};

/** The first seed from `from` on whose event clicks at least twice on both lanes for every type
    that clicks, so that no clicking case passes for want of clicks. */
int seedWithClicks (int from)
{
    for (int seed = from;; ++seed)
    {
        bool enough = true;
        for (int type : {0, 3, 4, 5})
            for (int lane = 0; lane < 2; ++lane)
            {
                const TriggeredEvent event (seed, lane);
                int n = 0;
                for (std::int64_t k = 0; k < event.end + (std::int64_t) (0.05 * rate); ++k)
                    n += clicks (type, seed, lane, event, k) ? 1 : 0;
                enough = enough && n >= 2;
            }
        if (enough)
            return seed;
    }
}
} // namespace

TEST (DropoutEngineNoiseEnvelopes, ClicksCrashAndHissFollowTheirDefinitionsInEveryGapType)
{
    const char* const typeNames[] = {"Silence", "Stutter", "Crush", "Warble", "Static", "Tape"};

    for (const int seed : {seedWithClicks (1), seedWithClicks (500)})
        for (int type = 0; type < 6; ++type)
        {
            SCOPED_TRACE (juce::String (typeNames[type]) + ", seed " + juce::String (seed));
            auto s = clean();
            s.type = type;
            s.seed = seed;
            s.length = lengthMs;
            s.stereo = true;

            DropoutEngine e;
            e.prepare (rate, 512, 2);
            LaneModel models[] = {{type, seed, 0}, {type, seed, 1}};
            const auto samples =
                std::max (models[0].event.end, models[1].event.end) + (std::int64_t) (0.12 * rate);

            // One sample per call, so every envelope output can be read after its step.
            std::int64_t k = 0;
            juce::String firstDifference;
            float loudestClick = 0.0f;
            Renderer r;
            r.blockSize = 1;
            r.after = [&] (DropoutEngine& engine, int, int)
            {
                for (int lane = 0; lane < 2; ++lane)
                {
                    const auto want = models[lane].step (k);
                    loudestClick = std::max (loudestClick,
                                             DropoutEngineProbe::envelopeOutput (engine, lane, Env::click));
                    const Env::Envelope which[] = {Env::click, Env::crash, Env::hiss};
                    const char* const names[] = {"click", "crash", "hiss"};
                    for (size_t i = 0; i < 3; ++i)
                        if (firstDifference.isEmpty() &&
                            DropoutEngineProbe::envelopeOutput (engine, lane, which[i]) != want[i])
                            firstDifference << names[i] << " of lane " << lane << " on sample " << k;
                }
                ++k;
            };

            const auto in = noiseSignal ((int) samples, 31);
            s.trigger = true;
            r.run (e, s, {in.begin(), in.begin() + 1}, {in.begin(), in.begin() + 1});
            s.trigger = false;
            r.run (e, s, {in.begin() + 1, in.end()}, {in.begin() + 1, in.end()});
            ASSERT_EQ (k, samples);
            EXPECT_EQ (firstDifference, "");

            const bool clicking = type == 0 || type == 3 || type == 4 || type == 5;
            EXPECT_EQ (loudestClick > 0.0f, clicking);
        }
}
