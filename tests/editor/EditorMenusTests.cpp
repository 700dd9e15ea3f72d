#include "editor/EditorTestSupport.h"
#include "kit/Palette.h"
#include "plugin/PresetFile.h"
#include "plugin/Presets.h"

using namespace editortest;

namespace
{
struct EditorMenus : public EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Cleared before the editor opens, so the User submenu starts empty unless the test saves
        // something.
        folder().deleteRecursively();
        editor = open();
    }

    void TearDown() override
    {
        editor.reset();
        folder().deleteRecursively();
        EditorFixture::TearDown();
    }

    static juce::File folder() { return HLVDPresetFile::defaultFolder(); }

    /** A preset file in the presets folder with the current settings. */
    juce::File savedPreset (const juce::String& fileName)
    {
        const auto file = folder().getChildFile (fileName);
        // The current user preset name is put back after the save, so making a file for the list
        // changes neither the tick nor the name that the test is about.
        const auto name = processor.getUserPresetName();
        EXPECT_TRUE (HLVDPresetFile::save (processor, file).ok) << fileName;
        processor.setUserPresetName (name);
        return file;
    }

    /** The menu the editor showed last. */
    const ShownMenu& shown() const { return menus.back(); }

    std::unique_ptr<TesselEditor> editor;
};

// The factory presets as the menu lists them: uncategorised at the top, then one submenu per category.
const juce::StringArray factoryTop{"1 Init (ticked)", "-",      "Signal >", "Radio >", "Skip >",
                                   "Tape >",          "Grid >", "Subtle >", "-",       "User >"};

TEST_F (EditorMenus, ThePresetMenuListsFactoryPresetsByCategoryThenUserFilesThenActions)
{
    // The full menu is the preset list followed by the actions. Passing false to buildMainMenu
    // leaves the actions out and must give the preset list alone.
    auto full = factoryTop;
    full.addArray ({"-", "20001 Reset to default", dots ("20002 Save preset..."),
                    dots ("20003 Load preset..."), "20004 Open presets folder", "-",
                    dots ("20005 Check for updates...")});
    const auto menu = editor->buildMainMenu (true);
    EXPECT_EQ (describe (menu), full);
    EXPECT_EQ (describe (editor->buildMainMenu (false)), factoryTop);

    EXPECT_EQ (describe (submenu (menu, "Signal")),
               juce::StringArray ({"2 Breaking Up", "3 Packet Loss", "4 Failing Phone Line", "5 Clean Cuts",
                                   "18 TV Signal Loss"}));
    EXPECT_EQ (describe (submenu (menu, "Radio")),
               juce::StringArray ({"6 Broken Radio", "7 Distant Transmission", "20 Squelch Tail"}));
    // Every factory preset is in the menu once, under the id of its program + 1.
    juce::Array<int> ids;
    // The second argument makes the iterator descend into submenus, where all presets but Init are
    // found. The range keeps out user files, actions and the -1 of items that are only text.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID >= 1 && it.getItem().itemID <= 9999)
            ids.add (it.getItem().itemID);
    // The menu goes by category, not by number: 18 follows 5 in the Signal submenu. Sorting allows
    // a straight comparison with 1 to 20.
    ids.sort();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (ids[i], i + 1);
    EXPECT_EQ (ids.size(), 20);

    // With no files the submenu holds one disabled line with id -1, which no choice acts on.
    EXPECT_EQ (describe (submenu (menu, "User")), juce::StringArray ("-1 No saved presets yet (off)"));
    EXPECT_TRUE (editor->userPresetFiles.isEmpty());
}

