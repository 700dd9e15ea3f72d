#pragma once

#include "kit/Fonts.h"
#include "kit/KitTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesselkit
{
/** A kit key with an optional status lamp; its caption is the button text and its on state the
    button's toggle state, which only the owner sets. */
class Key : public juce::Button
{
public:
    Key (const KitFonts& fonts, Finish finish, const juce::String& text, juce::Colour accentColour,
         bool lamp);

    const KitFonts& fonts;
    Finish finish;
    juce::Colour accentColour;
    bool lamp;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Key)
};
} // namespace tesselkit
