#include "kit/LedMeter.h"

#include "kit/Palette.h"

#include <cmath>

namespace tessel
{
namespace
{
float leftRowY (float h)
{
    return h / 2.0f - 8.0f;
}

float rightRowY (float h)
{
    return h / 2.0f + 1.0f;
}

float cellX (int j)
{
    return 6.0f * (float) j + 10.0f;
}

juce::Image dotSprite (juce::Colour colour, float scale)
{
    const auto side = juce::jmax (1, juce::roundToInt (6.0f * scale));
    juce::Image sprite (juce::Image::ARGB, side, side, true);
    juce::Graphics g (sprite);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (colour);
    g.fillEllipse (1.0f, 1.0f, 4.0f, 4.0f);
    return sprite;
}

float level (float current, float peak, float decay)
{
    auto target = LedMeter::minimumDb;
    if (peak > 0.0f)
        target = juce::jmax (20.0f * std::log10 (peak), LedMeter::minimumDb);
    return current > target ? juce::jmax (current - decay, target) : target;
}
} // namespace

LedMeter::LedMeter (const Fonts& f, const juce::String& caption)
    : fonts (f)
    , label (caption)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
}

int LedMeter::litCount (float db)
{
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb) * (float) dots);
}

juce::String LedMeter::readoutText (float db)
{
    if (db <= -48.5f)
        return "-INF DB";
    return juce::String (db, 1) + " DB";
}

void LedMeter::push (float peakL, float peakR, double seconds)
{
    const auto litL = litCount (levelL), litR = litCount (levelR);
    const auto text = readoutText (readoutDb);

    const auto decay = (float) (seconds * (double) fallDbPerSecond);
    levelL = level (levelL, peakL, decay);
    levelR = level (levelR, peakR, decay);
    readoutDb = juce::jmax (levelR, levelL);

    if (litCount (levelL) != litL || litCount (levelR) != litR)
        repaint (dotStrip());
    if (readoutText (readoutDb) != text)
        repaint (0, getHeight() - 16, getWidth(), 16);
}

juce::Rectangle<int> LedMeter::dotStrip() const
{
    const auto h = (float) getHeight();
    const auto top = (int) std::floor (h / 2.0f - 9.0f);
    const auto bottom = (int) std::ceil (h / 2.0f + 8.0f);
    return {9, top, 98, bottom - top};
}

Layout LedMeter::layout() const
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    Layout result;
    result.texts.push_back ({label,
                             fonts.get (true, 11.0f, 0.16f),
                             {0.0f, 2.0f, w, 14.0f},
                             juce::Justification::centred,
                             p.ink,
                             false});
    result.texts.push_back ({readoutText (readoutDb),
                             fonts.get (false, 10.0f, 0.1f),
                             {0.0f, h - 15.0f, w, 13.0f},
                             juce::Justification::centred,
                             p.inkDim,
                             false});
    result.texts.push_back ({"L",
                             fonts.get (true, 7.5f, 0.0f),
                             {0.0f, h / 2.0f - 10.0f, 8.0f, 10.0f},
                             juce::Justification::centredLeft,
                             p.inkDim,
                             false});
    result.texts.push_back ({"R",
                             fonts.get (true, 7.5f, 0.0f),
                             {0.0f, h / 2.0f - 1.0f, 8.0f, 10.0f},
                             juce::Justification::centredLeft,
                             p.inkDim,
                             false});
    return result;
}

void LedMeter::makeSprites (float scale)
{
    const auto& p = palette();
    pixelScale = scale;
    dotInk = dotSprite (p.ink, scale);
    dotAccent = dotSprite (p.accent, scale);
    const auto unlit = dotSprite (p.ink.withAlpha (0.22f), scale);

    const auto pw = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto ph = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
    background = juce::Image (juce::Image::RGB, pw, ph, false);
    juce::Graphics g (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (p.black);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto h = (float) getHeight();
    for (auto rowY : {leftRowY (h), rightRowY (h)})
        for (int j = 0; j < dots; ++j)
            g.drawImageTransformed (unlit, juce::AffineTransform::scale (1.0f / scale)
                                               .translated (std::floor (cellX (j) * scale + 0.5f) / scale,
                                                            std::floor (rowY * scale + 0.5f) / scale));

    const auto texts = layout().texts;
    for (auto i : {0, 2, 3})
        texts[(size_t) i].draw (g);
}

void LedMeter::paint (juce::Graphics& g)
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs (s - pixelScale) > 0.001f)
        makeSprites (s);

    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / s));

    const auto h = (float) getHeight();
    const std::pair<float, int> rows[] = {{leftRowY (h), litCount (levelL)},
                                          {rightRowY (h), litCount (levelR)}};
    for (const auto& [rowY, lit] : rows)
    {
        const auto y = std::floor (rowY * s + 0.5f) / s;
        for (int j = 0; j < lit; ++j)
            g.drawImageTransformed (j == dots - 1 ? dotAccent : dotInk,
                                    juce::AffineTransform::scale (1.0f / s).translated (
                                        std::floor (cellX (j) * s + 0.5f) / s, y));
    }

    layout().texts[1].draw (g);
}

void LedMeter::resized()
{
    pixelScale = 0.0f;
}
} // namespace tessel