TEST_F (EditorMenus, TicksFollowTheCurrentProgramOrTheLoadedUserFile)
{
    // Programs count from 0 and item ids from 1, so program 5 is the item with id 6.
    processor.setCurrentProgram (5);
    auto menu = editor->buildMainMenu (false);
    EXPECT_EQ (describe (menu)[0], "1 Init");
    EXPECT_EQ (describe (submenu (menu, "Radio"))[0], "6 Broken Radio (ticked)");

    // Natural order, case ignored: b2 before B10; other files and subfolders stay out.
    savedPreset ("B10.halvanepreset");
    savedPreset ("b2.halvanepreset");
    // The extension is matched without regard to case, so this file is listed too, as Kit.
    savedPreset ("Kit.HALVANEPRESET");
    folder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    folder().getChildFile ("Old").createDirectory();
    HLVDPresetFile::save (processor, folder().getChildFile ("Old/Deep.halvanepreset"));
    // Only the name is set and nothing is loaded, so the tick depends on comparing names, not on
    // remembering a file.
    processor.setUserPresetName ("b2");

    menu = editor->buildMainMenu (false);
    // Ids follow the sorted order, not the order of saving. A plain character comparison would put
    // B10 first and b2 last.
    EXPECT_EQ (describe (submenu (menu, "User")),
               juce::StringArray ({"10000 b2 (ticked)", "10001 B10", "10002 Kit"}));
    // A user preset name takes the tick away from the factory program, so at most one of them is
    // marked.
    EXPECT_EQ (describe (submenu (menu, "Radio"))[0], "6 Broken Radio");
    ASSERT_EQ (editor->userPresetFiles.size(), 3);
    // An item's file is found at its id minus 10000: item 10001 is index 1, which is B10.
    EXPECT_EQ (editor->userPresetFiles[1], folder().getChildFile ("B10.halvanepreset"));

    // The name must match exactly.
    processor.setUserPresetName ("B2");
    // The list ignores case when sorting, but the tick does not, so B2 leaves b2 unticked.
    EXPECT_EQ (describe (submenu (editor->buildMainMenu (false), "User"))[0], "10000 b2");
}

TEST_F (EditorMenus, ChoosingAPresetMenuItemDoesWhatItSays)
{
    editor->menuKey.onClick();
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (shown().options.getTargetComponent(), editor.get());
    EXPECT_EQ (shown().options.getTargetScreenArea(), editor->menuKey.getScreenBounds());
    // 28 is the item height at normal size. The tests at other widths expect it scaled: 21 at 720
    // wide and 42 at 1440.
    EXPECT_EQ (shown().options.getStandardItemHeight(), 28);

    // The recorded menu can be answered repeatedly, because choosing an item opens no new menu and
    // shown() stays the same.
    shown().answer (6); // "Radio / Broken Radio"
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (editor->presetField.presetName, "Radio / Broken Radio");

    shown().answer (20001);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (param ("seed").getValue(), param ("seed").getDefaultValue());

    // Dismissed, or an item that is only text: nothing at all, not even a refresh.
    editor->presetField.presetName = "stale";
    shown().answer (0);
    shown().answer (-1);
    EXPECT_EQ (editor->presetField.presetName, "stale");

    shown().answer (20002);
    shown().answer (20003);
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs[0].request.title, "Save preset");
    EXPECT_EQ (dialogs[1].request.title, "Load preset");

    // The save dialog created the folder a moment ago. It is removed again so that its return can
    // be credited to the open-folder action.
    ASSERT_TRUE (folder().deleteRecursively());
    shown().answer (20004);
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (folders, juce::Array<juce::File> ({folder()}));

    // The checker must not reach the real update host: point it at a closed local port.
    brevmoor::update::UpdateChecker::Service nowhere;
    nowhere.listAddress = "http://127.0.0.1:1/updates/manifest.json";
    nowhere.allowHttpLocal = true;
    nowhere.platformKey = "linux-x64";
    editor->updateChecker.useService (nowhere);
    // Both callbacks do nothing, so whatever the checker hands to the desktop ends here and no
    // file or page opens during the test.
    editor->updateChecker.useDesktop (
        {[] (const juce::File&) { return juce::String(); }, [] (const juce::String&) {}});
    shown().answer (20005);
    // The card changes within the call itself, before any reply can arrive, so the user sees at
    // once that the check has begun.
    EXPECT_EQ (editor->updateChecker.getCard(), brevmoor::update::UpdateChecker::Card::checking);
    // The failed connection is reported later through the message loop. The wait ends as soon as
    // the card changes and is bounded in case it never does.
    for (int i = 0;
         i < 500 && editor->updateChecker.getCard() == brevmoor::update::UpdateChecker::Card::checking; ++i)
        pumpMessages (10);
    EXPECT_EQ (editor->updateChecker.getCard(), brevmoor::update::UpdateChecker::Card::problem);
}

