#pragma once

#include "kit/Fonts.h"
#include "kit/KitTypes.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel
{
/** A header key: an icon or a short label on a dark rounded face; lit when `on`. */
class DarkKey : public juce::Button
{
public:
    DarkKey (const Fonts& fonts, const juce::String& name, Icon icon, const juce::String& label);

    /** The label as placed text (none for an icon key). */
    Layout layout() const;

    /** The lit state; the owner writes it and repaints. */
    bool on = false;
    const Fonts& fonts;
    Icon icon;
    juce::String label;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkKey)
};
} // namespace tessel
