/*
 * Connects a juce::Slider to the kit's own drawing and text placement. Painting passes state() to
 * the painter and then goes through layout() to knobLayout, a free function that works from its
 * arguments, the shared inks and the knob geometry. Mouse presses, drags and releases reach the
 * slider unless the press was a learn click, which `contextClick` remembers until release.
 * `centre` and `diameter` are in the component's own coordinates and must suit its bounds, since
 * painting and hit testing both use them.
 */
#include "kit/Knob.h"

#include "kit/LearnClick.h"
#include "kit/Palette.h"

namespace tesselkit
{
Layout knobLayout (const KitFonts& fonts, Finish finish, KnobSize sizeClass, juce::Point<float> centre,
                   float diameter, const KnobTexts& texts, const State& state, juce::Colour accent,
                   juce::Colour insideInk)
{
    const auto& k = inks();
    const auto large = sizeClass == KnobSize::large;
    const auto cx = centre.x, cy = centre.y, d = diameter, r = d / 2.0f;
    const auto blackShadow = juce::Colours::black.withAlpha (0.42f);

    Layout layout;
    // Empty texts add no item, so an item's position in the layout doesn't identify which text it
    // is.
    auto add = [&layout] (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                          juce::Justification j, juce::Colour colour, juce::Colour shadowColour)
    {
        if (text.isNotEmpty())
            layout.texts.push_back ({text.toUpperCase(), font, box, j, colour, true, shadowColour});
    };

    const auto titleHeight = large ? 12.5f : 11.0f;
    add (texts.title, fonts.get (true, titleHeight, 0.18f),
         {cx - r - 40.0f, cy - r - (large ? 26.0f : 21.0f), d + 80.0f, titleHeight + 4.0f},
         juce::Justification::centred, state.disabled ? k.inkMuted : k.ink, blackShadow);

    // Splits at the first space: "-12.5 dB" gives "-12.5" and "dB", while "Off" is all number and
    // has no unit.
    const auto space = texts.value.indexOfChar (' ');
    const auto number = space < 0 ? texts.value : texts.value.substring (0, space);
    const auto unit = space < 0 ? juce::String() : texts.value.substring (space + 1);

    const auto w = KnobGeometry::make (finish, d, sizeClass).windowRadius;
    auto hn = w * (large ? 0.40f : 0.56f);
    const auto limit = w * (large ? 1.3f : 1.4f);
    const auto numberWidth = fonts.get (true, hn, 0.0f).getStringWidthFloat (number.toUpperCase());
    // Shrinks a wide number towards the limit, but to no less than 0.55 of its height. For a large
    // knob of diameter 160 the limit is about 71, so a number 100 wide goes from height 21.8 to
    // 15.5.
    if (numberWidth > limit)
        hn *= juce::jmax (limit / numberWidth, 0.55f);

    // Dark ink goes with bright glass, so the pressed tint is darkened and the shadow turns white.
    // A transparent ink doesn't count as dark.
    const auto dark = !insideInk.isTransparent() && insideInk.getPerceivedBrightness() < 0.5f;
    auto numberInk = insideInk;
    if (state.disabled)
        numberInk = k.inkMuted;
    else if (state.down)
        numberInk = dark ? accent.darker (0.45f) : accent.interpolatedWith (juce::Colours::white, 0.35f);
    const auto insideShadow = dark ? juce::Colours::white.withAlpha (0.35f) : blackShadow;

    // 0.6 centres the 1.2 high box on the knob; 0.75 raises it so that it ends at 0.45, where the
    // unit's box begins.
    const auto lift = unit.isNotEmpty() ? 0.75f : 0.6f;
    add (number, fonts.get (true, hn, 0.0f), {cx - 0.9f * w, cy - lift * hn, 1.8f * w, 1.2f * hn},
         juce::Justification::centred, numberInk, insideShadow);
    add (unit, fonts.get (true, large ? 10.0f : 8.0f, 0.16f),
         {cx - 0.8f * w, cy + 0.45f * hn, 1.6f * w, 12.0f}, juce::Justification::centred,
         numberInk.withAlpha (dark ? 0.75f : 0.7f), insideShadow);

    const auto labelFont = fonts.get (false, large ? 9.5f : 8.5f, 0.1f);
    add (texts.minLabel, labelFont, {cx - 0.7f * r - 62.0f, cy + 0.86f * r - 6.0f, 56.0f, 12.0f},
         juce::Justification::centredRight, k.inkDim, blackShadow);
    add (texts.maxLabel, labelFont, {cx + 0.7f * r + 6.0f, cy + 0.86f * r - 6.0f, 56.0f, 12.0f},
         juce::Justification::centredLeft, k.inkDim, blackShadow);
    return layout;
}

Knob::Knob (const KitFonts& kitFonts, Finish finish, KnobSize size, const juce::String& title,
            juce::Colour accent)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    , painter (finish, size, accent, juce::MathConstants<float>::pi * 1.25f,
               juce::MathConstants<float>::pi * 2.75f)
    , fonts (&kitFonts)
    , sizeClass (size)
{
    knobTexts.title = title;
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The sweep is 270 degrees with its gap at the bottom; `true` stops a drag at the ends instead
    // of wrapping round.
    setRotaryParameters (painter.startAngle, painter.endAngle, true);
    setMouseDragSensitivity (size == KnobSize::large ? 260 : (size == KnobSize::medium ? 220 : 160));
    // The last argument keeps modifier keys from switching a drag into velocity mode.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setPopupDisplayEnabled (false, false, nullptr);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setName (title);
    setTitle (title);
    setWantsKeyboardFocus (true);
}

Knob::~Knob() = default;

State Knob::state() const
{
    State s;
    s.hover = isMouseOverOrDragging (false) && !contextClick;
    s.down = isMouseButtonDown (false) && !contextClick;
    s.disabled = !isEnabled();
    s.focusVisible = hasKeyboardFocus (false) && !isMouseOver (false);
    s.learn = learn;
    return s;
}

Layout Knob::layout() const
{
    // A copy, so the formatted value doesn't overwrite the stored `knobTexts.value`.
    auto texts = knobTexts;
    if (valueText)
        texts.value = valueText (getValue());
    return knobLayout (*fonts, painter.finish, sizeClass, centre, diameter, texts, state(), painter.accent,
                       painter.insideInk());
}

juce::Rectangle<int> Knob::boundsFor (KnobSize size, juce::Point<float> c, float d)
{
    if (size == KnobSize::small)
    {
        // Rounds outwards to whole pixels: diameter 40 at (50, 50) gives x 10 to 90 and y 15 to
        // 84.
        const auto x0 = (int) std::floor (c.x - (d + 40.0f) / 2.0f),
                   x1 = (int) std::ceil (c.x + (d + 40.0f) / 2.0f);
        const auto y0 = (int) std::floor (c.y - d / 2.0f - 15.0f),
                   y1 = (int) std::ceil (c.y + d / 2.0f + 14.0f);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Room beside the body for the end labels, above for the title and below for the labels.
    const auto above = size == KnobSize::large ? 28.0f : 23.0f;
    const auto below = size == KnobSize::large ? 46.0f : 22.0f;
    return juce::Rectangle<float> (c.x - d / 2.0f - 40.0f, c.y - d / 2.0f - above, d + 80.0f,
                                   d + above + below)
        .getSmallestIntegerContainer();
}

void Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Set anew on each press and kept until release, so the drag and release of a learn click are
    // withheld from a slider that never saw the press.
    contextClick = isLearnClick (e.mods);
    if (contextClick)
    {
        if (onLearn)
            onLearn();
        return;
    }
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (!contextClick)
        juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    if (!contextClick)
        juce::Slider::mouseUp (e);
    // Cleared only after the test above. The repaint can then show hover again, which state()
    // suppresses during a learn click.
    contextClick = false;
    repaint();
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The framework sends the double-click after the release, with the press's modifiers.
    if (!isLearnClick (e.mods))
        juce::Slider::mouseDoubleClick (e);
}

// Takes the mouse on the disc and a 4-unit margin round it; the rest of the component, such as the
// title, lets clicks through.
bool Knob::hitTest (int x, int y)
{
    return centre.getDistanceFrom ({(float) x, (float) y}) <= diameter / 2.0f + 4.0f;
}

void Knob::paint (juce::Graphics& g)
{
    // This must come first: it refreshes the painter's cached glass, and layout() takes its ink
    // from that glass's brightness.
    painter.draw (g, centre, diameter, (float) valueToProportionOfLength (getValue()), state());
    for (const auto& item : layout().texts)
        item.draw (g);
}

void Knob::focusGained (FocusChangeType)
{
    repaint();
}

void Knob::focusLost (FocusChangeType)
{
    repaint();
}
} // namespace tesselkit
