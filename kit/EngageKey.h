#pragma once

#include "kit/Fonts.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tessel
{
/** The footer's round power key with its "ENGAGE" caption; lit while the effect is engaged.
    Only the disc takes clicks. */
class EngageKey : public juce::Button
{
public:
    explicit EngageKey (const Fonts& fonts);

    /** The caption as placed text. */
    Layout layout() const;

    /** Lit state; the owner writes it and repaints. */
    bool on = true;
    /** Called on a right-click or ctrl-click instead of pressing the key. */
    std::function<void (const juce::MouseEvent&)> onLearn;
    const Fonts& fonts;

    void mouseDown (const juce::MouseEvent& e) override;
    /** A learn press neither presses the key when the mouse moves nor clicks it on release. */
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool learnPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngageKey)
};
} // namespace tessel
