#include "editor/EditorTestSupport.h"

#include "plugin/PresetFile.h"
#include "update/UpdateSettings.h"

using namespace editortest;

namespace
{
/** A key typed into a window, as its native window hands it over. */
void press (juce::Component& window, int keyCode)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (keyCode));
}

struct EditorChoosers : public EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        HLVDPresetFile::defaultFolder().deleteRecursively();
        scratch.deleteRecursively();
        ASSERT_TRUE (scratch.createDirectory());
        editor = open();
    }

    void TearDown() override
    {
        editor.reset();
        HLVDPresetFile::defaultFolder().deleteRecursively();
        scratch.deleteRecursively();
        EditorFixture::TearDown();
    }

    /** The one alert on the screen, with the title and text it shows. */
    ::testing::AssertionResult alertShows (const juce::String& title, const juce::String& text)
    {
        const auto alerts = openAlerts();
        if (alerts.size() != 1)
            return ::testing::AssertionFailure() << alerts.size() << " alerts";
        if (alerts[0]->getName() != title || messageOf (*alerts[0]) != text)
            return ::testing::AssertionFailure()
                   << "\"" << alerts[0]->getName() << "\": \"" << messageOf (*alerts[0]) << "\"";
        return ::testing::AssertionSuccess();
    }

    /** The file dialog the editor opened last. */
    const RunDialog& dialog() const { return dialogs.back(); }

    const juce::File scratch = juce::File ("~/chooser-test");
    std::unique_ptr<TesselEditor> editor;
};

TEST_F (EditorChoosers, SavingProposesTheCurrentPresetsNameInThePresetsFolder)
{
    processor.setCurrentProgram (1); // "Signal / Breaking Up"
    editor->headerKeyClicked ("Save");
    ASSERT_EQ (dialogs.size(), 1u);
    const auto folder = HLVDPresetFile::defaultFolder();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (dialog().request.title, "Save preset");
    EXPECT_EQ (dialog().request.flags, 134);
    EXPECT_EQ (dialog().request.pattern, "*.halvanepreset");
    EXPECT_EQ (dialog().request.initial, folder.getChildFile ("Breaking Up.halvanepreset"));
    EXPECT_EQ (dialog().dialog, editor->chooser.get());

    // The file the user picks is written under the preset extension and named in the field.
    dialog().answer (folder.getChildFile ("Gone.txt"));
    EXPECT_TRUE (folder.getChildFile ("Gone.halvanepreset").existsAsFile());
    EXPECT_EQ (processor.getUserPresetName(), "Gone");
    EXPECT_EQ (editor->presetField.presetName, "Gone");
    EXPECT_EQ (editor->presetField.tag, "USER");
    EXPECT_TRUE (openAlerts().empty());

    // A user preset proposes its own name next time.
    editor->headerKeyClicked ("Save");
    EXPECT_EQ (dialog().request.initial, folder.getChildFile ("Gone.halvanepreset"));
}

TEST_F (EditorChoosers, LoadingStartsInThePresetsFolderAndIsOneUndoStep)
{
    automate ("chance", 0.2f);
    ASSERT_TRUE (HLVDPresetFile::save (processor, scratch.getChildFile ("Sparse")).ok);
    processor.setUserPresetName ({});
    automate ("chance", 0.9f);

    editor->headerKeyClicked ("Menu");
    menus.back().answer (20003);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialog().request.title, "Load preset");
    EXPECT_EQ (dialog().request.flags, 5);
    EXPECT_EQ (dialog().request.pattern, "*.halvanepreset");
    EXPECT_EQ (dialog().request.initial, HLVDPresetFile::defaultFolder());
    EXPECT_TRUE (HLVDPresetFile::defaultFolder().isDirectory());

    dialog().answer (scratch.getChildFile ("Sparse.halvanepreset"));
    EXPECT_NEAR (param ("chance").getValue(), 0.2f, 1e-6f);
    EXPECT_EQ (editor->presetField.presetName, "Sparse");
    EXPECT_EQ (editor->presetField.tag, "USER");
    EXPECT_TRUE (editor->undoKey.isEnabled());
    EXPECT_TRUE (openAlerts().empty());

    editor->headerKeyClicked ("Undo");
    EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);
}

