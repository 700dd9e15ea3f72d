#pragma once

#include "kit/KitTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace tessel
{
/** Draws `icon` centred in `area` in `colour`; the icons are drawn on an 18-unit square scaled to the
    shorter side of `area`. `none` and unknown values draw nothing. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour);
} // namespace tessel
