#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel
{
/** The window kit's colours: header and footer, keys, meters, menus, alerts and tooltips (ARGB). */
struct Palette
{
    juce::Colour black{0xff000000};
    juce::Colour key{0xff1b1b1d};
    juce::Colour keyHover{0xff2a2a2e};
    juce::Colour keyEdge{0xff2e2e33};
    juce::Colour ink{0xfff4f4f4};
    juce::Colour inkDim{0xffa9abb0};
    juce::Colour inkOnLit{0xff000000};
    juce::Colour accent{0xff5cc8ff};
    juce::Colour amber{0xffffb020};
    juce::Colour panel{0xff121214};
    juce::Colour outline{0xff34353a};
    juce::Colour separator{0xff2a2b30};
};

/** The one palette of the process, built on first use and never changed. */
const Palette& palette();
} // namespace tessel

namespace tesselkit
{
/** The knob kit's colours (ARGB). */
struct Inks
{
    juce::Colour ink{0xfff4f4f5};
    juce::Colour inkDim{0xffa7a9b0};
    juce::Colour inkMuted{0xff6c6e76};
    juce::Colour well{0xff0c0d0f};
    juce::Colour body{0xff1b1c20};
    juce::Colour bodyRaised{0xff2a2c31};
    juce::Colour sheen{0x24ffffff};
    juce::Colour inkOnLight{0xff0b0b0d};
};

/** The one ink set of the process, built on first use and never changed. */
const Inks& inks();
} // namespace tesselkit