TEST_F (EditorMenus, AUserFileIsLoadedFromTheListTheMenuShowed)
{
    // Three different values, 0.25 and 0.75 in the files and 0.5 now, let the value alone reveal
    // which file was loaded, if any.
    automate ("chance", 0.25f);
    savedPreset ("Quiet.halvanepreset");
    automate ("chance", 0.75f);
    savedPreset ("Wild.halvanepreset");
    automate ("chance", 0.5f);

    editor->presetField.onClick();
    // The reference stays on this menu because nothing below opens another one.
    const auto& menu = shown();
    ASSERT_EQ (describe (submenu (menu.menu, "User")), juce::StringArray ({"10000 Quiet", "10001 Wild"}));

    // A file added after the menu opened does not shift the items.
    savedPreset ("Loud.halvanepreset");
    menu.answer (10001);
    EXPECT_NEAR (param ("chance").getValue(), 0.75f, 1e-6f);
    EXPECT_EQ (processor.getUserPresetName(), "Wild");
    EXPECT_EQ (editor->presetField.presetName, "Wild");
    EXPECT_EQ (editor->presetField.tag, "USER");

    // Past the list: nothing.
    menu.answer (10002);
    EXPECT_EQ (processor.getUserPresetName(), "Wild");
    EXPECT_TRUE (openAlerts().empty());

    // A file that went away before the choice: the load's own refusal.
    folder().getChildFile ("Quiet.halvanepreset").deleteFile();
    menu.answer (10000);
    const auto alerts = openAlerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0]->getName(), "The preset was not loaded");
    EXPECT_EQ (messageOf (*alerts[0]), "\"Quiet.halvanepreset\" could not be found.");
    // A refused load leaves the preset that was current in place, name included.
    EXPECT_EQ (processor.getUserPresetName(), "Wild");
}

