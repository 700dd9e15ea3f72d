#include "kit/EngageKey.h"

#include "kit/Icons.h"
#include "kit/LearnClick.h"
#include "kit/Palette.h"

namespace tessel
{
EngageKey::EngageKey (const Fonts& f)
    : juce::Button ("Engage")
    , fonts (f)
{
    setTitle ("Engage");
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Layout EngageKey::layout() const
{
    Layout result;
    result.texts.push_back ({"ENGAGE",
                             fonts.get (true, 11.0f, 0.16f),
                             {0.0f, 0.0f, (float) getWidth() - 48.0f, (float) getHeight()},
                             juce::Justification::centredRight,
                             palette().ink,
                             false});
    return result;
}

void EngageKey::mouseDown (const juce::MouseEvent& e)
{
    learnPress = tesselkit::isLearnClick (e.mods);
    if (learnPress)
    {
        if (onLearn)
            onLearn (e);
        return;
    }
    juce::Button::mouseDown (e);
}

void EngageKey::mouseDrag (const juce::MouseEvent& e)
{
    // The framework's drag would put the key down while the mouse is over it, and the release
    // would then click it.
    if (!learnPress)
        juce::Button::mouseDrag (e);
}

void EngageKey::mouseUp (const juce::MouseEvent& e)
{
    if (!learnPress)
        juce::Button::mouseUp (e);
    learnPress = false;
}

bool EngageKey::hitTest (int x, int y)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto fx = (float) x, fy = (float) y;
    return fx >= w - 38.0f && fx < w + 2.0f && fy >= h / 2.0f - 20.0f && fy < h / 2.0f + 20.0f;
}

void EngageKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> disc (w - 34.0f, h / 2.0f - 16.0f, 32.0f, 32.0f);

    juce::Colour iconInk;
    if (on)
    {
        g.setColour (down ? p.ink.darker (0.15f) : p.ink);
        g.fillEllipse (disc);
        iconInk = p.inkOnLit;
    }
    else
    {
        g.setColour (highlighted ? p.keyHover : p.key);
        g.fillEllipse (disc);
        g.setColour (p.keyEdge.brighter (0.3f));
        g.drawEllipse (disc.getX() + 0.5f, disc.getY() + 0.5f, 31.0f, 31.0f, 1.0f);
        iconInk = p.inkDim;
    }

    drawIcon (g, Icon::power, {disc.getX() + 7.5f, disc.getY() + 7.5f, 17.0f, 17.0f}, iconInk);

    for (const auto& item : layout().texts)
        item.draw (g);
}
} // namespace tessel
