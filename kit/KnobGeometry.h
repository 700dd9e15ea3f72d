#pragma once

#include "kit/KitTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace tesselkit
{
/** The three knob sizes of the kit. */
enum class KnobSize
{
    large = 0,
    medium = 1,
    small = 2
};

/** What a knob shows; `second` stays empty in this product. */
struct KnobTexts
{
    juce::String title;
    juce::String value;
    juce::String second;
    juce::String minLabel;
    juce::String maxLabel;
};

/** Every radius and stroke width of a knob, in canvas units, derived from its diameter. */
struct KnobGeometry
{
    float diameter = 0.0f;
    float arcRadius = 0.0f;
    float trackWidth = 0.0f;
    float arcWidth = 0.0f;
    float glowWidth = 0.0f;
    float outerRadius = 0.0f;
    float capRadius = 0.0f;
    float skirtWidth = 0.0f;
    float pointerWidth = 0.0f;
    float pointerInset = 0.0f;
    float shadowExtent = 0.0f;
    float windowRadius = 0.0f;

    /** The geometry of a knob of diameter `d`; every finish is given finish 5's proportions. */
    static KnobGeometry make (Finish finish, float d, KnobSize size);
};
} // namespace tesselkit