TEST_F (EditorMenus, TheSettingsMenuOffersTheSizesThatFitTheDisplay)
{
    const juce::StringArray rest{"-",
                                 "# MIDI",
                                 "-1 Right-click a control to learn it (off)",
                                 "2 Clear all MIDI mappings (off)",
                                 "-",
                                 dots ("-1 Third-party notices..."),
                                 "-",
                                 dots ("1 About Halvane Dropout Effect..."),
                                 "-1 Version 1.0.0 (off)"};
    auto top = juce::StringArray ("Window size >");
    top.addArray (rest);
    EXPECT_EQ (describe (editor->buildSettingsMenu()), top);

    // Each row gives the display, the current width that decides the tick, and the expected items.
    // At 200 % the window is 1920 by 1200; it fits a height of 1248 but not 1247, so 48 beyond the
    // window's height are needed. Equally 1440 by 900 does not fit a display of just that size. A
    // size that does not fit is disabled but keeps its tick if it is the current one.
    struct Case
    {
        const char* what;
        std::optional<juce::Displays::Display> display;
        int width;
        juce::StringArray sizes;
        // Rows without a fifth value are drawn at scale 1. With 1.25, the 150 % size of 1440 by
        // 900 becomes 1800 by 1125, too tall for 1080.
        float hostScale = 1.0f; // a host's content scale, which the format wrapper hands the editor
    } cases[] = {
        {"a large display",
         display (1920, 1248),
         960,
         {"175 75 %", "200 100 % (ticked)", "225 125 %", "250 150 %", "300 200 %"}},
        {"1440 x 900",
         display (1440, 900),
         1200,
         {"175 75 %", "200 100 %", "225 125 % (ticked)", "250 150 % (off)", "300 200 % (off)"}},
        {"just too short for 200 %",
         display (1920, 1247),
         720,
         {"175 75 % (ticked)", "200 100 %", "225 125 %", "250 150 %", "300 200 % (off)"}},
        {"a small display",
         display (719, 600),
         960,
         {"175 75 % (off)", "200 100 % (off) (ticked)", "225 125 % (off)", "250 150 % (off)",
          "300 200 % (off)"}},
        {"no display",
         std::nullopt,
         1440,
         {"175 75 %", "200 100 %", "225 125 %", "250 150 % (ticked)", "300 200 %"}},
        // 200 % would be drawn 2880 wide, and the settings key with it off the display.
        {"a host drawing the window at 150 %",
         display (2560, 1600),
         960,
         {"175 75 %", "200 100 % (ticked)", "225 125 %", "250 150 %", "300 200 % (off)"},
         1.5f},
        {"a host drawing the window at 125 %",
         display (1920, 1080),
         960,
         {"175 75 %", "200 100 % (ticked)", "225 125 %", "250 150 % (off)", "300 200 % (off)"},
         1.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An empty display means there is nothing to measure against, and then no size is
        // disabled.
        screen = c.display;
        // The window keeps a ratio of 8 to 5: 960 wide gives 600 high, 1200 gives 750.
        editor->setSize (c.width, c.width * 5 / 8);
        editor->setScaleFactor (c.hostScale);
        EXPECT_EQ (describe (submenu (editor->buildSettingsMenu(), "Window size")), c.sizes);
    }
    editor->setScaleFactor (1.0f);

    learnController (processor, 20, "seed");
    // Index 4 is the clear item, after the size submenu, a separator, the MIDI header and the
    // hint. One mapping is enough to enable it.
    EXPECT_EQ (describe (editor->buildSettingsMenu())[4], "2 Clear all MIDI mappings");
}

TEST_F (EditorMenus, ChoosingASettingsItemDoesWhatItSays)
{
    editor->settingsKey.onClick();
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (shown().options.getTargetScreenArea(), editor->settingsKey.getScreenBounds());

    // 225 means 125 %: 960 becomes 1200 and 600 becomes 750. The chosen factor is also written to
    // the settings file, with three decimals.
    shown().answer (225);
    EXPECT_EQ (editor->getWidth(), 1200);
    EXPECT_EQ (editor->getHeight(), 750);
    EXPECT_EQ (editor->settingsFile->getValue ("windowScale"), "1.250");
    shown().answer (175);
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 450);
    EXPECT_EQ (editor->settingsFile->getValue ("windowScale"), "0.750");

    // At 720 wide the menus are drawn at 0.75: items 21 high.
    editor->settingsKey.onClick();
    EXPECT_EQ (shown().options.getStandardItemHeight(), 21);

    learnController (processor, 20, "seed");
    learnController (processor, 21, "mix");
    // This menu was opened before the mappings existed. The choice acts on the mappings of the
    // moment, not on those present when the menu was built.
    shown().answer (2);
    EXPECT_TRUE (processor.getMidiLearn().getMappings().empty());

    // A dismissed menu, a text item and two ids that no settings item has. None may resize the
    // window or raise an alert.
    for (const auto id : {0, -1, 3, 100})
    {
        SCOPED_TRACE (id);
        shown().answer (id);
        EXPECT_EQ (editor->getWidth(), 720);
        EXPECT_TRUE (openAlerts().empty());
    }

    shown().answer (1);
    const auto alerts = openAlerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0]->getName(), "Halvane Dropout Effect");

    // The notices item carries its own action.
    const auto* notices = itemCalled (shown().menu, dots ("Third-party notices..."));
    ASSERT_NE (notices, nullptr);
    ASSERT_TRUE (notices->action != nullptr);
    EXPECT_FALSE (editor->notices.isVisible());
    notices->action();
    EXPECT_TRUE (editor->notices.isVisible());
}

