#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel
{
/** The header field with the current preset's name and its "USER" or "FACTORY" tag. */
class PresetField : public juce::Button
{
public:
    explicit PresetField (const Fonts& fonts);

    /** Name (left) and tag (right) as placed text. */
    Layout layout() const;

    const Fonts& fonts;
    /** Written by the owner, who then repaints. */
    juce::String presetName;
    juce::String tag;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetField)
};
} // namespace tessel
