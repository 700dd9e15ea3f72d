#pragma once

#include "kit/Fonts.h"
#include "kit/KnobGeometry.h"
#include "kit/KnobPainter.h"
#include "kit/TextItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesselkit
{
/** The texts of a knob for finish 5: spaced title above, the value's number and unit inside the
    window, the end labels beside the gap at the bottom. `insideInk` is the painter's. */
Layout knobLayout (const KitFonts& fonts, Finish finish, KnobSize sizeClass, juce::Point<float> centre,
                   float diameter, const KnobTexts& texts, const State& state, juce::Colour accent,
                   juce::Colour insideInk);

/** The kit's rotary control: paints itself through its KnobPainter and lays out its own texts.
    A right-click or ctrl-click calls `onLearn` instead of pressing it. */
class Knob : public juce::Slider
{
public:
    Knob (const KitFonts& fonts, Finish finish, KnobSize sizeClass, const juce::String& title,
          juce::Colour accent);
    ~Knob() override;

    /** How the knob is to look now. */
    State state() const;

    /** The knob's texts, with `valueText` of the current value when it is set. */
    Layout layout() const;

    /** Component bounds, in parent coordinates, of a knob of diameter `d` centred at `centre`. */
    static juce::Rectangle<int> boundsFor (KnobSize sizeClass, juce::Point<float> centre, float d);

    KnobPainter painter;
    KnobTexts knobTexts;
    std::function<juce::String (double)> valueText;
    std::function<void()> onLearn;
    const KitFonts* fonts;
    KnobSize sizeClass;
    float diameter = 160.0f;
    juce::Point<float> centre;
    bool contextClick = false;
    /** MIDI-learn highlight, set and cleared by the owner. */
    bool learn = false;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** The second click of a learn press is a learn press too: it never resets the value. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace tesselkit
