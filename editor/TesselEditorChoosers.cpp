#include "editor/TesselEditor.h"

#include "plugin/PresetFile.h"
#include "update/UpdateSettings.h"

namespace
{
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int loadFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

/** Tells of a refused preset-file operation under `title`, then shows the outcome in the keys;
    whether it succeeded. */
bool report (TesselEditor& editor, const HLVDPresetFile::Result& result, const juce::String& title)
{
    if (!result.ok)
        editor.showMessage (title, result.message);
    editor.refreshKeys();
    return result.ok;
}
} // namespace

void TesselEditor::launchChooser (const ChooserRequest& request,
                                  std::function<void (const juce::File&)> onFile)
{
    // Replacing the last dialog closes it; its answer never comes.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initial, request.pattern, true,
                                                   false, nullptr);
    environment.runChooser (*chooser, request,
                            [editor = juce::Component::SafePointer<TesselEditor> (this),
                             onFile = std::move (onFile)] (const juce::File& chosen)
                            {
                                if (editor != nullptr && chosen != juce::File())
                                    onFile (chosen);
                            });
}

void TesselEditor::launchSaveChooser()
{
    const auto user = processor.getUserPresetName();
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const auto folder = HLVDPresetFile::ensureDefaultFolder();
    const ChooserRequest request{
        "Save preset", saveFlags, HLVDPresetFile::wildcards,
        folder.getChildFile (HLVDPresetFile::suggestedFileName (name) + HLVDPresetFile::extension)};
    launchChooser (request, [this] (const juce::File& file) { savePresetFile (file); });
}

void TesselEditor::launchLoadChooser()
{
    const ChooserRequest request{"Load preset", loadFlags, HLVDPresetFile::wildcards,
                                 HLVDPresetFile::ensureDefaultFolder()};
    launchChooser (request, [this] (const juce::File& file) { loadPresetFile (file); });
}

bool TesselEditor::savePresetFile (const juce::File& file)
{
    return report (*this, HLVDPresetFile::save (processor, file), "The preset was not saved");
}

bool TesselEditor::loadPresetFile (const juce::File& file)
{
    return report (*this, HLVDPresetFile::load (processor, file), "The preset was not loaded");
}

bool TesselEditor::loadPresetFile (const HLVDPresetFile::Location& location)
{
    return report (*this, HLVDPresetFile::load (processor, location), "The preset was not loaded");
}

void TesselEditor::showMessage (const juce::String& title, const juce::String& text)
{
    auto* alert = new juce::AlertWindow (title, text, juce::MessageBoxIconType::NoIcon, this);
    alert->setLookAndFeel (lookAndFeel.get());
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    // Modal without a loop: the call returns at once, and the alert deletes itself when dismissed.
    alert->enterModalState (true, nullptr, true);
}

void TesselEditor::showAbout()
{
    showMessage ("Halvane Dropout Effect", juce::String ("Version ") + JucePlugin_VersionString +
                                               "\nBrevmoor\n" + brevmoor::update::makerHomePage());
}
