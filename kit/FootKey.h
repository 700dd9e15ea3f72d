#pragma once

#include "kit/Key.h"

#include <functional>

namespace hlvdkit
{
/** A footer key that can be MIDI-learned: a right-click or ctrl-click calls `onLearn` instead of
    pressing it. */
class FootKey : public tesselkit::Key
{
public:
    FootKey (const tesselkit::KitFonts& fonts, tesselkit::Finish finish, const juce::String& name,
             const juce::String& text, juce::Colour accentColour, bool lamp);

    std::function<void (const juce::MouseEvent&)> onLearn;

    void mouseDown (const juce::MouseEvent& e) override;
    /** A learn press neither presses the key when the mouse moves nor clicks it on release. */
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** Keyboard focus that comes or goes with a learn press does not put the key down either. */
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    bool learnPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootKey)
};
} // namespace hlvdkit
