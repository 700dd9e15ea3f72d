/*
 * Draws one placed line of text, after five offset copies of it when a shadow is wanted. Both kits
 * share the offsets and the line drawing; only the source of the shadow's colour differs.
 */
#include "kit/TextItem.h"

namespace
{
// The shadow is a cheap blur: four one-pixel neighbours plus a deeper copy below.
constexpr float shadowOffsets[5][2] = {
    {0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.6f}};

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
{
    g.drawText (text, box, j, false);
}
} // namespace

namespace tessel
{
void TextItem::draw (juce::Graphics& g) const
{
    if (shadow)
    {
        g.setFont (font);
        // Where all five copies overlap the black builds up to 1 - 0.55^5, about 95 % cover; at
        // the edges it stays lighter.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        for (const auto& o : shadowOffsets)
            drawLine (g, text, box.translated (o[0], o[1]), justification);
    }
    g.setColour (colour);
    g.setFont (font);
    drawLine (g, text, box, justification);
}
} // namespace tessel

namespace tesselkit
{
void TextItem::draw (juce::Graphics& g) const
{
    g.setFont (font);
    if (shadow)
    {
        g.setColour (shadowColour);
        for (const auto& o : shadowOffsets)
            drawLine (g, text, box.translated (o[0], o[1]), justification);
    }
    g.setColour (colour);
    drawLine (g, text, box, justification);
}
} // namespace tesselkit
