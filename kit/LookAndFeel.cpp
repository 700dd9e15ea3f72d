#include "kit/LookAndFeel.h"

#include "kit/Palette.h"

namespace tessel
{
namespace
{
float nonNegative (float v)
{
    return juce::jmax (0.0f, v);
}
} // namespace

LookAndFeel::LookAndFeel (Fonts f)
    : fonts (std::move (f))
{
    const auto& p = palette();
    setColour (juce::PopupMenu::backgroundColourId, p.panel);
    setColour (juce::PopupMenu::textColourId, p.ink);
    setColour (juce::PopupMenu::headerTextColourId, p.inkDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.ink);
    setColour (juce::PopupMenu::highlightedTextColourId, p.inkOnLit);
    setColour (juce::AlertWindow::backgroundColourId, p.panel);
    setColour (juce::AlertWindow::textColourId, p.ink);
    setColour (juce::AlertWindow::outlineColourId, p.outline);
    setColour (juce::TextButton::buttonColourId, p.key);
    setColour (juce::TextButton::buttonOnColourId, p.ink);
    setColour (juce::TextButton::textColourOffId, p.ink);
    setColour (juce::TextButton::textColourOnId, p.inkOnLit);
    setColour (juce::TextEditor::backgroundColourId, p.key);
    setColour (juce::TextEditor::textColourId, p.ink);
    setColour (juce::TextEditor::outlineColourId, p.outline);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accent);
    setColour (juce::TextEditor::highlightColourId, p.accent.withAlpha (0.3f));
    setColour (juce::CaretComponent::caretColourId, p.accent);
    setColour (juce::ScrollBar::thumbColourId, p.inkDim.withAlpha (0.5f));
    setColour (juce::ResizableWindow::backgroundColourId, p.panel);
    setColour (juce::Label::textColourId, p.ink);
    setColour (juce::TooltipWindow::backgroundColourId, p.panel);
    setColour (juce::TooltipWindow::textColourId, p.ink);
    setColour (juce::TooltipWindow::outlineColourId, p.outline);
}

LookAndFeel::~LookAndFeel() = default;

juce::MouseCursor LookAndFeel::getMouseCursorFor (juce::Component& component)
{
    if (dynamic_cast<juce::Button*> (&component) != nullptr ||
        dynamic_cast<juce::ComboBox*> (&component) != nullptr ||
        dynamic_cast<juce::Slider*> (&component) != nullptr)
        return juce::MouseCursor::PointingHandCursor;
    return juce::LookAndFeel_V4::getMouseCursorFor (component);
}

bool LookAndFeel::isPrimary (const juce::Button& button)
{
    const auto text = button.getButtonText();
    return button.getToggleState() || button.getComponentID() == "primary" || text == "Save" || text == "OK";
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& p = palette();
    const auto primary = isPrimary (button);
    // reduced() never leaves a negative width or height.
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto base = primary ? p.ink : p.key;
    auto face = base;
    if (down)
        face = base.darker (0.15f);
    else if (highlighted)
        face = primary ? base.darker (0.08f) : p.keyHover;

    g.setColour (face);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (primary ? p.ink : p.keyEdge);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fonts.get (true, juce::jmin ((float) buttonHeight * 0.55f, 15.0f), 0.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& p = palette();
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (isPrimary (button) ? p.inkOnLit : p.ink);
    const auto w = juce::jmax (0, button.getWidth() - 12), h = juce::jmax (0, button.getHeight() - 4);
    g.drawFittedText (button.getButtonText(), {6, 2, w, h}, juce::Justification::centred, 1);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto& p = palette();
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (p.panel);
    g.fillRoundedRectangle (bounds, 10.0f);
    g.setColour (p.outline);
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                            nonNegative (bounds.getWidth() - 1.0f), nonNegative (bounds.getHeight() - 1.0f),
                            10.0f, 1.0f);
    g.setColour (p.accent);
    g.fillRect (20.0f, (float) textArea.getY() - 6.0f, 28.0f, 2.0f);
    g.setColour (p.ink);
    textLayout.draw (g, textArea.toFloat());
}

int LookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return fonts.get (true, 17.0f, 0.0f);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return fonts.get (false, 15.0f, 0.0f);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return fonts.get (false, 14.0f, 0.0f);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().key);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto& p = palette();
    g.setColour (editor.hasKeyboardFocus (true) ? p.accent : p.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, nonNegative ((float) width - 1.0f),
                            nonNegative ((float) height - 1.0f), 5.0f, 1.2f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.panel);
    g.setColour (p.outline);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    const auto& p = palette();
    const auto u = uiScale;
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(),
               h = (float) area.getHeight();

    if (isSeparator)
    {
        g.setColour (p.separator);
        g.fillRect (x + 10.0f * u, y + (nonNegative (h) - 1.0f) / 2.0f, nonNegative (w - 20.0f * u), 1.0f);
        return;
    }

    const juce::Rectangle<float> r (x + 3.0f * u, y + 1.0f, nonNegative (w - 6.0f * u),
                                    nonNegative (h - 2.0f));
    const auto lit = isActive && isHighlighted;
    if (lit)
    {
        g.setColour (p.ink);
        g.fillRoundedRectangle (r, 4.0f * u);
    }

    const auto textColour = isActive ? (isHighlighted ? p.inkOnLit : p.ink) : p.inkDim.withAlpha (0.55f);

    auto textArea = r;
    const auto tickColumn = textArea.removeFromLeft (juce::jmin (r.getWidth(), 22.0f * u));
    if (isTicked)
    {
        g.setColour (lit ? p.inkOnLit : p.accent);
        g.fillEllipse (juce::Rectangle<float> (7.0f * u, 7.0f * u)
                           .withCentre ({tickColumn.getCentreX(), r.getCentreY()}));
    }

    if (hasSubMenu)
    {
        const auto arrowBox = textArea.removeFromRight (juce::jmin (textArea.getWidth(), 24.0f * u));
        const auto cy = r.getCentreY();
        const auto cx = arrowBox.getX() + nonNegative (arrowBox.getWidth() - 6.0f * u) / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (cx - 2.5f * u, cy - 4.5f * u);
        chevron.lineTo (cx + 2.5f * u, cy);
        chevron.lineTo (cx - 2.5f * u, cy + 4.5f * u);
        g.setColour (textColour);
        g.strokePath (chevron, juce::PathStrokeType (1.6f * u, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    const juce::Rectangle<float> textBox (textArea.getX() + 2.0f * u, textArea.getY(),
                                          nonNegative (textArea.getWidth() - 4.0f * u), textArea.getHeight());
    g.setColour (textColour);
    g.setFont (fonts.get (isTicked, 15.0f * u, 0.0f));
    g.drawFittedText (text, textBox.toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (fonts.get (false, 13.0f * u, 0.0f));
        g.setColour (textColour.withAlpha (0.7f));
        const juce::Rectangle<float> keyBox (textArea.getX() + 6.0f * u, textArea.getY(),
                                             nonNegative (textArea.getWidth() - 12.0f * u),
                                             textArea.getHeight());
        g.drawText (shortcutKeyText, keyBox, juce::Justification::centredRight, true);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    const auto u = uiScale;
    const auto left = (float) area.getX() + 27.0f * u - 6.0f * u;
    const auto top = (float) area.getY() + 6.0f * u;
    const auto height = nonNegative (nonNegative ((float) area.getHeight() - 6.0f * u) - 2.0f * u);
    const juce::Rectangle<float> box (left, top, (float) area.getRight() - left, height);
    g.setColour (palette().inkDim);
    g.setFont (fonts.get (true, 11.5f * u, 0.12f));
    g.drawFittedText (sectionName.toUpperCase(), box.toNearestInt(), juce::Justification::centredLeft, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return fonts.get (false, 15.0f * uiScale, 0.0f);
}

void LookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto& p = palette();
    // The framework calls this over the menu's items, with no clip: paint only the arrow's zone, a
    // strip along the menu's top or bottom edge (a fill of everything hides every item), and the
    // menu's outline along it again, which an item cut by the edge may have covered.
    g.setColour (p.panel);
    g.fillRect (0, 0, width, height);
    g.setColour (p.outline);
    g.fillRect (0, 0, 1, height);
    g.fillRect (width - 1, 0, 1, height);
    g.fillRect (0, isScrollUpArrow ? 0 : height - 1, width, 1);
    const auto cx = (float) width / 2.0f, cy = (float) height / 2.0f;
    const auto d = isScrollUpArrow ? -2.5f : 2.5f;
    juce::Path arrow;
    arrow.addTriangle (cx - 5.0f, cy - d, cx + 5.0f, cy - d, cx, cy + d);
    g.setColour (p.inkDim);
    g.fillPath (arrow);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                             int standardItemHeight, int& idealWidth, int& idealHeight)
{
    const auto u = uiScale;
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = juce::roundToInt (9.0f * u);
    }
    else if (standardItemHeight >= 0)
    {
        // Measured in bold so that a ticked item, drawn bold, still fits.
        idealHeight = juce::roundToInt (28.0f * u);
        idealWidth =
            juce::roundToInt (70.0f * u + fonts.get (true, 15.0f * u, 0.0f).getStringWidthFloat (text));
    }
    else
    {
        // The framework adds half the height and a quarter of the width to a section header.
        idealHeight = juce::roundToInt (2.0f * 24.0f * u / 3.0f);
        const auto textWidth = fonts.get (true, 11.5f * u, 0.12f).getStringWidthFloat (text.toUpperCase());
        idealWidth = juce::roundToInt ((30.0f * u + textWidth) * 0.8f);
    }
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return juce::roundToInt (6.0f * uiScale);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return fonts.get (font.isBold(), font.getHeight(), 0.0f);
    return font;
}

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text) const
{
    const auto& p = palette();
    const auto lineBreak = text.indexOfChar ('\n');
    const auto heading = lineBreak < 0 ? text : text.substring (0, lineBreak);
    const auto rest = lineBreak < 0 ? juce::String() : text.substring (lineBreak);

    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (heading, fonts.get (true, 14.0f, 0.0f), p.ink);
    if (rest.isNotEmpty())
        s.append (rest, fonts.get (false, 13.5f, 0.0f), p.inkDim);

    juce::TextLayout layout;
    layout.createLayout (s, 320.0f);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    const auto tw = (int) std::ceil (layout.getWidth()), th = (int) std::ceil (layout.getHeight());
    const auto w = tw + 24, h = th + 16;

    // Away from the pointer, towards the middle of the parent area.
    auto x = screenPos.x + 24;
    if (parentArea.getX() + parentArea.getWidth() / 2 < screenPos.x)
        x = screenPos.x - 36 - tw;
    auto y = screenPos.y + 6;
    if (parentArea.getY() + parentArea.getHeight() / 2 < screenPos.y)
        y = screenPos.y - 22 - th;

    const auto cw = juce::jmin (w, parentArea.getWidth()), ch = juce::jmin (h, parentArea.getHeight());
    x = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (0, parentArea.getWidth() - w), x);
    y = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (0, parentArea.getHeight() - h), y);
    return {x, y, cw, ch};
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = palette();
    const auto w = (float) width, h = (float) height;
    g.setColour (p.panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (p.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, nonNegative (w - 1.0f), nonNegative (h - 1.0f), 6.0f, 1.0f);
    tooltipLayout (text).draw (g, {12.0f, 8.0f, nonNegative (w - 24.0f), nonNegative (h - 16.0f)});
}
} // namespace tessel
