#include "editor/EditorTestSupport.h"

#include "plugin/Presets.h"
#include "update/UpdateSettings.h"

using namespace editortest;

namespace
{
struct EditorActions : public EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = open();
    }

    /** A user's edit: one gesture, so one undo step. */
    void edit (const char* id, float normalised)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }

    std::unique_ptr<TesselEditor> editor;
};

TEST_F (EditorActions, PresetKeysStepThroughTheFactoryPresetsInMenuOrderAndWrap)
{
    const auto& order = HLVDPresets::menuOrder();
    ASSERT_EQ (order.size(), 20u);
    const auto first = order.front(), last = order.back();
    // Menu order groups the categories: "Signal / Clean Cuts" (4) is followed by the later
    // "Signal / TV Signal Loss" (17), not by program 5.
    ASSERT_EQ (order[4], 4);
    ASSERT_EQ (order[5], 17);

    struct Case
    {
        const char* what;
        int program;
        const char* userPreset;
        const char* key;
        int expected;
    } cases[] = {
        {"first, back", first, "", "Previous preset", last},
        {"first, on", first, "", "Next preset", order[1]},
        {"last, on", last, "", "Next preset", first},
        {"last, back", last, "", "Previous preset", order[18]},
        {"within a category, on", 4, "", "Next preset", 17},
        {"within a category, back", 17, "", "Previous preset", 4},
        {"user preset, on", 5, "Mine", "Next preset", first},
        {"user preset, back", 5, "Mine", "Previous preset", last},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setCurrentProgram (c.program);
        processor.setUserPresetName (c.userPreset);
        editor->headerKeyClicked (c.key);
        EXPECT_EQ (processor.getCurrentProgram(), c.expected);
        EXPECT_TRUE (processor.getUserPresetName().isEmpty());
        // The field follows at once, not at the next tick.
        EXPECT_EQ (editor->presetField.presetName, processor.getProgramName (c.expected));
        EXPECT_EQ (editor->presetField.tag, "FACTORY");
    }

    // Stepping applies the preset's values.
    processor.setCurrentProgram (0);
    editor->headerKeyClicked ("Next preset");
    EXPECT_NEAR (param ("chance").getValue(), 0.7f, 1e-6f); // "Signal / Breaking Up"
}

TEST_F (EditorActions, CompareKeysSwitchSlotsAndCopyAOntoB)
{
    edit ("chance", 0.9f);
    editor->headerKeyClicked ("B");
    EXPECT_EQ (processor.getCompareSlot(), HLVDProcessor::Slot::B);
    EXPECT_TRUE (editor->bKey.on);
    EXPECT_FALSE (editor->aKey.on);
    edit ("chance", 0.1f);

    editor->headerKeyClicked ("A");
    EXPECT_EQ (processor.getCompareSlot(), HLVDProcessor::Slot::A);
    EXPECT_TRUE (editor->aKey.on);
    EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);

    // On A the copy key overwrites the waiting B ...
    editor->headerKeyClicked ("A>B");
    EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);
    editor->headerKeyClicked ("B");
    EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);

    // ... and on B it copies A over the live settings as one undo step of B.
    edit ("chance", 0.3f);
    editor->headerKeyClicked ("A>B");
    EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);
    EXPECT_EQ (processor.getCompareSlot(), HLVDProcessor::Slot::B);
    EXPECT_TRUE (editor->undoKey.isEnabled());
    editor->headerKeyClicked ("Undo");
    EXPECT_NEAR (param ("chance").getValue(), 0.3f, 1e-6f);
}

TEST_F (EditorActions, UndoAndRedoKeysStepTheHistoryAndShowWhatIsLeft)
{
    EXPECT_FALSE (editor->undoKey.isEnabled());
    EXPECT_FALSE (editor->redoKey.isEnabled());
    const auto before = param ("damage").getValue();

    edit ("damage", 0.8f);

    editor->headerKeyClicked ("Undo");
    EXPECT_EQ (param ("damage").getValue(), before);
    EXPECT_FALSE (editor->undoKey.isEnabled());
    EXPECT_TRUE (editor->redoKey.isEnabled());

    // Nothing left to undo: nothing moves.
    editor->headerKeyClicked ("Undo");
    EXPECT_EQ (param ("damage").getValue(), before);

    editor->headerKeyClicked ("Redo");
    EXPECT_NEAR (param ("damage").getValue(), 0.8f, 1e-6f);
    EXPECT_TRUE (editor->undoKey.isEnabled());
    EXPECT_FALSE (editor->redoKey.isEnabled());
}

