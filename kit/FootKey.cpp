#include "kit/FootKey.h"

namespace hlvdkit
{
FootKey::FootKey (const tesselkit::KitFonts& kitFonts, tesselkit::Finish kitFinish, const juce::String& name,
                  const juce::String& caption, juce::Colour accent, bool hasLamp)
    : tesselkit::Key (kitFonts, kitFinish, caption, accent, hasLamp)
{
    setName (name);
    setTitle (name);
}

void FootKey::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (onLearn)
            onLearn (e);
        return;
    }
    tesselkit::Key::mouseDown (e);
}
} // namespace hlvdkit
