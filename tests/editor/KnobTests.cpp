#include "editor/KitTestSupport.h"
#include "kit/DropoutKnob.h"
#include "kit/Palette.h"
#include "plugin/PluginProcessor.h"

namespace
{
using tesselkit::KnobSize;
constexpr auto finish5 = tesselkit::Finish::finish5;

TEST (KnobGeometry, FinishFiveForEachSizeClass)
{
    struct Case
    {
        KnobSize size;
        float d, outer, arcWidth, arcRadius, window, pointer, shadow;
    } cases[] = {{KnobSize::large, 152, 74.1f, 3.23f, 68.685f, 51.87f, 2.28f, 13.3f},
                 {KnobSize::medium, 66, 32.175f, 1.65495f, 29.4005f, 22.5225f, 1.5f, 5.775f},
                 {KnobSize::small, 24, 11.5f, 1.6f, 9.2f, 6.325f, 1.5f, 3.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        const auto g = tesselkit::KnobGeometry::make (finish5, c.d, c.size);
        EXPECT_FLOAT_EQ (g.diameter, c.d);
        EXPECT_NEAR (g.outerRadius, c.outer, 1e-4f);
        EXPECT_NEAR (g.arcWidth, c.arcWidth, 1e-4f);
        EXPECT_FLOAT_EQ (g.trackWidth, g.arcWidth);
        EXPECT_NEAR (g.arcRadius, c.arcRadius, 1e-4f);
        EXPECT_NEAR (g.windowRadius, c.window, 1e-4f);
        EXPECT_NEAR (g.pointerWidth, c.pointer, 1e-4f);
        EXPECT_NEAR (g.shadowExtent, c.shadow, 1e-4f);
        EXPECT_EQ (g.glowWidth, 0.0f);
    }
}

struct Knobs : public ::testing::Test
{
    kittest::EmbeddedFonts embedded;
    const juce::Colour accent = tessel::palette().accent;

    std::unique_ptr<hlvdkit::DropoutKnob> make (KnobSize size, const char* title, juce::Point<float> centre,
                                                float d)
    {
        auto knob = std::make_unique<hlvdkit::DropoutKnob> (embedded.kitFonts, finish5, size, title, accent,
                                                            centre, d);
        knob->setVisible (true);
        return knob;
    }
};

TEST_F (Knobs, PlacesItselfAroundItsCentre)
{
    struct Case
    {
        KnobSize size;
        juce::Point<float> centre;
        float d;
        juce::Rectangle<int> bounds;
        juce::Point<float> local;
    } cases[] = {{KnobSize::large, {168, 304}, 152, {52, 200, 232, 226}, {116, 104}},
                 {KnobSize::medium, {168, 470}, 66, {95, 414, 146, 111}, {73, 56}},
                 {KnobSize::small, {208, 572}, 24, {176, 545, 64, 53}, {32, 27}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        auto knob = make (c.size, "Knob", c.centre, c.d);
        EXPECT_EQ (knob->getBounds(), c.bounds);
        EXPECT_EQ (knob->knobCentre, c.local);
        EXPECT_EQ (tesselkit::Knob::boundsFor (c.size, c.centre, c.d), c.bounds);
        // Hits within d/2 + 4 of the centre, not one unit further.
        const auto reach = c.d / 2.0f + 4.0f;
        EXPECT_TRUE (knob->hitTest ((int) (c.local.x + reach), (int) c.local.y));
        EXPECT_TRUE (knob->hitTest ((int) c.local.x, (int) (c.local.y - reach)));
        EXPECT_FALSE (knob->hitTest ((int) (c.local.x + reach + 1.0f), (int) c.local.y));
        if (c.size == KnobSize::small)
        {
            EXPECT_EQ (knob->diameter, 160.0f);
            EXPECT_EQ (knob->centre, juce::Point<float>());
        }
        else
        {
            EXPECT_EQ (knob->diameter, c.d);
            EXPECT_EQ (knob->centre, c.local);
        }
    }
}

TEST_F (Knobs, TurnsThroughTheKitsSweepWithTheGapAtTheBottom)
{
    auto knob = make (KnobSize::large, "Chance", {168, 304}, 152);
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob->getRotaryParameters();
    // 225 to 495 degrees from twelve o'clock, in single precision, the same angles the painter uses.
    EXPECT_EQ (rotary.startAngleRadians, 3.9269909858703613f);
    EXPECT_EQ (rotary.endAngleRadians, 8.63938045501709f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob->painter.startAngle, rotary.startAngleRadians);
    EXPECT_EQ (knob->painter.endAngle, rotary.endAngleRadians);
    EXPECT_FALSE (knob->getVelocityBasedMode());
    EXPECT_FALSE (knob->getVelocityModeIsSwappable()); // no key turns a drag into a fine drag
    EXPECT_EQ (knob->getName(), "Chance");
    EXPECT_EQ (knob->getTitle(), "Chance");
    EXPECT_TRUE (knob->getWantsKeyboardFocus());
}

TEST_F (Knobs, ValueNumberAndUnitInsideTheWindow)
{
    auto knob = make (KnobSize::large, "Chance", {168, 304}, 152);
    knob->setRange (0.0, 1.0);
    knob->setValue (0.0);
    knob->valueText = [] (double v) { return juce::String (juce::roundToInt (v * 100)) + " %"; };
    knob->knobTexts.minLabel = "0 %";
    knob->knobTexts.maxLabel = "100 %";

    const auto texts = knob->kitLayout().texts;
    ASSERT_EQ (texts.size(), 5u);
    const float cx = 116, cy = 104, r = 76, w = 51.87f, hn = w * 0.40f;

    EXPECT_EQ (texts[0].text, "CHANCE");
    EXPECT_EQ (texts[0].box, juce::Rectangle<float> (cx - r - 40, cy - r - 26, 232, 16.5f));
    EXPECT_FLOAT_EQ (texts[0].font.getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (texts[0].font.getExtraKerningFactor(), 0.18f);

    EXPECT_EQ (texts[1].text, "0");
    EXPECT_NEAR (texts[1].font.getHeight(), hn, 1e-3f);
    EXPECT_NEAR (texts[1].box.getY(), cy - 0.75f * hn, 1e-3f);
    EXPECT_NEAR (texts[1].box.getWidth(), 1.8f * w, 1e-3f);
    EXPECT_EQ (texts[1].colour, tesselkit::inks().ink);

    EXPECT_EQ (texts[2].text, "%");
    EXPECT_NEAR (texts[2].box.getY(), cy + 0.45f * hn, 1e-3f);
    EXPECT_FLOAT_EQ (texts[2].font.getHeight(), 10.0f);
    EXPECT_EQ (texts[2].colour, tesselkit::inks().ink.withAlpha (0.7f));

    EXPECT_EQ (texts[3].text, "0 %");
    EXPECT_NEAR (texts[3].box.getX(), cx - 0.7f * r - 62, 1e-3f);
    EXPECT_NEAR (texts[3].box.getY(), cy + 0.86f * r - 6, 1e-3f);
    EXPECT_EQ (texts[3].justification, juce::Justification (34));
    EXPECT_EQ (texts[4].text, "100 %");
    EXPECT_NEAR (texts[4].box.getX(), cx + 0.7f * r + 6, 1e-3f);
    EXPECT_EQ (texts[4].justification, juce::Justification (33));
    EXPECT_EQ (texts[4].colour, tesselkit::inks().inkDim);

    for (const auto& t : texts)
    {
        EXPECT_TRUE (t.shadow);
        EXPECT_EQ (t.shadowColour, juce::Colours::black.withAlpha (0.42f));
    }

    knob->setValue (0.5);
    EXPECT_EQ (knob->kitLayout().texts[1].text, "50"); // the text follows the value at every layout
}

TEST_F (Knobs, LoneAndLongNumbers)
{
    auto knob = make (KnobSize::large, "Type", {720, 470}, 152);
    const auto cy = knob->centre.y;
    const auto w = 51.87f, full = w * 0.40f;

    auto numberFor = [&] (const juce::String& text)
    {
        knob->valueText = [text] (double) { return text; };
        return knob->kitLayout().texts[1];
    };

    const auto silence = numberFor ("Silence");
    EXPECT_EQ (silence.text, "SILENCE");
    EXPECT_NEAR (silence.box.getCentreY(), cy, 1e-3f); // centred on the knob

    const auto wide = numberFor ("MMMMMM");
    const auto naturalWidth = embedded.kitFonts.get (true, full, 0.0f).getStringWidthFloat ("MMMMMM");
    ASSERT_GT (naturalWidth, 1.3f * w);
    EXPECT_NEAR (wide.font.getHeight(), full * 1.3f * w / naturalWidth, 1e-3f); // shrunk to fit 1.3 w

    EXPECT_NEAR (numberFor ("9999").font.getHeight(), full, 1e-3f);
    EXPECT_NEAR (numberFor ("WWWWWWWWWWWW").font.getHeight(), 0.55f * full, 1e-3f);
    EXPECT_EQ (knob->kitLayout().texts.size(), 2u); // title and number, no unit, no labels
}

TEST_F (Knobs, DisabledAndPressedInks)
{
    const auto& k = tesselkit::inks();
    const tesselkit::KnobTexts texts{"Damage", "40 %", {}, "0 %", "100 %"};
    const juce::Point<float> c (73, 56);

    tesselkit::State disabled;
    disabled.disabled = true;
    const auto off = tesselkit::knobLayout (embedded.kitFonts, finish5, KnobSize::medium, c, 66, texts,
                                            disabled, accent, k.ink)
                         .texts;
    EXPECT_EQ (off[0].colour, k.inkMuted);
    EXPECT_EQ (off[1].colour, k.inkMuted);
    EXPECT_EQ (off[2].colour, k.inkMuted.withAlpha (0.7f));

    tesselkit::State down;
    down.down = true;
    const auto overDark = tesselkit::knobLayout (embedded.kitFonts, finish5, KnobSize::medium, c, 66, texts,
                                                 down, accent, k.ink)
                              .texts;
    EXPECT_EQ (overDark[1].colour, accent.interpolatedWith (juce::Colours::white, 0.35f));
    const juce::Colour darkInk (0xff15171b);
    const auto overLight = tesselkit::knobLayout (embedded.kitFonts, finish5, KnobSize::medium, c, 66, texts,
                                                  down, accent, darkInk)
                               .texts;
    EXPECT_EQ (overLight[1].colour, accent.darker (0.45f));
    EXPECT_EQ (overLight[1].shadowColour, juce::Colours::white.withAlpha (0.35f));
    EXPECT_EQ (overLight[2].colour, accent.darker (0.45f).withAlpha (0.75f));

    // Medium sizes: title 11 high, 21 above the body; number 0.56 w.
    const auto w = tesselkit::KnobGeometry::make (finish5, 66, KnobSize::medium).windowRadius;
    EXPECT_FLOAT_EQ (overDark[0].box.getY(), c.y - 33 - 21);
    EXPECT_NEAR (overDark[1].font.getHeight(), 0.56f * w, 1e-3f);
    EXPECT_FLOAT_EQ (overDark[3].font.getHeight(), 8.5f);
}

TEST_F (Knobs, SmallKnobShowsTitleAboveAndValueBelow)
{
    auto mix = make (KnobSize::small, "Mix", {208, 572}, 24);
    mix->setRange (0.0, 1.0);
    mix->setValue (1.0);
    auto texts = mix->kitLayout().texts;
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[1].text, ""); // no value function, no value
    mix->valueText = [] (double v) { return juce::String (juce::roundToInt (v * 100)) + " %"; };
    texts = mix->kitLayout().texts;
    EXPECT_EQ (texts[0].text, "MIX");
    EXPECT_EQ (texts[0].box, juce::Rectangle<float> (-8, 1, 80, 11)); // wider than the 64-unit bounds
    EXPECT_EQ (texts[0].colour, tessel::palette().ink);
    EXPECT_EQ (texts[1].text, "100 %");
    EXPECT_EQ (texts[1].box, juce::Rectangle<float> (-8, 41, 80, 10));
    EXPECT_EQ (texts[1].colour, tessel::palette().inkDim);
    EXPECT_FALSE (texts[0].shadow || texts[1].shadow);
    mix->setEnabled (false);
    EXPECT_EQ (mix->kitLayout().texts[0].colour, tessel::palette().inkDim);
}

TEST_F (Knobs, LearnClickCallsBackAndNeverMovesTheKnob)
{
    auto knob = make (KnobSize::large, "Chance", {168, 304}, 152);
    knob->setRange (0.0, 1.0);
    knob->setValue (0.5);
    int learns = 0;
    knob->onLearn = [&] { ++learns; };
    const juce::Point<float> at (116, 104), up (116, 78);

    for (auto mods : {kittest::rightButton, kittest::ctrlLeft})
    {
        knob->mouseDown (kittest::mouseEvent (*knob, at, mods));
        EXPECT_TRUE (knob->contextClick);
        EXPECT_FALSE (knob->state().down);
        knob->mouseDrag (kittest::mouseEvent (*knob, up, mods));
        knob->mouseUp (kittest::mouseEvent (*knob, up, mods.withoutMouseButtons()));
        EXPECT_FALSE (knob->contextClick);
        EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    }
    EXPECT_EQ (learns, 2);

    // An ordinary press drags: 26 units up is a tenth of a large knob's 260.
    knob->mouseDown (kittest::mouseEvent (*knob, at));
    knob->mouseDrag (kittest::mouseEvent (*knob, up));
    knob->mouseUp (kittest::mouseEvent (*knob, up, {}));
    EXPECT_NEAR (knob->getValue(), 0.6, 1e-9);
    EXPECT_EQ (learns, 2);

    auto medium = make (KnobSize::medium, "Noise", {864, 470}, 66);
    medium->setRange (0.0, 1.0);
    medium->mouseDown (kittest::mouseEvent (*medium, {73, 56}));
    medium->mouseDrag (kittest::mouseEvent (*medium, {73 + 22, 56}));
    EXPECT_NEAR (medium->getValue(), 0.1, 1e-9); // 220 for the full range
}

TEST_F (Knobs, ADoubleLearnClickNeverResetsTheValue)
{
    // Real clicks through a window, so that the framework counts them and sends the double-click.
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "needs a display (Xvfb)";
    auto knob = make (KnobSize::large, "Chance", {168, 304}, 152);
    knob->setRange (0.0, 1.0);
    knob->setDoubleClickReturnValue (true, 0.0);
    int learns = 0;
    knob->onLearn = [&] { ++learns; };
    knob->addToDesktop (0);
    auto* peer = knob->getPeer();
    ASSERT_NE (peer, nullptr);

    auto time = juce::Time::currentTimeMillis();
    const auto click = [&] (juce::ModifierKeys held)
    {
        const juce::Point<float> at (116, 104);
        // A real window sets the keyboard modifiers before it hands the event on.
        juce::ModifierKeys::currentModifiers = held;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, held, 1.0f, 0.0f,
                                time += 40);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                held.withoutMouseButtons(), 1.0f, 0.0f, time += 40);
        juce::ModifierKeys::currentModifiers = {};
    };

    for (auto held : {kittest::rightButton, kittest::ctrlLeft})
    {
        SCOPED_TRACE (held.getRawFlags());
        knob->setValue (0.5);
        click (held);
        click (held);
        EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
        time += 1000; // the next pair starts a new count of clicks
    }
    EXPECT_EQ (learns, 4);

    // An ordinary double-click still returns the knob to its default.
    click (kittest::leftButton);
    click (kittest::leftButton);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.0);
    EXPECT_EQ (learns, 4);
    knob->removeFromDesktop();
}

