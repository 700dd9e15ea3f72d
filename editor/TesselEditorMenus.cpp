#include "editor/TesselEditor.h"

#include "plugin/PresetFile.h"
#include "plugin/Presets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
/** Item ids of the full preset menu's actions; user files are 10000 + their index. */
enum MainItem
{
    firstUserFile = 10000,
    lastUserFile = 20000,
    // Files past this many would take the ids of the actions.
    mostUserFiles = 10000,
    resetItem = 20001,
    saveItem = 20002,
    loadItem = 20003,
    folderItem = 20004,
    updatesItem = 20005
};
static_assert (firstUserFile + mostUserFiles - 1 <= lastUserFile && lastUserFile < resetItem,
               "every listed user file needs an id of its own");

/** Settings menu ids below the window sizes, which are 100 + the scale in percent. */
enum SettingsItem
{
    aboutItem = 1,
    clearMappingsItem = 2,
    firstSizeItem = 101
};

/** Learn menu ids. */
enum LearnItem
{
    learnItem = 1,
    forgetItem = 2,
    clearAllItem = 3,
    cancelItem = 4
};

juce::String ellipsis()
{
    return juce::String::fromUTF8 ("\xe2\x80\xa6");
}

/** Shows `menu` in the editor's look; `act` gets the editor and the chosen id only while the editor
    still exists. */
void show (TesselEditor& editor, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
           std::function<void (TesselEditor&, int)> act)
{
    menu.setLookAndFeel (editor.lookAndFeel.get());
    editor.environment.showMenu (
        std::move (menu), options,
        [target = juce::Component::SafePointer<TesselEditor> (&editor), act = std::move (act)] (int id)
        {
            if (target == nullptr)
                return;
            // Dismissed by a click elsewhere, the keyboard stays where that click put it.
            if (id != 0)
                target->takeKeysAfterMenu();
            act (*target, id);
        });
}
} // namespace

juce::PopupMenu TesselEditor::buildMainMenu (bool full)
{
    juce::PopupMenu menu;
    const auto user = processor.getUserPresetName();
    const auto current = processor.getCurrentProgram();

    std::vector<std::pair<juce::String, juce::PopupMenu>> categories;
    const auto& presets = HLVDPresets::all();
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& preset = presets[(size_t) i];
        const juce::String name (preset.name);
        const auto ticked = user.isEmpty() && current == i;
        const auto category = HLVDPresets::categoryOf (preset);
        if (category.isEmpty())
        {
            menu.addItem (i + 1, name, true, ticked);
            continue;
        }
        auto found = std::find_if (categories.begin(), categories.end(),
                                   [&] (const auto& c) { return c.first == category; });
        if (found == categories.end())
            found = categories.insert (categories.end(), {category, juce::PopupMenu()});
        found->second.addItem (i + 1, name.fromFirstOccurrenceOf (" / ", false, false), true, ticked);
    }

    menu.addSeparator();
    for (auto& [category, submenu] : categories)
        menu.addSubMenu (category, submenu);
    menu.addSeparator();

    // The list chosen items index: the folder may change before the choice arrives.
    userPresetFiles = HLVDPresetFile::filesIn (HLVDPresetFile::defaultFolder());
    const auto unlisted = (int) userPresetFiles.size() - mostUserFiles;
    if (unlisted > 0)
        userPresetFiles.resize ((size_t) mostUserFiles);
    juce::PopupMenu files;
    for (int j = 0; j < (int) userPresetFiles.size(); ++j)
    {
        const auto& fileName = userPresetFiles[(size_t) j].fileName;
        const auto name = fileName.dropLastCharacters ((int) std::strlen (HLVDPresetFile::extension));
        files.addItem (firstUserFile + j, name, true, name == user);
    }
    if (unlisted > 0)
        files.addItem (-1, juce::String (unlisted) + " more in the presets folder", false);
    if (userPresetFiles.empty())
        files.addItem (-1, "No saved presets yet", false);
    menu.addSubMenu ("User", files);

    if (full)
    {
        menu.addSeparator();
        menu.addItem (resetItem, "Reset to default");
        menu.addItem (saveItem, "Save preset" + ellipsis());
        menu.addItem (loadItem, "Load preset" + ellipsis());
        menu.addItem (folderItem, "Open presets folder");
        menu.addSeparator();
        menu.addItem (updatesItem, "Check for updates" + ellipsis());
    }
    return menu;
}

void TesselEditor::showPresetMenu (bool full, juce::Component& anchor)
{
    show (*this, buildMainMenu (full), menuOptions (anchor),
          [] (TesselEditor& editor, int id) { editor.chooseMainItem (id); });
}

void TesselEditor::chooseMainItem (int id)
{
    if (id < 1)
        return;

    if (id < firstUserFile)
    {
        processor.setCurrentProgram (id - 1);
    }
    else if (id <= lastUserFile)
    {
        const auto j = id - firstUserFile;
        if (j < (int) userPresetFiles.size())
            loadPresetFile (userPresetFiles[(size_t) j]);
    }
    else if (id == resetItem)
    {
        processor.resetToDefaults();
    }
    else if (id == saveItem)
    {
        launchSaveChooser();
    }
    else if (id == loadItem)
    {
        launchLoadChooser();
    }
    else if (id == folderItem)
    {
        environment.openFolder (HLVDPresetFile::ensureDefaultFolder());
    }
    else if (id == updatesItem)
    {
        updateChecker.checkNow();
    }
    refreshKeys();
}

