#include "kit/Segmented.h"

#include "kit/Draw.h"

namespace tesselkit
{
Segmented::Segmented (const KitFonts& f, Finish fin, const juce::StringArray& names, juce::Colour accent)
    : fonts (f)
    , finish (fin)
    , items (names)
    , accentColour (accent)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int Segmented::segmentAt (float x) const
{
    const auto n = items.size();
    const auto segmentWidth = (float) getWidth() / (float) juce::jmax (n, 1);
    const auto i = (int) (x / segmentWidth);
    return i < 0 ? 0 : juce::jmin (i, n - 1);
}

void Segmented::select (int index)
{
    if (index == selected)
        return;
    selected = index;
    repaint();
    if (onChange)
        onChange (index);
}

void Segmented::mouseMove (const juce::MouseEvent& e)
{
    const auto i = segmentAt (e.position.x);
    if (i != hovered)
    {
        hovered = i;
        repaint();
    }
}

void Segmented::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto x = e.position.x, y = e.position.y;
    if (isEnabled() && x >= 0.0f && x < (float) getWidth() && y >= 0.0f && y < (float) getHeight())
        select (segmentAt (x));
}

bool Segmented::keyPressed (const juce::KeyPress& key)
{
    int move = 0;
    if (key.getKeyCode() == juce::KeyPress::rightKey)
        move = 1;
    else if (key.getKeyCode() == juce::KeyPress::leftKey)
        move = -1;
    else
        return false;

    select (juce::jmax (0, juce::jmin (selected + move, items.size() - 1)));
    return true;
}

void Segmented::paint (juce::Graphics& g)
{
    State state;
    state.disabled = !isEnabled();
    const auto w = (float) getWidth(), h = (float) getHeight();
    Draw::segmented (g, fonts, finish, {0.5f, 1.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f)},
                     items, selected, hovered, state, accentColour);
}
} // namespace tesselkit