TEST_F (EditorMenus, TheLearnMenuOfAControlShowsItsMappingAndLearnState)
{
    // With no mapping, item 2 is a disabled line of text. Once a controller is mapped, the same id
    // becomes the command to forget it.
    const juce::StringArray unmapped{"# Chance", "1 MIDI Learn", "2 No MIDI controller mapped (off)", "-",
                                     "3 Clear all MIDI mappings"};
    EXPECT_EQ (describe (editor->learnMenuFor ("chance")), unmapped);

    learnController (processor, 74, "chance");
    EXPECT_EQ (describe (editor->learnMenuFor ("chance"))[2], "2 Forget CC 74 (channel 1)");

    // Set by hand to look at the menu without starting a learn. Only the control being learned
    // offers Cancel, under the id 4; the others still offer item 1.
    editor->learnParam = "chance";
    EXPECT_EQ (describe (editor->learnMenuFor ("chance"))[1], "4 Cancel MIDI Learn");
    EXPECT_EQ (describe (editor->learnMenuFor ("damage"))[1], "1 MIDI Learn");
    editor->learnParam.clear();

    // A parameter that does not exist has no menu, and none is shown.
    EXPECT_EQ (editor->learnMenuFor ("nothing").getNumItems(), 0);
    // Without items there is nothing to show, so an unknown parameter must not leave an empty menu
    // behind.
    editor->showLearnMenu ("nothing");
    EXPECT_TRUE (menus.empty());

    // Every learnable control opens the menu of its own parameter, at the mouse, drawn at the
    // window's scale.
    editor->setSize (1440, 900);
    const auto event = kittest::mouseEvent (editor->content, {10, 10}, kittest::rightButton);
    struct Case
    {
        std::function<void()> learnClick;
        const char* header;
    } cases[] = {
        {[&] { editor->seedKnob->onLearn(); }, "# Seed"},
        {[&] { editor->engageKey.onLearn (event); }, "# Bypass"},
        {[&] { editor->gridKeys.onLearn (event); }, "# Grid"},
        {[&] { editor->stereoKey.onLearn (event); }, "# Stereo"},
        {[&] { editor->triggerKey.onLearn (event); }, "# Trigger"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.header);
        c.learnClick();
        EXPECT_EQ (describe (shown().menu)[0], c.header);
        EXPECT_EQ (shown().options.getTargetComponent(), editor.get());
        EXPECT_EQ (shown().options.getStandardItemHeight(), 42);
        // The target is a single point at the mouse, not the control's rectangle, unlike the menus
        // that the header keys open.
        EXPECT_EQ (shown().options.getTargetScreenArea().getWidth(), 1);
        EXPECT_EQ (shown().options.getTargetScreenArea().getPosition(), juce::Desktop::getMousePosition());
    }
}

/** A prepared processor that the test feeds MIDI blocks, as a host would. */
struct EditorLearn : public EditorMenus
{
    void SetUp() override
    {
        EditorMenus::SetUp();
        // The processor has to be prepared before it can process a block. The size matches the
        // buffers sendController builds.
        processor.prepareToPlay (48000.0, 256);
    }

    /** One processed block carrying controller `cc` on channel 1, then the learn manager's timer. */
    void sendController (int cc, int value)
    {
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 10);
        processor.processBlock (audio, midi);
        // The block only delivers the controller. Learning it or moving a parameter happens later
        // on the message thread, so the result can be checked once this has run.
        pumpMessages (100); // the manager's 60 Hz timer hands the values over
    }

    /** Right-clicks a knob and chooses `choice` in the menu that opens. */
    void learnMenuChoice (hlvdkit::DropoutKnob& knob, int choice)
    {
        // The count from before shows that this click opened exactly one menu. Otherwise shown()
        // would be an older menu and the choice would go to the wrong control.
        const auto before = menus.size();
        knob.mouseDown (kittest::mouseEvent (knob, knob.knobCentre, kittest::rightButton));
        knob.mouseUp (kittest::mouseEvent (knob, knob.knobCentre, {}));
        ASSERT_EQ (menus.size(), before + 1);
        shown().answer (choice);
    }
};

TEST_F (EditorLearn, AKnobLearnsAControllerThatThenDrivesIt)
{
    auto& learn = processor.getMidiLearn();
    auto& knob = *editor->lengthKnob;
    // Remembered because the right-click goes through the knob's ordinary mouse handling, where a
    // drag would change the value.
    const auto value = knob.getValue();
    learnMenuChoice (knob, 1);
    EXPECT_EQ (editor->learnParam, "length");
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::learning);
    EXPECT_EQ (knob.getValue(), value); // a learn click never moves the knob
    // Refreshed by hand, so the knob's learn mark can be checked without waiting for the editor's
    // timer.
    editor->refreshAll();
    EXPECT_TRUE (knob.learn);

    // The first controller to arrive ends the learn and becomes the mapping.
    sendController (74, 0);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::learned);
    EXPECT_TRUE (editor->learnParam.isEmpty());
    int cc = 0, channel = 0;
    ASSERT_TRUE (learn.getMappingFor ("length", cc, channel));
    EXPECT_EQ (cc, 74);
    EXPECT_EQ (channel, 1);
    editor->refreshAll();
    EXPECT_FALSE (knob.learn);

    sendController (74, 127);
    // 127 is the highest controller value and lands exactly on the parameter's maximum of 1.0.
    EXPECT_EQ (param ("length").getValue(), 1.0f);
    EXPECT_EQ (knob.getValue(), knob.getMaximum());

    // Forget: the controller drives nothing.
    learnMenuChoice (knob, 2);
    EXPECT_FALSE (learn.getMappingFor ("length", cc, channel));
    // Were the mapping still there, this 0 would pull the parameter down from 1.0.
    sendController (74, 0);
    EXPECT_EQ (param ("length").getValue(), 1.0f);
}

