#pragma once

#include "kit/Fonts.h"
#include "kit/KitTypes.h"

#include <juce_graphics/juce_graphics.h>

/** Stateless drawing of the kit keys and the segmented selector. Only finish 5 has a look of its
    own; the other finishes draw the same. */
namespace tesselkit::Draw
{
/** A whole kit key: body, optional status lamp, caption. */
void button (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> r,
             const juce::String& text, bool on, const State& state, juce::Colour accent, bool lamp);

/** The body of a key, snapped to device pixels: pearl when on, glass when off. */
void keyBody (juce::Graphics& g, Finish finish, juce::Rectangle<float> r, bool on, const State& state);

/** The light raised body of a key that is on; `alpha` 1 enabled, 0.45 disabled. */
void pearlBody (juce::Graphics& g, juce::Rectangle<float> r, float radius, const State& state, float alpha);

/** The dark translucent body of a key that is off, and a selector's track. */
void glassBody (juce::Graphics& g, juce::Rectangle<float> r, float radius, const State& state, float alpha);

/** The caption colour of a key. */
juce::Colour keyInk (Finish finish, bool on, const State& state, juce::Colour accent);

/** An accent darkened until it reads on a white face (perceived brightness at most 0.55). */
juce::Colour accentOnWhite (juce::Colour colour);

/** One line of capitals centred in `box`, shrunk (down to 0.72 of `size`) to fit 4 px inside it. */
void text (juce::Graphics& g, const KitFonts& fonts, const juce::String& text, juce::Rectangle<float> box,
           juce::Colour colour, float size);

/** A selector of side-by-side segments; `hovered` is -1 for none. */
void segmented (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> r,
                const juce::StringArray& items, int selected, int hovered, const State& state,
                juce::Colour accent);
} // namespace tesselkit::Draw
