#pragma once

#include "kit/Knob.h"
#include <functional>

namespace hlvdkit
{
/** The product's knob: places itself around a centre on the canvas, has a compact layout for the
    small size, and folds a burst of wheel steps into one undo step. */
class DropoutKnob : public tesselkit::Knob
{
public:
    /** `centre` is in parent (canvas) coordinates, `diameter` in canvas units. */
    DropoutKnob (const tesselkit::KitFonts& fonts, tesselkit::Finish finish, tesselkit::KnobSize sizeClass,
                 const juce::String& title, juce::Colour accent, juce::Point<float> centre, float diameter);
    ~DropoutKnob() override;

    /** The small knob's title-and-value layout, or the kit layout for the other sizes. */
    tesselkit::Layout kitLayout() const;

    /** Wheel steps less than this apart join the undo step of the first one. */
    static constexpr double wheelGroupMs = 650.0;

    juce::String knobTitle;
    tesselkit::KnobSize knobSize;
    float knobDiameter;
    juce::Point<float> knobCentre;
    /** Runs `change` so that it joins the undo step before it instead of making one of its own
        (the editor hands in the processor's undo history this way); empty: never grouped. */
    std::function<void (const std::function<void()>& change)> joinUndoStep;
    const tesselkit::KitFonts* kitFonts;
    double lastWheelMs = -1.0e9;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void valueChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropoutKnob)
};
} // namespace hlvdkit