TEST_F (EditorLearn, ASecondLearnMovesToItsControlAndCancelOrClearEndIt)
{
    auto& learn = processor.getMidiLearn();
    learnMenuChoice (*editor->chanceKnob, 1);
    // Starting on damage replaces the learn that was waiting on chance, so controller 20 is mapped
    // to damage alone.
    learnMenuChoice (*editor->damageKnob, 1);
    EXPECT_EQ (editor->learnParam, "damage");
    sendController (20, 64);
    int cc = 0, channel = 0;
    EXPECT_FALSE (learn.getMappingFor ("chance", cc, channel));
    EXPECT_TRUE (learn.getMappingFor ("damage", cc, channel));

    // Cancel from the menu: a controller afterwards maps nothing.
    learnMenuChoice (*editor->mixKnob, 1);
    ASSERT_EQ (describe (editor->learnMenuFor ("mix"))[1], "4 Cancel MIDI Learn");
    learnMenuChoice (*editor->mixKnob, 4);
    EXPECT_TRUE (editor->learnParam.isEmpty());
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::idle);
    sendController (21, 64);
    EXPECT_FALSE (learn.getMappingFor ("mix", cc, channel));

    // A controller arriving with no control to give it to ends the learn.
    learn.startLearn();
    sendController (22, 64);
    EXPECT_EQ (learn.getState(), MidiLearnManager::State::idle);
    // The one mapping left is damage on controller 20; neither the cancelled learn nor the one
    // without a control added any.
    EXPECT_EQ (learn.getMappings().size(), 1u);

    learnController (processor, 23, "seed");
    // Item 3 is chosen from the menu of a control that has no mapping itself, and still clears
    // those of damage and seed.
    learnMenuChoice (*editor->chanceKnob, 3);
    EXPECT_TRUE (learn.getMappings().empty());
}

