#include "editor/EditorTestSupport.h"

#include <cmath>
#include <thread>

using namespace editortest;

namespace
{
/** Counts the gestures the host would see, per parameter index. */
struct GestureCounter : public juce::AudioProcessorListener
{
    // Registers on construction and deregisters on destruction, so the counter must be destroyed
    // before the processor it refers to.
    explicit GestureCounter (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        // operator[] starts a missing entry at zero, so an index that never had a gesture reads as
        // 0 in the checks.
        ++begins[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[index];
    }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends;
};

int indexOf (const char* id)
{
    // The position in the id table serves as the host's parameter index, so the counts fit only
    // while the processor numbers its parameters in the same order. An unknown id gives -1, which
    // has no gestures, so a check that expects one fails.
    for (int i = 0; i < HLVDParams::numParameters; ++i)
        if (juce::String (HLVDParams::ids[i]) == id)
            return i;
    return -1;
}

struct Refresh : public EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = open();
    }

    /** One timer tick, `ms` after the previous one as a 30 Hz timer would be. */
    void tick (double ms = 1000.0 / 30.0)
    {
        // Moves the last tick back in time so the callback measures about `ms` without the test
        // having to sleep. A stored time of 0 is left alone, because it marks an editor that has
        // not ticked yet and the first tick has its own rule.
        if (editor->lastTickMs > 0.0)
            editor->lastTickMs = juce::Time::getMillisecondCounterHiRes() - ms;
        editor->timerCallback();
    }

    /** Installs a recorder of the repaints a component asks for (it then paints nothing itself). */
    static kittest::RepaintRecorder& record (juce::Component& c)
    {
        // The component takes ownership of the recorder, so the returned reference is good only
        // until another image is set or the component is destroyed.
        auto* recorder = new kittest::RepaintRecorder();
        c.setCachedComponentImage (recorder);
        recorder->areas.clear(); // installing it repaints once
        return *recorder;
    }

    DropoutEngine& engine() { return processor.getEngine(); }

    // Being a member of the derived fixture, the editor is destroyed before anything the base
    // fixture holds.
    std::unique_ptr<TesselEditor> editor;
};

TEST_F (Refresh, AChangeFromAnotherThreadOnlyRaisesTheFlagAndTheNextTickFollows)
{
    // Settles the editor first, so the recorders installed below see only the repaints caused by
    // the changes from the other thread.
    tick();
    EXPECT_FALSE (editor->paramsDirty.load());
    std::vector<kittest::RepaintRecorder*> knobs;
    for (const auto* id : {"chance", "length", "damage", "type", "noise", "mix", "seed"})
        knobs.push_back (&record (*editor->knobFor (id)));

    std::thread host (
        [this]
        {
            automate ("input", 6.0f);
            automate ("stereo", 1.0f);
            automate ("grid", 2.0f);
            automate ("bypass", 1.0f);
        });
    // Joining before the checks makes them deterministic: all four changes have arrived, yet the
    // flag is the only thing in the editor that may have moved.
    host.join();

    EXPECT_TRUE (editor->paramsDirty.load());
    for (auto* k : knobs)
        EXPECT_TRUE (k->areas.isEmpty());
    EXPECT_FALSE (editor->stereoKey.getToggleState());
    EXPECT_EQ (editor->gridKeys.selected, 0);
    EXPECT_TRUE (editor->engageKey.on);

    tick();
    EXPECT_FALSE (editor->paramsDirty.load());
    // Four changes lead to one repaint per knob, because the flag merges them into a single
    // refresh. None of the four belongs to a knob in this list, so a refresh reaches knobs whose
    // own value stayed the same.
    for (auto* k : knobs)
        EXPECT_EQ (k->areas.size(), 1);
    EXPECT_TRUE (editor->stereoKey.getToggleState());
    EXPECT_EQ (editor->gridKeys.selected, 2);
    EXPECT_FALSE (editor->engageKey.on);

    // Nothing changed: no knob repaints.
    tick();
    for (auto* k : knobs)
        EXPECT_EQ (k->areas.size(), 1);
}