TEST_F (EditorChoosers, CancellingADialogDoesNothing)
{
    editor->headerKeyClicked ("Save");
    dialog().answer ({});
    editor->launchLoadChooser();
    dialog().answer ({});
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_TRUE (processor.getUserPresetName().isEmpty());
    EXPECT_EQ (HLVDPresetFile::defaultFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (EditorChoosers, EveryRefusalOfALoadIsShownInAnAlert)
{
    const auto write = [this] (const juce::String& name, const juce::String& text)
    {
        const auto file = scratch.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    };
    const juce::String param1 = "<PARAM id=\"chance\" value=\"0.5\"/>";
    const auto tooLarge = scratch.getChildFile ("Huge.halvanepreset");
    {
        juce::FileOutputStream out (tooLarge);
        ASSERT_TRUE (out.openedOk());
        out.writeRepeatedByte (' ', (size_t) HLVDPresetFile::maxFileBytes + 1);
    }

    struct Case
    {
        juce::File file;
        const char* refusal;
    } cases[] = {
        {write ("Notes.txt", "<HalvaneDropout>" + param1 + "</HalvaneDropout>"),
         " is not a Halvane Dropout Effect preset. Halvane Dropout Effect presets end in .halvanepreset."},
        {scratch.getChildFile ("Missing.halvanepreset"), " could not be found."},
        {write ("Empty.halvanepreset", ""), " is empty, so it was not loaded."},
        {tooLarge, " is too large to be a preset, so it was not loaded."},
        {write ("Garbage.halvanepreset", "not xml at all"),
         " is damaged or incomplete, so it was not loaded."},
        {write ("Cut.halvanepreset", "<HalvaneDropout>" + param1 + "<PARAM id=\"mix\" val"),
         " is damaged or incomplete, so it was not loaded."},
        {write ("Other.halvanepreset",
                "<OtherPlugin product=\"Other\" productName=\"Other Effect\">" + param1 + "</OtherPlugin>"),
         " is a preset for Other Effect, so it was not loaded."},
        {write ("Nameless.halvanepreset", "<Something>" + param1 + "</Something>"),
         " is not a Halvane Dropout Effect preset, so it was not loaded."},
        {write ("Words.halvanepreset",
                "<HalvaneDropout><PARAM id=\"chance\" value=\"lots\"/></HalvaneDropout>"),
         " has no Halvane Dropout Effect settings in it, so it was not loaded."},
    };

    // OK, Return and Escape each close an alert.
    const std::function<void (juce::AlertWindow&)> answers[] = {
        [] (juce::AlertWindow& a)
        {
            for (auto* child : a.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child);
                    button != nullptr && button->getButtonText() == "OK")
                    button->triggerClick();
        },
        [] (juce::AlertWindow& a) { press (a, juce::KeyPress::returnKey); },
        [] (juce::AlertWindow& a) { press (a, juce::KeyPress::escapeKey); },
    };

    automate ("chance", 0.9f);
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        editor->launchLoadChooser();
        dialog().answer (c.file);
        EXPECT_TRUE (
            alertShows ("The preset was not loaded", "\"" + c.file.getFileName() + "\"" + c.refusal));
        EXPECT_NEAR (param ("chance").getValue(), 0.9f, 1e-6f);
        EXPECT_TRUE (processor.getUserPresetName().isEmpty());

        const auto alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u);
        juce::Component::SafePointer<juce::AlertWindow> alert (alerts[0]);
        EXPECT_EQ (&alert->getLookAndFeel(), editor->lookAndFeel.get());
        EXPECT_EQ (alert->getNumButtons(), 1);
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_TRUE (alert->isCurrentlyModal());
        answers[n++ % 3](*alert);
        for (int i = 0; i < 100 && alert != nullptr; ++i)
            pumpMessages (5);
        EXPECT_TRUE (alert == nullptr) << "still open";
    }
}

