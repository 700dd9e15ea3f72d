#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesselkit
{
/** A press with the right button or the control key held: it asks a learnable control for its
    MIDI-learn menu instead of acting on it. */
inline bool isLearnClick (juce::ModifierKeys mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}
} // namespace tesselkit
