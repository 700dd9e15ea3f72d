#include "kit/Fonts.h"

namespace
{
juce::Font fontFrom (const juce::Typeface::Ptr& face, bool isBold, float height, float tracking)
{
    auto font = face != nullptr ? juce::Font (face).withHeight (height)
                                : juce::Font (height, isBold ? juce::Font::bold : juce::Font::plain);
    if (tracking != 0.0f)
        font = font.withExtraKerningFactor (tracking);
    return font;
}
} // namespace

namespace tessel
{
juce::Font Fonts::get (bool isBold, float height, float tracking) const
{
    return fontFrom (isBold ? bold : regular, isBold, height, tracking);
}
} // namespace tessel

namespace tesselkit
{
juce::Font KitFonts::get (bool isBold, float height, float tracking) const
{
    return fontFrom (isBold ? bold : regular, isBold, height, tracking);
}
} // namespace tesselkit