TEST_F (EditorActions, CommandZUndoesCommandShiftZAndCommandYRedoAndOtherKeysGoToTheHost)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool used;
        float chance; // after the key, from 0.2 with 0.1 to undo to and 0.4 to redo to
    } cases[] = {
        {"command Z", juce::KeyPress ('Z', command, 0), true, 0.1f},
        {"command z", juce::KeyPress ('z', command, 0), true, 0.1f},
        {"command shift Z", juce::KeyPress ('Z', command | shift, 0), true, 0.4f},
        {"command Y", juce::KeyPress ('Y', command, 0), true, 0.4f},
        {"command y", juce::KeyPress ('y', command, 0), true, 0.4f},
        {"command shift Y", juce::KeyPress ('Y', command | shift, 0), true, 0.4f},
        {"Z", juce::KeyPress ('Z'), false, 0.2f},
        {"shift Z", juce::KeyPress ('Z', shift, 0), false, 0.2f},
        {"command X", juce::KeyPress ('X', command, 0), false, 0.2f},
        {"Escape without a learn", juce::KeyPress (juce::KeyPress::escapeKey), false, 0.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        edit ("chance", 0.1f);
        edit ("chance", 0.2f);
        edit ("chance", 0.4f);
        processor.getHistory().undo();
        ASSERT_NEAR (param ("chance").getValue(), 0.2f, 1e-6f);

        EXPECT_EQ (editor->keyPressed (c.key), c.used);
        EXPECT_NEAR (param ("chance").getValue(), c.chance, 1e-6f);
        // A used key shows its result at once.
        if (c.used)
        {
            EXPECT_EQ (editor->redoKey.isEnabled(), c.chance < 0.3f);
        }
    }
}

TEST_F (EditorActions, EscapeDuringALearnCancelsItSoALaterControllerMapsNothing)
{
    auto& learn = processor.getMidiLearn();
    editor->learnChosen ("chance", 1);
    ASSERT_EQ (learn.getState(), MidiLearnManager::State::learning);

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (editor->learnParam.isEmpty());
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::idle);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    learn.processMidi (midi);
    learn.timerCallback();
    int cc = 0, channel = 0;
    EXPECT_FALSE (learn.getMappingFor ("chance", cc, channel));
    EXPECT_TRUE (learn.getMappings().empty());

    // With the learn gone, Escape goes to the host again.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorActions, TheHelpKeyOpensTheManualAndOnlyThat)
{
    ASSERT_TRUE (brevmoor::update::manualPage().startsWith ("https://"));
    editor->headerKeyClicked ("Help");
    EXPECT_EQ (pages, juce::StringArray (brevmoor::update::manualPage()));

    // A key name the editor does not know only refreshes the keys.
    editor->presetField.presetName = "stale";
    editor->headerKeyClicked ("Nothing");
    EXPECT_EQ (editor->presetField.presetName, processor.getProgramName (0));
    EXPECT_EQ (pages.size(), 1);
    EXPECT_TRUE (menus.empty());
    EXPECT_TRUE (dialogs.empty());
}

TEST_F (EditorActions, EveryHeaderKeyActsOnItsOwnClick)
{
    // The keys' own click callbacks, as the framework calls them on a mouse click.
    edit ("mix", 0.5f);
    editor->undoKey.onClick();
    EXPECT_EQ (param ("mix").getValue(), 1.0f);
    editor->redoKey.onClick();
    EXPECT_EQ (param ("mix").getValue(), 0.5f);
    editor->bKey.onClick();
    EXPECT_EQ (processor.getCompareSlot(), HLVDProcessor::Slot::B);
    editor->aKey.onClick();
    EXPECT_EQ (processor.getCompareSlot(), HLVDProcessor::Slot::A);
    editor->nextKey.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), HLVDPresets::menuOrder()[1]);
    editor->prevKey.onClick();
    EXPECT_EQ (processor.getCurrentProgram(), HLVDPresets::menuOrder()[0]);
    editor->helpKey.onClick();
    EXPECT_EQ (pages.size(), 1);

    editor->menuKey.onClick();
    editor->settingsKey.onClick();
    editor->presetField.onClick();
    ASSERT_EQ (menus.size(), 3u);
    EXPECT_NE (itemCalled (menus[0].menu, dots ("Check for updates...")), nullptr);
    EXPECT_NE (itemCalled (menus[1].menu, "Window size"), nullptr);
    EXPECT_EQ (itemCalled (menus[2].menu, dots ("Check for updates...")), nullptr); // the short form

    editor->saveKey.onClick();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].request.title, "Save preset");
}

/** The editor in a window of its own that has the keyboard; clicks and keys go through that
    window as the system hands them on. */
