#pragma once

#include "kit/Fonts.h"
#include "kit/KitTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesselkit
{
/** Side-by-side segments, exactly one selected. A press selects on release, at the release point;
    the arrow keys step. Writing `selected` directly does not call `onChange`. */
class Segmented : public juce::Component
{
public:
    Segmented (const KitFonts& fonts, Finish finish, const juce::StringArray& items,
               juce::Colour accentColour);

    /** The segment whose even share of the width holds `x`, clamped to the segments. */
    int segmentAt (float x) const;

    std::function<void (int)> onChange;
    const KitFonts& fonts;
    Finish finish;
    juce::StringArray items;
    juce::Colour accentColour;
    int selected = 0;
    int hovered = -1;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void select (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace tesselkit
