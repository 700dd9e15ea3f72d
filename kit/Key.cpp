/*
 * Passes a juce::Button's caption, toggle state and interaction flags to Draw::button on each
 * paint; the fonts are held by reference and must outlive the key.
 */
#include "kit/Key.h"

#include "kit/Draw.h"

namespace tesselkit
{
Key::Key (const KitFonts& f, Finish fin, const juce::String& caption, juce::Colour accent, bool hasLamp)
    : juce::Button (caption)
    , fonts (f)
    , finish (fin)
    , accentColour (accent)
    , lamp (hasLamp)
{
    setTitle (caption);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Key::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    State state;
    state.hover = highlighted;
    state.down = down;
    state.disabled = !isEnabled();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Insets by half a unit at the sides and one above and below; clamping prevents negative
    // sizes.
    Draw::button (g, fonts, finish, {0.5f, 1.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f)},
                  getButtonText(), getToggleState(), state, accentColour, lamp);
}
} // namespace tesselkit