/** Records the suppress counter of a history each time a gesture starts on a parameter. */
struct GestureProbe : public juce::AudioProcessorParameter::Listener
{
    GestureProbe (juce::AudioProcessorParameter& p, hlvd::UndoHistory& h)
        : parameter (p)
        , history (h)
    {
        parameter.addListener (this);
    }
    ~GestureProbe() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            suppressAtStart.add ((int) history.suppress);
    }

    juce::AudioProcessorParameter& parameter;
    hlvd::UndoHistory& history;
    juce::Array<int> suppressAtStart;
};

struct Wheel : public Knobs
{
    Wheel()
    {
        knob->joinUndoStep = [this] (const std::function<void()>& change)
        {
            const hlvd::UndoHistory::ScopedSuppress suppressed (processor.getHistory());
            change();
        };
    }

    /** One wheel step, `gapMs` after the previous one (negative: the first of all). */
    void step (double gapMs)
    {
        if (gapMs >= 0)
            knob->lastWheelMs = juce::Time::getMillisecondCounterHiRes() - gapMs;
        const juce::MouseWheelDetails wheel{0.0f, 0.2f, false, false, false};
        eventTime += 1; // the slider ignores repeated events with the same time
        knob->mouseWheelMove (kittest::mouseEvent (*knob, {116, 104}, {}, juce::Time (eventTime)), wheel);
    }

