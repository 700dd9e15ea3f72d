#include "kit/FootKey.h"

#include "kit/LearnClick.h"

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
    learnPress = tesselkit::isLearnClick (e.mods);
    if (learnPress)
    {
        if (onLearn)
            onLearn (e);
        return;
    }
    tesselkit::Key::mouseDown (e);
}

void FootKey::mouseDrag (const juce::MouseEvent& e)
{
    // The framework's drag would put the key down while the mouse is over it, and the release
    // would then click it (or hold the trigger, which follows the down state).
    if (!learnPress)
        tesselkit::Key::mouseDrag (e);
}

void FootKey::mouseUp (const juce::MouseEvent& e)
{
    if (!learnPress)
        tesselkit::Key::mouseUp (e);
    learnPress = false;
}

void FootKey::focusGained (FocusChangeType cause)
{
    // The framework's focus handling shows a button down whenever a mouse button is held over it,
    // and a press takes the focus before its mouseDown.
    if (learnPress || (cause == focusChangedByMouseClick &&
                       tesselkit::isLearnClick (juce::ModifierKeys::getCurrentModifiers())))
        repaint();
    else
        tesselkit::Key::focusGained (cause);
}

void FootKey::focusLost (FocusChangeType cause)
{
    if (learnPress)
        repaint();
    else
        tesselkit::Key::focusLost (cause);
}
} // namespace hlvdkit
