#include "editor/TesselEditor.h"

#include "plugin/Presets.h"
#include "update/UpdateSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The factory preset one step from the current one in menu order (`step` -1 or +1), wrapping
    around; after a user preset, the last or the first. */
void stepPreset (HLVDProcessor& processor, int step)
{
    const auto& order = HLVDPresets::menuOrder();
    const auto n = (int) order.size();
    if (n == 0)
        return;

    int entry = 0;
    if (processor.getUserPresetName().isNotEmpty())
    {
        entry = step < 0 ? n - 1 : 0;
    }
    else
    {
        const auto found = std::find (order.begin(), order.end(), processor.getCurrentProgram());
        const auto p = found != order.end() ? (int) (found - order.begin()) : 0;
        entry = (p + step + n) % n;
    }
    processor.setCurrentProgram (order[(size_t) entry]);
}
} // namespace

void TesselEditor::headerKeyClicked (const juce::String& name)
{
    if (name == "Menu")
        showPresetMenu (true, menuKey);
    else if (name == "Save")
        launchSaveChooser();
    else if (name == "Previous preset")
        stepPreset (processor, -1);
    else if (name == "Next preset")
        stepPreset (processor, 1);
    else if (name == "A")
        processor.selectCompareSlot (HLVDProcessor::Slot::A);
    else if (name == "B")
        processor.selectCompareSlot (HLVDProcessor::Slot::B);
    else if (name == "A>B")
        processor.copyAToB();
    else if (name == "Undo")
        processor.getHistory().undo();
    else if (name == "Redo")
        processor.getHistory().redo();
    else if (name == "Settings")
        showSettingsMenu();
    else if (name == "Help")
        environment.openPage (juce::URL (brevmoor::update::manualPage())); // no browser: nothing to say

    refreshKeys();
}

bool TesselEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && learnParam.isNotEmpty())
    {
        learnParam.clear();
        auto& learn = processor.getMidiLearn();
        if (learn.getState() != MidiLearnManager::State::idle)
            learn.cancel();
        return true;
    }

    const auto modifiers = key.getModifiers();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (!modifiers.isCommandDown() || (letter != 'Z' && letter != 'Y'))
        return false;

    auto& history = processor.getHistory();
    if (letter == 'Y' || modifiers.isShiftDown())
        history.redo();
    else
        history.undo();
    refreshKeys();
    return true;
}

void TesselEditor::setChoice (const juce::String& id, float value)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
    {
        refreshKeys();
        return;
    }
    const auto target = parameter->convertTo0to1 (value);
    if (std::abs (parameter->getValue() - target) < 1.0e-6f)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
    refreshKeys();
}

void TesselEditor::triggerPressed (bool down)
{
    auto* trigger = processor.getParameterTree().getParameter ("trigger");
    if (trigger == nullptr)
        return;
    const auto on = trigger->getValue() > 0.5f;
    if (down == on)
        return;

    // A held trigger is a performance, not an edit: it never becomes an undo step.
    const hlvd::UndoHistory::ScopedSuppress suppressed (processor.getHistory());
    if (down)
    {
        trigger->beginChangeGesture();
        trigger->setValueNotifyingHost (1.0f);
    }
    else
    {
        trigger->setValueNotifyingHost (0.0f);
        trigger->endChangeGesture();
    }
    refreshKeys();
}

void TesselEditor::toggleBypass()
{
    if (bypassParam == nullptr)
        return;
    bypassParam->beginChangeGesture();
    bypassParam->setValueNotifyingHost (bypassParam->getValue() < 0.5f ? 1.0f : 0.0f);
    bypassParam->endChangeGesture();
    refreshKeys();
}

void TesselEditor::learnStateChanged()
{
    auto& learn = processor.getMidiLearn();
    switch (learn.getState())
    {
        case MidiLearnManager::State::idle:
        case MidiLearnManager::State::learned:
            learnParam.clear();
            break;
        case MidiLearnManager::State::learning:
            break;
        case MidiLearnManager::State::captured:
            // Both calls change the state again, so this runs once more from inside them.
            if (learnParam.isNotEmpty())
                learn.completeLearn (juce::String (learnParam));
            else
                learn.cancel();
            break;
    }
}

void TesselEditor::Content::focusOfChildComponentChanged (FocusChangeType)
{
    // Regaining focus after a menu, the window gives the keyboard back to the widget that had it
    // last, even when the menu's item opened an overlay: the keys belong to the topmost overlay.
    if (hasKeyboardFocus (true))
        editor->handKeysToOverlay();
}

void TesselEditor::focusGained (FocusChangeType)
{
    handKeysToOverlay();
    // The canvas holds the window's keyboard, so that Tab goes on from there to the first widget.
    if (hasKeyboardFocus (false) && content.isShowing())
        content.grabKeyboardFocus();
}

void TesselEditor::handKeysToOverlay()
{
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        if (child == &content)
            return;
        if (child->isVisible() && child->getWantsKeyboardFocus())
        {
            child->grabKeyboardFocus();
            return;
        }
    }
}

void TesselEditor::takeKeysAfterMenu()
{
    // A menu opened by the window's first click leaves no widget to give the keyboard back to: the
    // window had not been given it yet. Escape and the shortcuts would go to the host, or to another
    // instance's window that still holds it, until the next click.
    if (!hasKeyboardFocus (true) && isShowing())
        grabKeyboardFocus();
}
