#include "kit/GridKeys.h"

#include "kit/LearnClick.h"

namespace hlvdkit
{
GridKeys::GridKeys (const tesselkit::KitFonts& kitFonts, tesselkit::Finish kitFinish,
                    const juce::StringArray& names, juce::Colour accent)
    : tesselkit::Segmented (kitFonts, kitFinish, names, accent)
{
    setName ("Grid");
    setTitle ("Grid");
}

juce::String GridKeys::tooltipAt (float x)
{
    const auto i = segmentAt (x);
    if (i >= 0 && i < segmentTips.size())
        return segmentTips[i];
    return juce::SettableTooltipClient::getTooltip();
}

void GridKeys::mouseDown (const juce::MouseEvent& e)
{
    learnClick = tesselkit::isLearnClick (e.mods);
    if (learnClick && onLearn)
        onLearn (e);
}

void GridKeys::mouseUp (const juce::MouseEvent& e)
{
    if (!learnClick)
        tesselkit::Segmented::mouseUp (e);
    learnClick = false;
}

juce::String GridKeys::getTooltip()
{
    return tooltipAt ((float) getMouseXYRelative().x);
}
} // namespace hlvdkit