TEST_F (EditorChoosers, EveryRefusalOfASaveIsShownInAnAlert)
{
    // A file where the folder should be, and a folder where the file should be (root ignores
    // read-only folders, so neither test relies on permissions).
    ASSERT_TRUE (scratch.getChildFile ("plain").replaceWithText ("x"));
    const auto blocked = scratch.getChildFile ("plain/sub");
    ASSERT_TRUE (scratch.getChildFile ("Taken.halvanepreset").createDirectory());
    ASSERT_TRUE (scratch.getChildFile ("Taken.halvanepreset/inside").replaceWithText ("x")); // not empty
    struct Case
    {
        juce::File chosen;
        juce::String refusal;
    } cases[] = {
        {blocked.getChildFile ("Kit.halvanepreset"),
         "The folder " + blocked.getFullPathName() + " could not be created."},
        {scratch.getChildFile ("Taken"), "The preset could not be written to " +
                                             scratch.getChildFile ("Taken.halvanepreset").getFullPathName() +
                                             ". Check that the folder is not read-only."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        editor->launchSaveChooser();
        dialog().answer (c.chosen);
        EXPECT_TRUE (alertShows ("The preset was not saved", c.refusal));
        EXPECT_TRUE (processor.getUserPresetName().isEmpty());
        EXPECT_EQ (editor->presetField.tag, "FACTORY");
        for (auto* alert : openAlerts())
            delete alert;
    }

    // No file at all (a dialog never answers so, but the save itself refuses it).
    EXPECT_FALSE (editor->savePresetFile ({}));
    EXPECT_TRUE (alertShows ("The preset was not saved", "No file was chosen."));
}

TEST_F (EditorChoosers, AboutNamesTheVersionTheMakerAndItsAddress)
{
    editor->showAbout();
    EXPECT_TRUE (alertShows ("Halvane Dropout Effect", "Version " HLVD_PROJECT_VERSION "\nBrevmoor\n" +
                                                           brevmoor::update::makerHomePage()));
    const auto alerts = openAlerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (&alerts[0]->getLookAndFeel(), editor->lookAndFeel.get());

    // A picture for a person to look at.
    kittest::writePicture (kittest::paint (*alerts[0]), "editor-about");
}

TEST_F (EditorChoosers, ANewDialogReplacesTheLastAndAnAnswerAfterTheWindowClosedDoesNothing)
{
    editor->launchSaveChooser();
    editor->launchLoadChooser();
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (editor->chooser.get(), dialogs[1].dialog);

    // The dialogs' answers arrive after the window is gone.
    editor->launchSaveChooser();
    const auto save = dialog().answer;
    editor->launchLoadChooser();
    const auto load = dialog().answer;
    ASSERT_TRUE (HLVDPresetFile::save (processor, scratch.getChildFile ("Elsewhere")).ok);
    processor.setUserPresetName ({});
    editor.reset();

    save (scratch.getChildFile ("Late.halvanepreset"));
    load (scratch.getChildFile ("Elsewhere.halvanepreset"));
    load (scratch.getChildFile ("Missing.halvanepreset"));
    EXPECT_FALSE (scratch.getChildFile ("Late.halvanepreset").exists());
    EXPECT_TRUE (processor.getUserPresetName().isEmpty());
    EXPECT_TRUE (openAlerts().empty());
}

TEST_F (EditorChoosers, AnAlertClosesWithItsWindowAndNoOther)
{
    HLVDProcessor otherProcessor;
    auto other = std::make_unique<TesselEditor> (otherProcessor);
    other->showAbout();
    editor->loadPresetFile (scratch.getChildFile ("Missing.halvanepreset"));
    const auto alerts = openAlerts();
    ASSERT_EQ (alerts.size(), 2u);
    juce::Component::SafePointer<juce::AlertWindow> ours (alerts[1]), theirs (alerts[0]);
    EXPECT_EQ (ours->getName(), "The preset was not loaded");

    editor.reset();
    EXPECT_TRUE (ours == nullptr);
    ASSERT_TRUE (theirs != nullptr);
    EXPECT_EQ (&theirs->getLookAndFeel(), other->lookAndFeel.get());
    pumpMessages (50);
    EXPECT_TRUE (theirs != nullptr);
    other.reset();
    EXPECT_TRUE (theirs == nullptr);
}
/** The framework's own dialog, in a real window. */
struct ShownDialogs : public EditorChoosers
{
    void SetUp() override
    {
        // With one of these installed the framework would start it as the system's dialog.
        for (const auto* program : {"zenity", "kdialog"})
            if (juce::File ("/usr/bin").getChildFile (program).existsAsFile())
                GTEST_SKIP() << program << " would open a dialog of its own";
        realDialogs = true;
        EditorChoosers::SetUp();
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            << "needs a display (Xvfb)";
        editor->addToDesktop (0);
    }

    static std::vector<juce::FileChooserDialogBox*> openDialogs()
    {
        return openWindows<juce::FileChooserDialogBox>();
    }
};

TEST_F (ShownDialogs, TheDialogOpensWithoutWaitingIsReplacedByTheNextAndClosesWithTheWindow)
{
    editor->launchSaveChooser(); // returns at once: there are no modal loops
    for (int i = 0; i < 100 && openDialogs().empty(); ++i)
        pumpMessages (10);
    ASSERT_EQ (openDialogs().size(), 1u);
    EXPECT_EQ (openDialogs()[0]->getName(), "Save preset");
    EXPECT_TRUE (openDialogs()[0]->isCurrentlyModal());

    editor->launchLoadChooser();
    for (int i = 0; i < 100 && (openDialogs().empty() || openDialogs()[0]->getName() != "Load preset"); ++i)
        pumpMessages (10);
    ASSERT_EQ (openDialogs().size(), 1u);
    EXPECT_EQ (openDialogs()[0]->getName(), "Load preset");

    editor.reset();
    pumpMessages (50);
    EXPECT_TRUE (openDialogs().empty());
}
} // namespace