struct WindowKeyboard : public EditorActions
{
    void SetUp() override
    {
        EditorActions::SetUp();
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            << "needs a display (Xvfb)";
        editor->addToDesktop (0);
        ASSERT_EQ (editor->getWidth(), 960) << "canvas points below are window points at scale 1";
        peer = focusWindow (*editor);
        ASSERT_NE (peer, nullptr) << "the window manager gave the test window no focus";
    }

    /** A click at a canvas point, or a press moved through `path` and released. */
    void press (std::initializer_list<juce::Point<float>> path)
    {
        time += 1000; // never a double-click with the click before
        kittest::pressThroughWindow (*editor, kittest::leftButton, path, time);
    }

    /** Whether the window used the key; a key it does not use goes on to the host. */
    bool type (const juce::KeyPress& key) { return peer->handleKeyPress (key); }

    std::vector<double> knobValues() const
    {
        std::vector<double> values;
        for (const auto* id : {"chance", "length", "damage", "type", "noise", "mix", "seed"})
            values.push_back (editor->knobFor (id)->getValue());
        return values;
    }

    /** The knob that has the keyboard, or null. */
    juce::Component* knobWithKeys() const
    {
        for (const auto* id : {"chance", "length", "damage", "type", "noise", "mix", "seed"})
            if (editor->knobFor (id)->hasKeyboardFocus (true))
                return editor->knobFor (id);
        return nullptr;
    }

    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    const juce::KeyPress up{juce::KeyPress::upKey};
    const juce::Point<float> chanceCentre{168.0f, 304.0f};
};

TEST_F (WindowKeyboard, AClickBesideTheKnobsLeavesThemWithoutTheKeyboardAndArrowKeysGoToTheHost)
{
    const struct
    {
        const char* what;
        juce::Point<float> at; // canvas units
    } targets[] = {
        {"the disabled undo key", {822.0f, 20.0f}},   {"the bare scene", {480.0f, 450.0f}},
        {"the next preset key", {629.0f, 20.0f}},     {"the preset field", {468.0f, 20.0f}},
        {"the title above Chance", {168.0f, 210.0f}}, {"the input meter", {80.0f, 572.0f}},
        {"the engage key", {918.0f, 572.0f}},         {"the stereo key", {753.0f, 572.0f}},
        {"the grid keys", {490.0f, 572.0f}},
    };
    for (const auto knobChosenFirst : {false, true})
        for (const auto& t : targets)
        {
            SCOPED_TRACE (juce::String (t.what) + (knobChosenFirst ? " after a click on Chance" : ""));
            if (knobChosenFirst)
            {
                press ({chanceCentre});
                ASSERT_EQ (knobWithKeys(), editor->chanceKnob.get());
            }
            else if (&t == targets)
            {
                ASSERT_FALSE (editor->undoKey.isEnabled());
            }
            press ({t.at});
            const auto before = knobValues();
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE (type (up));
            EXPECT_EQ (knobValues(), before);
            EXPECT_EQ (knobWithKeys(), nullptr);
        }
}

TEST_F (WindowKeyboard, KeysTheWindowDoesNotUseGoToTheHost)
{
    press ({{480.0f, 450.0f}});
    const juce::KeyPress keys[] = {
        juce::KeyPress (juce::KeyPress::upKey),
        juce::KeyPress (juce::KeyPress::downKey),
        juce::KeyPress (juce::KeyPress::leftKey),
        juce::KeyPress (juce::KeyPress::rightKey),
        juce::KeyPress (juce::KeyPress::pageUpKey),
        juce::KeyPress (juce::KeyPress::homeKey),
        juce::KeyPress (juce::KeyPress::spaceKey),
        juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::escapeKey),
        juce::KeyPress ('a'),
        juce::KeyPress ('Z'),
        juce::KeyPress (juce::KeyPress::F1Key),
    };
    const auto before = knobValues();
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (type (key));
    }
    EXPECT_EQ (knobValues(), before);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (WindowKeyboard, ArrowKeysMoveTheKnobTheUserClickedDraggedOrReachedWithTab)
{
    const struct
    {
        const char* what;
        std::function<void()> choose;
        const char* id;
    } cases[] = {
        {"click", [&] { press ({chanceCentre}); }, "chance"},
        {"drag",
         [&] {
             press ({{792.0f, 304.0f}, {792.0f, 290.0f}});
         },
         "length"},
        {"Tab from the scene",
         [&]
         {
             press ({{480.0f, 450.0f}});
             EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::tabKey)));
         },
         "chance"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.choose();
        auto* knob = editor->knobFor (c.id);
        ASSERT_EQ (knobWithKeys(), knob);
        const auto before = knob->getValue();
        EXPECT_TRUE (type (up));
        EXPECT_GT (knob->getValue(), before);
    }
}
} // namespace
