#include "editor/TesselEditor.h"

// The preset, settings and MIDI-learn menus are not built yet: each menu is empty, an empty menu is
// never shown, and no choice acts.

juce::PopupMenu TesselEditor::buildMainMenu (bool)
{
    return {};
}

void TesselEditor::showPresetMenu (bool, juce::Component&) {}

void TesselEditor::chooseMainItem (int) {}

juce::PopupMenu TesselEditor::buildSettingsMenu()
{
    return {};
}

void TesselEditor::showSettingsMenu() {}

juce::PopupMenu TesselEditor::learnMenuFor (const juce::String&)
{
    return {};
}

void TesselEditor::showLearnMenu (const juce::String&) {}

void TesselEditor::learnChosen (const juce::String&, int) {}

juce::PopupMenu::Options TesselEditor::menuOptions (juce::Component& anchor)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withStandardItemHeight (juce::roundToInt (28.0f * lookAndFeel->uiScale))
        .withTargetScreenArea (anchor.getScreenBounds());
}