TEST_F (Refresh, KeysShowTheProcessorsState)
{
    int gridChanges = 0;
    // Takes the place of the editor's own handler. The count must still be 0 after the grid case,
    // which shows that following the parameter does not fire the callback and so cannot come back
    // as a new edit.
    editor->gridKeys.onChange = [&] (int) { ++gridChanges; };
    // The cases run in order and build on each other: undo needs the edit before it, the
    // automation case needs the redo step that undo left, and "engaged" reverses "bypass". The
    // last case leaves bypassParam null for the check after the loop, so reordering or removing a
    // case changes what the later ones test.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    } cases[] = {
        {"slot B", [&] { processor.selectCompareSlot (HLVDProcessor::Slot::B); },
         [&] { return editor->bKey.on && !editor->aKey.on; }},
        {"slot A", [&] { processor.selectCompareSlot (HLVDProcessor::Slot::A); },
         [&] { return editor->aKey.on && !editor->bKey.on; }},
        {"an edit",
         [&]
         {
             auto& p = param ("chance");
             p.beginChangeGesture();
             p.setValueNotifyingHost (0.9f);
             p.endChangeGesture();
         },
         [&] { return editor->undoKey.isEnabled() && !editor->redoKey.isEnabled(); }},
        {"undo", [&] { processor.getHistory().undo(); },
         [&] { return !editor->undoKey.isEnabled() && editor->redoKey.isEnabled(); }},
        {"automation after undo", [&] { automate ("mix", 0.3f); },
         [&] { return !editor->undoKey.isEnabled() && !editor->redoKey.isEnabled(); }},
        {"a user preset", [&] { processor.setUserPresetName ("Mine"); },
         [&] { return editor->presetField.presetName == "Mine" && editor->presetField.tag == "USER"; }},
        {"program 5",
         [&]
         {
             processor.setUserPresetName ({});
             processor.setCurrentProgram (5);
         },
         [&]
         {
             return editor->presetField.presetName == processor.getProgramName (5) &&
                    editor->presetField.tag == "FACTORY";
         }},
        {"bypass", [&] { automate ("bypass", 1.0f); }, [&] { return !editor->engageKey.on; }},
        {"engaged", [&] { automate ("bypass", 0.0f); }, [&] { return editor->engageKey.on; }},
        {"grid 1/16", [&] { automate ("grid", 2.0f); }, [&] { return editor->gridKeys.selected == 2; }},
        {"stereo", [&] { automate ("stereo", 1.0f); }, [&] { return editor->stereoKey.getToggleState(); }},
        {"trigger", [&] { automate ("trigger", 1.0f); }, [&] { return editor->triggerKey.getToggleState(); }},
        {"no bypass parameter",
         [&]
         {
             automate ("bypass", 1.0f); // the key would go dark with the parameter
             editor->bypassParam = nullptr;
         },
         [&] { return editor->engageKey.on; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        tick();
        EXPECT_TRUE (c.shown());
    }
    EXPECT_EQ (gridChanges, 0);

    // Without the parameter the engage key does nothing.
    automate ("bypass", 1.0f);
    editor->toggleBypass();
    EXPECT_EQ (param ("bypass").getValue(), 1.0f);
}

TEST_F (Refresh, TheLearnedKnobIsHighlightedWithinOneTick)
{
    // "grid" and the empty id match none of the seven knobs, so all must be dark, which also shows
    // that the highlight from "seed" is cleared. The four cases fall on ticks 1 to 4 and so cover
    // both meter and animation steps.
    for (const auto* id : {"damage", "seed", "grid", ""})
    {
        SCOPED_TRACE (id);
        editor->learnParam = id;
        tick();
        for (const auto* k : {"chance", "length", "damage", "type", "noise", "mix", "seed"})
            EXPECT_EQ (editor->knobFor (k)->learn, juce::String (k) == id) << k;
    }
}

TEST_F (Refresh, TheFirstTickAssumes30HzAndAStallCountsAtMostAQuarterSecond)
{
    EXPECT_EQ (editor->lastTickMs, 0.0);
    editor->timerCallback(); // tick 1: a meter step, glowAge keeps what it gathered
    EXPECT_FLOAT_EQ (editor->glowAge, 1.0f / 30.0f);
    tick(); // tick 2: the animation step starts the count again
    EXPECT_EQ (editor->glowAge, 0.0f);
    tick (2000.0);
    // Tick 3 is a meter step again, so the age is not reset after it grows; the 2 s gap is counted
    // as only 0.25 s.
    EXPECT_FLOAT_EQ (editor->glowAge, 0.25f);
}

TEST_F (Refresh, TheOutputPeakMapsOntoTheGlowScale)
{
    // The scale is linear in decibels from -50 dB (0) to -6 dB (1) and clamped at both ends. For
    // example, -28 dB gives (50 - 28) / 44 = 0.5, while a peak of 2.0, about +6 dB, stays at 1.
    struct Case
    {
        float peak, level;
    } cases[] = {{0.0f, 0.0f},
                 {std::pow (10.0f, -6.0f / 20.0f), 1.0f},
                 {std::pow (10.0f, -50.0f / 20.0f), 0.0f},
                 {std::pow (10.0f, -28.0f / 20.0f), 0.5f},
                 {2.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        // Starts each case from dark, so a level reached in the case before cannot hide a wrong
        // result.
        editor->glowPeak = editor->lightPeak = 0.0f;
        editor->tick = 0; // the next tick is a meter step, which keeps the peak
        engine().outPeakMax = c.peak;
        tick();
        EXPECT_NEAR (editor->glowPeak, c.level, 1e-5f);
        EXPECT_NEAR (editor->lightPeak, c.level, 1e-5f);
        EXPECT_EQ (engine().outPeakMax.load(), 0.0f); // taken
    }
}

TEST_F (Refresh, TheGlowFollowsTheSignalAndGoesOutAtADropout)
{
    auto& areas = record (editor->content).areas;
    // The check looks for exactly this rectangle among the recorded ones, not for an area that
    // merely covers it. The noise picture test repeats the same numbers, so a change of layout
    // affects both.
    const juce::Rectangle<int> signal (409, 206, 222, 142);
    tick(); // a meter step

    engine().outPeakMax = 0.5012f; // -6 dB
    tick();
    EXPECT_NEAR (editor->glow, 1.0f, 1e-4f);
    EXPECT_TRUE (areas.contains (signal));

    // Silence: the glow decays with a 0.3 s time constant and repaints while it moves.
    areas.clear();
    // Two ticks contain one animation step, which covers 2/30 s: exp(-0.0667 / 0.3) is about 0.80.
    tick();
    tick();
    EXPECT_NEAR (editor->glow, std::exp (-2.0f / 30.0f / 0.3f), 1e-3f);
    EXPECT_TRUE (areas.contains (signal));

    // A dropout deeper than one half puts it out at once.
    engine().outPeakMax = 0.5012f;
    // The output is fed at full level together with the dropout, so the glow can reach 0 only
    // because the dropout overrides the signal; plain decay would not get there in two ticks.
    engine().dropMeter = 0.6f;
    tick();
    tick();
    EXPECT_EQ (editor->glow, 0.0f);

    // Dark and still: nothing to repaint.
    areas.clear();
    // Eight ticks give four animation steps. The glow area must stay out of them, while the
    // separate light may still be fading and repaint its own rectangle.
    for (int i = 0; i < 8; ++i)
        tick();
    EXPECT_FALSE (areas.contains (signal));
    for (const auto& a : areas)
        EXPECT_EQ (a, juce::Rectangle<int> (280, 40, 400, 108)); // only the light going out
}

TEST_F (Refresh, ASteadySignalGivesASteadyGlowAndAFallingOneDecaysOntoIt)
{
    auto& areas = record (editor->content).areas;
    const juce::Rectangle<int> signal (409, 206, 222, 142);
    const auto level = 30.0f / 44.0f; // -20 dB on the glow's scale
    // The audio thread raises the meter again between every two ticks.
    const auto tickWith = [&] (float peak)
    {
        engine().outPeakMax = peak;
        tick();
    };
    tickWith (0.1f);
    tickWith (0.1f); // the first animation step
    EXPECT_NEAR (editor->glow, level, 1e-4f);

    areas.clear();
    for (int i = 0; i < 30; ++i)
    {
        tickWith (0.1f);
        EXPECT_NEAR (editor->glow, level, 1e-4f) << "tick " << i;
    }
    EXPECT_FALSE (areas.contains (signal)) << "a steady glow needs no repaint";

    // From full scale down to the steady level: one step of decay, then it rests on the level.
    tickWith (0.5012f);
    tickWith (0.5012f);
    EXPECT_NEAR (editor->glow, 1.0f, 1e-4f);
    tickWith (0.1f);
    tickWith (0.1f);
    EXPECT_NEAR (editor->glow, std::exp (-2.0f / 30.0f / 0.3f), 1e-3f);
    for (int i = 0; i < 4; ++i)
        tickWith (0.1f);
    EXPECT_NEAR (editor->glow, level, 1e-4f);
}

TEST_F (Refresh, NoisePicturesFollowTheNoiseKnobWhileTheSignalDrops)
{
    // The cases sit on both sides of each limit: 0.02 still shows no picture, 0.021 shows the
    // first, and the next two begin just above one third and two thirds. The last case has full
    // noise but an input of about -70 dB, too quiet for a picture.
    struct Case
    {
        float noise, input;
        int variant;
    } cases[] = {{0.02f, 0.1f, 0},  {0.021f, 0.1f, 1}, {0.33f, 0.1f, 1}, {0.34f, 0.1f, 2},
                 {0.667f, 0.1f, 2}, {0.668f, 0.1f, 3}, {1.0f, 0.1f, 3},  {1.0f, 0.0003f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noise);
        automate ("noise", c.noise);
        editor->tick = 1; // the next tick is an animation step
        engine().dropMeter = 0.8f;
        engine().inPeak[0] = c.input;
        tick();
        EXPECT_EQ (editor->variant, c.variant);
        EXPECT_EQ (engine().inPeak[0].load(), c.input); // read, not taken
    }

    // While a picture shows the area repaints at every animation step and the frames cycle.
    engine().inPeak[0] = 0.1f;
    auto& areas = record (editor->content).areas;
    // Five steps over four frames must end on the frame they began with. The starting frame is
    // read rather than assumed, because the cases above have already advanced it.
    std::vector<int> phases;
    for (int step = 0; step < 5; ++step)
    {
        areas.clear();
        editor->tick = 1;
        // Fed again before every step, because a step uses the dropout value up. The step after
        // this loop gets none, and that alone ends the picture, as the input peak is still 0.1.
        engine().dropMeter = 0.8f;
        tick();
        EXPECT_TRUE (areas.contains ({409, 206, 222, 142}));
        phases.push_back (editor->noisePhase);
    }
    const auto first = phases.front();
    EXPECT_EQ (phases, std::vector<int> ({first, (first + 1) % 4, (first + 2) % 4, (first + 3) % 4, first}));

    // When it ends the area repaints once more, then no longer.
    areas.clear();
    editor->tick = 1;
    tick();
    EXPECT_EQ (editor->variant, 0);
    EXPECT_TRUE (areas.contains ({409, 206, 222, 142}));
}

TEST_F (Refresh, DenseDisplaysStepAtHalfTheRate)
{
    // Width times display scale decides the rate: 1440 x 1.0 still steps every 2 ticks, while 1200
    // x 1.25 = 1500 already steps every 4.
    struct Case
    {
        int width;
        double displayScale;
        int stepWidth;
    } cases[] = {{960, 1.0, 2}, {1440, 1.0, 2}, {1920, 1.0, 4}, {960, 2.0, 4}, {1200, 1.25, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " at " + juce::String (c.displayScale));
        // The old editor goes before the display is replaced, and the new one starts with a fresh
        // tick counter, which the tick numbers below rely on.
        editor.reset();
        screen = display (2560, 1600, c.displayScale);
        editor = open();
        editor->setSize (c.width, c.width * 5 / 8);

        // Meter steps add their period to the silence; the light step takes the level at once.
        std::vector<int> meterTicks, lightTicks;
        for (int t = 1; t <= 16; ++t)
        {
            const auto silent = editor->silentSeconds;
            const auto envelope = editor->lightEnv;
            engine().outPeakMax = 0.5012f;
            tick();
            // The silence time grows although outPeakMax is loud, since the per-channel peaks are
            // never fed here. That makes it a usable mark for meter steps.
            if (editor->silentSeconds > silent)
            {
                meterTicks.push_back (t);
                EXPECT_NEAR (editor->silentSeconds - silent, c.stepWidth / 30.0f, 1e-5f);
            }
            if (editor->lightEnv != envelope)
                lightTicks.push_back (t);
        }
        const auto w = c.stepWidth;
        std::vector<int> meters, lights;
        // With a width of 2 the meters step on ticks 1, 3, 5 up to 15 and the light on 4, 8, 12
        // and 16. With a width of 4 the meters step on 2, 6, 10 and 14 and the light on 8 and 16,
        // so the two never share a tick.
        for (int t = w / 2; t <= 16; t += w)
            meters.push_back (t);
        for (int t = 2 * w; t <= 16; t += 2 * w)
            lights.push_back (t);
        EXPECT_EQ (meterTicks, meters);
        EXPECT_EQ (lightTicks, lights);
    }
}

TEST_F (Refresh, MetersFallAtTheirOwnRateWhenFedSilence)
{
    for (const auto scale : {1.0, 2.0})
    {
        SCOPED_TRACE (scale);
        editor.reset();
        screen = display (1920, 1200, scale);
        editor = open();
        const auto period = (scale > 1.0 ? 4.0f : 2.0f) / 30.0f;

        // A peak of 1.0 is 0 dB. It is stored once only, so every later meter step finds silence
        // and the level falls freely.
        for (auto* p : {&engine().outPeak[0], &engine().outPeak[1], &engine().inPeak[0]})
            p->store (1.0f);
        // Counting starts at -1 because the first change of level is the jump up to 0 dB; that
        // becomes step 0 and the fall is measured from there.
        int steps = -1, lastDotOut = 0, readoutOff = 0;
        // The limit of 200 ticks keeps a readout that never clears from hanging the test;
        // readoutOff then stays 0 and the last check fails.
        for (int t = 0; t < 200 && readoutOff == 0; ++t)
        {
            const auto before = editor->outMeter.levelL;
            tick();
            if (editor->outMeter.levelL == before)
                continue;
            ++steps; // a meter step
            EXPECT_NEAR (editor->outMeter.levelL, -26.0f * period * (float) steps, 1e-3f);
            EXPECT_EQ (editor->outMeter.levelR, editor->outMeter.levelL);
            if (lastDotOut == 0 && tessel::LedMeter::litCount (editor->outMeter.levelL) == 0)
                lastDotOut = steps;
            if (tessel::LedMeter::readoutText (editor->outMeter.readoutDb) == "-INF DB")
                readoutOff = steps;
        }
        EXPECT_EQ (editor->inMeter.levelL, editor->outMeter.levelL);
        EXPECT_LT (editor->inMeter.levelR, -90.0f); // never fed
        // The last dot goes out at or below -46.5 dB, the readout after -48.5 dB.
        EXPECT_EQ (lastDotOut, (int) std::ceil (46.5f / (26.0f * period)));
        EXPECT_EQ (readoutOff, (int) std::ceil (48.5f / (26.0f * period)));
    }
}

TEST_F (Refresh, ChoiceKeysSetTheirParameterInOneGesture)
{
    GestureCounter gestures (processor);
    const auto grid = indexOf ("grid"), stereo = indexOf ("stereo"), bypass = indexOf ("bypass");

    editor->gridKeys.onChange (1);
    EXPECT_NEAR (param ("grid").convertFrom0to1 (param ("grid").getValue()), 1.0f, 1e-6f);
    EXPECT_EQ (gestures.begins[grid], 1);
    EXPECT_EQ (gestures.ends[grid], 1);
    // No tick has run since the call, so the handler must refresh the keys itself.
    EXPECT_EQ (editor->gridKeys.selected, 1);

    // The same value again: no gesture, and the keys are not refreshed either.
    editor->presetField.presetName = "stale";
    editor->setChoice ("grid", 1.0f);
    EXPECT_EQ (gestures.begins[grid], 1);
    EXPECT_EQ (editor->presetField.presetName, "stale");
    // A parameter that does not exist only refreshes the keys.
    editor->setChoice ("nothing", 1.0f);
    EXPECT_NE (editor->presetField.presetName, "stale");

    editor->stereoKey.onClick();
    EXPECT_EQ (param ("stereo").getValue(), 1.0f);
    editor->stereoKey.onClick();
    EXPECT_EQ (param ("stereo").getValue(), 0.0f);
    EXPECT_EQ (gestures.begins[stereo], 2);
    EXPECT_EQ (gestures.ends[stereo], 2);

    // The engage key always toggles, in a gesture; exactly one half counts as bypassed.
    for (const auto& [from, to] : {std::pair{0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}})
    {
        // Sets the start value without a gesture, so the three gestures counted below come from
        // the three clicks alone.
        param ("bypass").setValueNotifyingHost (from);
        editor->engageKey.onClick();
        EXPECT_EQ (param ("bypass").getValue(), to) << from;
    }
    EXPECT_EQ (gestures.begins[bypass], 3);
    EXPECT_EQ (gestures.ends[bypass], 3);
    EXPECT_TRUE (editor->engageKey.on);
}

TEST_F (Refresh, HoldingTheTriggerKeyIsOneGestureAndNoUndoStep)
{
    GestureCounter gestures (processor);
    const auto trigger = indexOf ("trigger");
    auto& history = processor.getHistory();
    // Compared with the size after the release, so the test does not depend on the history
    // starting out empty.
    const auto steps = history.stacks.undo.size();
    const juce::Point<float> at (40, 15);
    auto& key = static_cast<juce::Component&> (editor->triggerKey); // the button's own handlers are protected

    key.mouseDown (kittest::mouseEvent (key, at));
    EXPECT_TRUE (editor->triggerKey.isDown());
    EXPECT_EQ (param ("trigger").getValue(), 1.0f);
    EXPECT_EQ (gestures.begins[trigger], 1);
    EXPECT_EQ (gestures.ends[trigger], 0);
    EXPECT_TRUE (editor->triggerKey.getToggleState());

    editor->triggerPressed (true); // a second state change while held does nothing
    // Still one begin and no end: a repeated press must not open a second gesture, as only one
    // release follows to close it.
    EXPECT_EQ (gestures.begins[trigger], 1);

    key.mouseUp (kittest::mouseEvent (key, at, {}));
    EXPECT_EQ (param ("trigger").getValue(), 0.0f);
    EXPECT_EQ (gestures.begins[trigger], 1);
    EXPECT_EQ (gestures.ends[trigger], 1);
    EXPECT_FALSE (editor->triggerKey.getToggleState());
    EXPECT_EQ (history.stacks.undo.size(), steps);
    // The suppress counter has to be back at zero after the release, so press and release must
    // change it by equal amounts.
    EXPECT_EQ ((int) history.suppress, 0);
}

TEST_F (Refresh, DraggingAKnobMovesItsParameterAsOneUndoStep)
{
    auto& knob = *editor->chanceKnob;
    const auto before = param ("chance").getValue();
    const auto steps = processor.getHistory().stacks.undo.size();
    knob.mouseDown (kittest::mouseEvent (knob, knob.knobCentre));
    // 26 pixels upwards add 0.1 to the normalised value, so the full range takes 260 pixels. The
    // press and release around the drag are what make it a single undo step.
    knob.mouseDrag (kittest::mouseEvent (knob, knob.knobCentre.translated (0, -26)));
    knob.mouseUp (kittest::mouseEvent (knob, knob.knobCentre.translated (0, -26), {}));
    EXPECT_NEAR (param ("chance").getValue(), before + 0.1f, 1e-4f);
    EXPECT_EQ (processor.getHistory().stacks.undo.size(), steps + 1);
}

/** A real window: the timer runs only while the editor shows. */
struct ShownRefresh : public Refresh
{
    void SetUp() override
    {
        Refresh::SetUp();
        // A fatal failure here skips the test body, so without a display the tests fail with this
        // message instead of running against a window that is not there.
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            << "needs a display (Xvfb)";
        editor->addToDesktop (0);
        ASSERT_TRUE (editor->isShowing());
    }

    void TearDown() override { editor->removeFromDesktop(); }

    /** Ticks until the editor goes idle; the number of ticks, or -1. */
    int ticksToIdle()
    {
        for (int t = 1; t <= 200; ++t)
        {
            tick();
            if (editor->idle)
                return t;
        }
        // Both callers expect a positive count, so an editor that never goes idle fails their
        // check.
        return -1;
    }

    // Returns 0 for a stopped timer, which lets one number express both the rate and whether the
    // timer runs.
    int interval() const { return editor->isTimerRunning() ? editor->getTimerInterval() : 0; }
};

TEST_F (ShownRefresh, SilenceDropsTheTimerTo10HzAndAnyLifeBringsBack30)
{
    EXPECT_EQ (interval(), 33);
    // Over a second of silence with nothing lit: the 16th meter step is past 1 s at 1/15 s each.
    EXPECT_EQ (ticksToIdle(), 2 * 16 - 1);
    EXPECT_EQ (interval(), 100);

    // An idle window repaints nothing.
    auto& areas = record (*editor).areas;
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_TRUE (areas.isEmpty());
    // Removing the image deletes the recorder, so `areas` must not be used from here on.
    editor->setCachedComponentImage (nullptr);

    struct Case
    {
        const char* what;
        std::function<void()> wake;
    } cases[] = {{"a signal", [this] { engine().inPeak[1] = 0.001f; }},
                 {"a learn", [this] { editor->learnParam = "chance"; }},
                 {"a glow", [this] { editor->glow = 0.1f; }}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.wake();
        tick();
        tick(); // one of the two is a meter step
        EXPECT_FALSE (editor->idle);
        EXPECT_EQ (interval(), 33);
        // A learn or a glow would keep the editor awake, so both are cleared to let it go idle
        // again before the next case.
        editor->learnParam.clear();
        editor->glow = 0.0f;
        EXPECT_GT (ticksToIdle(), 0);
        EXPECT_EQ (interval(), 100);
    }

    // Hidden, the timer stops; shown again it resumes at the idle rate.
    editor->setVisible (false);
    EXPECT_EQ (interval(), 0);
    editor->setVisible (true);
    EXPECT_EQ (interval(), 100);
}

TEST_F (ShownRefresh, TheTimerDrivesTheTicks)
{
    // Nothing calls tick() here: the ticks must come from the running timer, which needs its
    // messages pumped. The loop ends as soon as three have arrived and gives up after 100 rounds.
    for (int i = 0; i < 100 && editor->tick < 3; ++i)
        pumpMessages (50);
    EXPECT_GE (editor->tick, 3);
}
} // namespace
