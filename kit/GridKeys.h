#pragma once

#include "kit/Segmented.h"

#include <functional>

namespace hlvdkit
{
/** The footer's grid selector: one tooltip per segment, and a right-click or ctrl-click that calls
    `onLearn` and never changes the selection. */
class GridKeys : public tesselkit::Segmented, public juce::SettableTooltipClient
{
public:
    GridKeys (const tesselkit::KitFonts& fonts, tesselkit::Finish finish, const juce::StringArray& items,
              juce::Colour accentColour);

    /** The tooltip shown with the mouse at `x`: that segment's tip, else the general one. */
    juce::String tooltipAt (float x);

    std::function<void (const juce::MouseEvent&)> onLearn;
    juce::StringArray segmentTips;
    bool learnClick = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridKeys)
};
} // namespace hlvdkit