    HLVDProcessor processor;
    juce::RangedAudioParameter& chance = *processor.getParameterTree().getParameter ("chance");
    std::unique_ptr<hlvdkit::DropoutKnob> knob = make (KnobSize::large, "Chance", {168, 304}, 152);
    juce::SliderParameterAttachment attachment{chance, *knob, nullptr};
    GestureProbe probe{chance, processor.getHistory()};
    juce::int64 eventTime = 1000000;
};

TEST_F (Wheel, StepsLessThan650msApartMakeOneUndoStep)
{
    auto& history = processor.getHistory();
    const auto start = chance.getValue();

    step (-1);  // at 0 ms: the first of a burst
    step (600); // at 600 ms
    step (500); // at 1100 ms: still within 650 ms of the previous one
    EXPECT_EQ (probe.suppressAtStart, juce::Array<int> ({0, 1, 1}));
    EXPECT_EQ ((int) history.suppress, 0);
    EXPECT_GT (chance.getValue(), start + 0.05f);

    EXPECT_EQ (history.stacks.undo.size(), 1u);
    history.undo();
    EXPECT_FLOAT_EQ (chance.getValue(), start);
}

TEST_F (Wheel, A650msGapStartsANewStep)
{
    auto& history = processor.getHistory();
    const auto start = chance.getValue();
    step (-1);
    const auto afterFirst = chance.getValue();
    step (650);
    EXPECT_EQ (probe.suppressAtStart, juce::Array<int> ({0, 0}));

    EXPECT_EQ (history.stacks.undo.size(), 2u);
    history.undo();
    EXPECT_FLOAT_EQ (chance.getValue(), afterFirst);
    history.undo();
    EXPECT_FLOAT_EQ (chance.getValue(), start);
}

TEST_F (Wheel, WithoutAHistoryStepsAreNeverGrouped)
{
    knob->joinUndoStep = nullptr;
    step (-1);
    const auto before = knob->lastWheelMs;
    step (100);
    EXPECT_EQ (probe.suppressAtStart, juce::Array<int> ({0, 0}));
    EXPECT_GT (knob->lastWheelMs, before);
}
} // namespace
