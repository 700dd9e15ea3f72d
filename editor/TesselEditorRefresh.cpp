#include "editor/TesselEditor.h"

void TesselEditor::parameterValueChanged (int, float)
{
    paramsDirty.exchange (true);
}

void TesselEditor::parameterGestureChanged (int, bool) {}

void TesselEditor::timerCallback()
{
    refreshAll();
}

void TesselEditor::animationStep (int) {}

void TesselEditor::meterStep (int) {}

void TesselEditor::refreshAll() {}

void TesselEditor::refreshKeys() {}