juce::PopupMenu TesselEditor::buildSettingsMenu()
{
    struct Size
    {
        const char* text;
        int id;
        float scale;
    };
    static constexpr Size sizes[] = {{"75 %", 175, 0.75f},
                                     {"100 %", 200, 1.0f},
                                     {"125 %", 225, 1.25f},
                                     {"150 %", 250, 1.5f},
                                     {"200 %", 300, 2.0f}};

    const auto display = environment.display (*this);
    // A host that draws plug-in windows larger (its own content scale, a transform on the editor)
    // makes every size take that much more of the display.
    const auto drawn = juce::Component::getApproximateScaleFactorForComponent (this);
    juce::PopupMenu window;
    for (const auto& size : sizes)
    {
        // Room for the window and a title bar of 48.
        const auto fits =
            !display || ((float) display->userArea.getWidth() >= 960.0f * size.scale * drawn &&
                         (float) display->userArea.getHeight() >= 600.0f * size.scale * drawn + 48.0f);
        const auto ticked = std::abs ((float) getWidth() / 960.0f - size.scale) < 0.01f;
        window.addItem (size.id, size.text, fits, ticked);
    }

    auto mapped = false;
    auto& learn = processor.getMidiLearn();
    for (auto* parameter : processor.getParameters())
    {
        int cc = 0, channel = 0;
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            mapped = mapped || learn.getMappingFor (withId->paramID, cc, channel);
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Window size", window);
    menu.addSeparator();
    menu.addSectionHeader ("MIDI");
    menu.addItem (-1, "Right-click a control to learn it", false);
    menu.addItem (clearMappingsItem, "Clear all MIDI mappings", mapped);
    menu.addSeparator();
    brmonotices::addMenuItem (menu, notices);
    menu.addSeparator();
    menu.addItem (aboutItem, "About Halvane Dropout Effect" + ellipsis());
    menu.addItem (-1, juce::String ("Version ") + JucePlugin_VersionString, false);
    return menu;
}

void TesselEditor::showSettingsMenu()
{
    show (*this, buildSettingsMenu(), menuOptions (settingsKey),
          [] (TesselEditor& editor, int id) { editor.settingsChosen (id); });
}

void TesselEditor::settingsChosen (int id)
{
    if (id == clearMappingsItem)
    {
        processor.getMidiLearn().clearAllMappings();
    }
    else if (id == aboutItem)
    {
        showAbout();
    }
    else if (id >= firstSizeItem)
    {
        // resized() stores the new scale.
        const auto s = (float) (id - 100) / 100.0f;
        setSize (juce::roundToInt (960.0f * s), juce::roundToInt (600.0f * s));
    }
}

juce::PopupMenu TesselEditor::learnMenuFor (const juce::String& id)
{
    juce::PopupMenu menu;
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        return menu;

    menu.addSectionHeader (parameter->getName (32));
    if (learnParam == id)
        menu.addItem (cancelItem, "Cancel MIDI Learn");
    else
        menu.addItem (learnItem, "MIDI Learn");

    int cc = 0, channel = 0;
    if (processor.getMidiLearn().getMappingFor (id, cc, channel))
        menu.addItem (forgetItem,
                      "Forget CC " + juce::String (cc) + " (channel " + juce::String (channel) + ")");
    else
        menu.addItem (forgetItem, "No MIDI controller mapped", false);
    menu.addSeparator();
    menu.addItem (clearAllItem, "Clear all MIDI mappings");
    return menu;
}

void TesselEditor::showLearnMenu (const juce::String& id)
{
    auto menu = learnMenuFor (id);
    if (menu.getNumItems() == 0)
        return;

    const auto mouse = juce::Desktop::getMousePosition();
    show (*this, std::move (menu), menuOptions (*this).withTargetScreenArea ({mouse.x, mouse.y, 1, 1}),
          [id] (TesselEditor& editor, int choice)
          {
              if (choice > 0)
                  editor.learnChosen (id, choice);
          });
}

void TesselEditor::learnChosen (const juce::String& id, int choice)
{
    auto& learn = processor.getMidiLearn();
    switch (choice)
    {
        case learnItem:
            if (id.isNotEmpty())
            {
                learnParam = id;
                learn.startLearn();
            }
            break;
        case forgetItem:
            if (id.isNotEmpty())
                learn.removeMapping (id);
            break;
        case clearAllItem:
            learn.clearAllMappings();
            break;
        case cancelItem:
            learnParam.clear();
            if (learn.getState() != MidiLearnManager::State::idle)
                learn.cancel();
            break;
        default:
            break;
    }
}

juce::PopupMenu::Options TesselEditor::menuOptions (juce::Component& anchor)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withStandardItemHeight (juce::roundToInt (28.0f * lookAndFeel->uiScale))
        .withTargetScreenArea (anchor.getScreenBounds());
}