TEST_F (EditorMenus, AnAnswerAfterTheWindowClosedDoesNothing)
{
    editor->menuKey.onClick();
    editor->settingsKey.onClick();
    editor->chanceKnob->onLearn();
    ASSERT_EQ (menus.size(), 3u);
    // The three menus, presets, settings and learn in that order, are still open when their window
    // goes. Their callbacks must notice this and not reach for the destroyed editor.
    editor.reset();

    // Each answer would leave a trace if acted on: program 5, a stored window scale, an About
    // alert and a running learn. The checks below look for them in the same order.
    menus[0].answer (6);
    menus[1].answer (225);
    menus[1].answer (1);
    menus[2].answer (1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (storedScale(), "absent");
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (processor.getMidiLearn().getState(), MidiLearnManager::State::idle);
}

/** The framework's own menus, in a real window. */
struct ShownMenus : public EditorMenus
{
    void SetUp() override
    {
        // Set before the base setup because that is where the editor is opened.
        realMenus = true;
        EditorMenus::SetUp();
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            << "needs a display (Xvfb)";
        editor->addToDesktop (0);
        ASSERT_TRUE (editor->isShowing());
    }

    void TearDown() override
    {
        // An open menu is dismissed while its window still exists, so a test that failed halfway
        // leaves none behind for the next.
        juce::PopupMenu::dismissAllActiveMenus();
        EditorMenus::TearDown();
    }
};

TEST_F (ShownMenus, EveryMenuOpensWithoutWaitingInTheKitsLookAndClosesWithTheWindow)
{
    auto& desktop = juce::Desktop::getInstance();
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counted with the editor already on the desktop. A menu adds one window and takes this number
    // as its index, since desktop indices start at 0.
    const auto windows = desktop.getNumComponents();
    const std::function<void()> openers[] = {
        [&] { editor->menuKey.onClick(); }, [&] { editor->settingsKey.onClick(); },
        [&] { editor->presetField.onClick(); }, [&] { editor->typeKnob->onLearn(); }};
    for (const auto& openMenu : openers)
    {
        SCOPED_TRACE (&openMenu - openers);
        openMenu(); // returns at once: there are no modal loops
        ASSERT_EQ (desktop.getNumComponents(), windows + 1);
        EXPECT_EQ (modal.getNumModalComponents(), 1);
        EXPECT_EQ (&desktop.getComponent (windows)->getLookAndFeel(), editor->lookAndFeel.get());
        // Returns true only if a menu was open to dismiss. The window itself goes once messages
        // have run, hence the pump before counting again.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
        EXPECT_EQ (desktop.getNumComponents(), windows);
    }

    editor->menuKey.onClick();
    editor.reset();
    // Checked before any messages run: closing the editor has to end the menu's modal state at
    // once, not some time later.
    EXPECT_EQ (modal.getNumModalComponents(), 0);
    pumpMessages (50);
    // One fewer than at the start, because the editor's own window is gone as well as the menu's.
    EXPECT_EQ (desktop.getNumComponents(), windows - 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ShownMenus, AnOverlayAMenuOpenedKeepsTheKeyboardWhenTheWindowGetsItBack)
{
    auto* peer = focusWindow (*editor);
    ASSERT_NE (peer, nullptr) << "the window manager gave the test window no focus";

    // The checker must not reach the real update host: point it at a closed local port.
    brevmoor::update::UpdateChecker::Service nowhere;
    nowhere.listAddress = "http://127.0.0.1:1/updates/manifest.json";
    nowhere.allowHttpLocal = true;
    nowhere.platformKey = "linux-x64";
    editor->updateChecker.useService (nowhere);

    const struct
    {
        const char* what;
        std::function<void()> open;
        std::function<juce::Component*()> overlay;
    } cases[] = {
        {"notices", [&] { editor->notices.open(); }, [&] { return &editor->notices; }},
        {"update card", [&] { editor->updateChecker.checkNow(); },
         [&] { return (juce::Component*) editor->updateChecker.getOverlay(); }},
    };
    // The knob a user chose had the keyboard last, or the canvas, which a click beside every
    // widget gives it to.
    juce::Component* const holders[] = {editor->chanceKnob.get(), &editor->content};
    for (auto* holder : holders)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (holder == &editor->content ? ", from the canvas" : ""));
            holder->grabKeyboardFocus();
            ASSERT_TRUE (holder->hasKeyboardFocus (false));

            // The menu holds the keyboard while its item runs; the window then gets it back and hands it
            // to the widget that had it last, and the next key may come with that.
            peer->handleFocusLoss();
            c.open();
            peer->handleFocusGain();
            auto* overlay = c.overlay();
            ASSERT_NE (overlay, nullptr);
            EXPECT_TRUE (overlay->hasKeyboardFocus (true));

            const auto chance = editor->chanceKnob->getValue();
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
            EXPECT_EQ (editor->chanceKnob->getValue(), chance) << "the hidden knob took the key";
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_FALSE (overlay->isVisible());
            pumpMessages (20);
        }
}

