#include "editor/TesselEditor.h"

// File choosers and alerts are not built yet: nothing opens, and no file is saved or loaded.

void TesselEditor::launchChooser (const ChooserRequest&, std::function<void (const juce::File&)>) {}

void TesselEditor::launchSaveChooser() {}

void TesselEditor::launchLoadChooser() {}

bool TesselEditor::savePresetFile (const juce::File&)
{
    return false;
}

bool TesselEditor::loadPresetFile (const juce::File&)
{
    return false;
}

void TesselEditor::showMessage (const juce::String&, const juce::String&) {}

void TesselEditor::showAbout() {}
