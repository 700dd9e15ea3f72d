#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel
{
/** The regular and bold typefaces of the window kit; either may be empty (default font then). */
struct Fonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    /** A font of `height` pixels on the chosen face; `tracking` is extra kerning as a fraction of
        the height (0 leaves the font unchanged). */
    juce::Font get (bool isBold, float height, float tracking) const;
};
} // namespace tessel

namespace tesselkit
{
/** The same pair of typefaces, as the knob kit holds them. */
struct KitFonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    /** As tessel::Fonts::get. */
    juce::Font get (bool isBold, float height, float tracking) const;
};
} // namespace tesselkit
