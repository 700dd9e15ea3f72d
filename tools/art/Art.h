#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's pictures, drawn at a pixel scale (1 or 2) of their canvas size. */
namespace hlvdart
{
/** The two DM Sans faces the lettering is set in. */
struct Faces
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

/** 960 x 504 units: the night scene behind the knobs (opaque). */
juce::Image drawScene (float scale);

/** 360 x 72 units: the "HALVANE" logo (alpha). */
juce::Image drawLogo (const Faces& faces, float scale);

/** 400 x 104 units: the soft light behind the logo (alpha). */
juce::Image drawLight (float scale);

/** 987 x 101 pixels: the maker's white wordmark (alpha). */
juce::Image drawWordmark (const Faces& faces);
} // namespace hlvdart
