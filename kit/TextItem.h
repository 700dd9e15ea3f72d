#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tessel
{
/** One piece of placed text: a widget's layout makes it, its paint routine draws it. */
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
    juce::Justification justification{juce::Justification::centred};
    juce::Colour colour;
    bool shadow = false;

    /** One line into `box`, cut rather than ellipsised; with `shadow` over five black copies. */
    void draw (juce::Graphics& g) const;
};

/** What a kit widget's layout() returns: its texts in drawing order. */
struct Layout
{
    std::vector<TextItem> texts;
};
} // namespace tessel

namespace tesselkit
{
/** The knob kit's placed text; its shadow copies use `shadowColour` as it is. */
struct TextItem
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
    juce::Justification justification{juce::Justification::centred};
    juce::Colour colour;
    bool shadow = false;
    juce::Colour shadowColour;

    void draw (juce::Graphics& g) const;
};

/** A knob's texts in drawing order. */
struct Layout
{
    std::vector<TextItem> texts;
};
} // namespace tesselkit
