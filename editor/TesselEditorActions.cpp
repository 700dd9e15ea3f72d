#include "editor/TesselEditor.h"

#include <cmath>

void TesselEditor::headerKeyClicked (const juce::String&)
{
    // The header keys' own actions (presets, A/B, undo, settings, help) are not wired up yet.
    refreshKeys();
}

bool TesselEditor::keyPressed (const juce::KeyPress&)
{
    // No shortcuts yet: every key goes on to the host.
    return false;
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
    // Nothing starts a learn from this window yet (the learn menu is still to come).
}