TEST_F (ShownMenus, AUserMenuTooTallForTheScreenShowsItsItemsAndScrolls)
{
    // More files than the screen has room for: the list scrolls.
    ASSERT_TRUE (folder().createDirectory());
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE (
            folder()
                .getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 3) + HLVDPresetFile::extension)
                .replaceWithText ("x"));

    auto& desktop = juce::Desktop::getInstance();
    const auto windows = desktop.getNumComponents();
    editor->presetField.onClick();
    ASSERT_EQ (desktop.getNumComponents(), windows + 1);
    // From the keyboard, as a user may: up to "User", the short menu's last item, and into it.
    auto* presets = desktop.getComponent (windows);
    presets->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
    presets->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (desktop.getNumComponents(), windows + 2);
    auto* user = desktop.getComponent (windows + 1);
    ASSERT_EQ (user->getNumChildComponents(), 300);
    auto listBottom = 0;
    for (auto* item : user->getChildren())
        listBottom = juce::jmax (listBottom, item->getBottom());
    ASSERT_GT (listBottom, user->getHeight()) << "the list does not scroll";

    const auto& p = tessel::palette();
    const auto zone = 24; // the framework's scroll zone at each end
    const auto w = user->getWidth(), h = user->getHeight();
    // The window as the framework paints it, scroll arrows over the items included.
    const auto picture = [&] { return user->createComponentSnapshot (user->getLocalBounds()); };
    const auto arrowIn = [&] (const juce::Image& image, int zoneTop)
    {
        return kittest::countPixels (image, {w / 2 - 6, zoneTop + 6, 12, 12},
                                     [&] (juce::Colour c)
                                     { return kittest::distance (c, p.inkDim) < 40; }) >= 8;
    };
    const auto expectItemsShown = [&] (const juce::Image& image)
    {
        int shown = 0;
        for (auto* item : user->getChildren())
        {
            const auto area = item->getBounds();
            if (area.getY() < zone || area.getBottom() > h - zone)
                continue;
            ++shown;
            const auto inked = kittest::countPixels (
                image, area, [&] (juce::Colour c) { return kittest::distance (c, p.panel) > 100; });
            EXPECT_GE (inked, 20) << "blank item at " << area.toString();
        }
        EXPECT_GT (shown, 10);
    };

    const auto top = picture();
    expectItemsShown (top);
    EXPECT_FALSE (arrowIn (top, 0));
    EXPECT_TRUE (arrowIn (top, h - zone));
    // The arrow's own zone is the panel's around the arrow, and the menu's outline stays at its sides.
    EXPECT_TRUE (kittest::pixelIs (top, 4, h - zone, p.panel, 0));
    EXPECT_TRUE (kittest::pixelIs (top, w / 2, h - 1, p.outline, 0));
    EXPECT_TRUE (kittest::pixelIs (top, 0, h - zone / 2, p.outline, 0));
    EXPECT_TRUE (kittest::pixelIs (top, w - 1, h - zone / 2, p.outline, 0));

    // The wheel scrolls the list: the first items go up out of the window, and an arrow shows at
    // each end.
    const auto firstY = user->getChildComponent (0)->getY();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.25f; // 60 pixels, less than the list has left below
    // The wheel's turn as the framework hands it to the list under the pointer. (Through the
    // window the menus would close first: under the test's window manager the framework never
    // hears that this process became the active one, and menus close in an inactive one.)
    user->mouseWheelMove (kittest::mouseEvent (*user, {(float) w / 2.0f, (float) h / 2.0f}, {}), wheel);
    EXPECT_LT (user->getChildComponent (0)->getY(), firstY - 50);
    const auto scrolled = picture();
    kittest::writePicture (kittest::sideBySide ({top, scrolled}), "editor-user-menu-scrolling");
    expectItemsShown (scrolled);
    EXPECT_TRUE (arrowIn (scrolled, 0));
    EXPECT_TRUE (arrowIn (scrolled, user->getHeight() - zone));
}
} // namespace

TEST_F (EditorMenus, AMenuItemChosenTakesTheKeyboardFromAnotherWindowOfThePlugIn)
{
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "needs a display (Xvfb)";
    // A second instance's window in the same host shares the framework with this one: its widget
    // still holds the keyboard when this window's first click is the right-click of a learn.
    HLVDProcessor otherProcessor;
    auto other = std::make_unique<TesselEditor> (otherProcessor, TesselEditor::defaultEnvironment());
    other->setVisible (true);
    editor->addToDesktop (0);
    other->addToDesktop (0);
    ASSERT_NE (focusWindow (*other), nullptr) << "the window manager gave the window no focus";
    other->chanceKnob->grabKeyboardFocus();
    ASSERT_TRUE (other->chanceKnob->hasKeyboardFocus (false));

    editor->chanceKnob->onLearn();
    ASSERT_FALSE (menus.empty());
    shown().answer (1);
    ASSERT_EQ (processor.getMidiLearn().getState(), MidiLearnManager::State::learning);
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (processor.getMidiLearn().getState(), MidiLearnManager::State::idle)
        << "Escape went to the other window";
    other.reset();
}
