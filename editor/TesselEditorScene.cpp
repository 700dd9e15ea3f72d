#include "editor/TesselEditor.h"

#include "editor/ImageStore.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
/** The device pixels a canvas rectangle covers at scale `s`. */
juce::Rectangle<int> pixelBounds (juce::Rectangle<float> area, float s)
{
    return (area * s).getSmallestIntegerContainer();
}

/** `image` at `width` by `height` pixels: the same image when it already has that size. */
juce::Image atSize (const juce::Image& image, int width, int height)
{
    if (!image.isValid() || (image.getWidth() == width && image.getHeight() == height))
        return image;
    return image.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

/** The 1x picture unchanged at scale 1, else the larger one (or the 1x one) fitted to the scale. */
juce::Image forScale (bool unitScale, const juce::Image& x1, const juce::Image& x2, int width, int height)
{
    if (unitScale && x1.isValid())
        return x1;
    return atSize (x2.isValid() ? x2 : x1, width, height);
}

/** A cold blue-white cloud of dots in bright and dim scan bands, fading out at the ellipse's edge. */
juce::Image makeNoiseFrame (int frame, float s)
{
    const auto bounds = pixelBounds (TesselEditor::signalArea, s);
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto cx = 110.0f * s, cy = 71.0f * s;
    const auto rx = (float) w / 2.0f, ry = (float) h / 2.0f;
    const auto band = juce::jmax (1, juce::roundToInt (2.0f * s));

    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (5930513 + 977 * frame);
    for (int y = 0; y < h; ++y)
    {
        const auto r = random.nextFloat();
        const auto gain = (0.45f * r + 0.55f) * ((y / band) % 2 == 0 ? 0.4f : 0.12f);
        const auto dy = ((float) y - cy) / ry;
        const auto dy2 = dy * dy;
        for (int x = 0; x < w; ++x)
        {
            const auto r2 = random.nextFloat();
            const auto glint = r2 > 0.78f ? (r2 - 0.78f) * 0.8f / 0.22f : 0.0f;
            const auto dx = ((float) x - cx) / rx;
            const auto v = juce::jlimit (0.0f, 1.0f, 1.25f - 1.25f * std::sqrt (dx * dx + dy2));
            const auto alpha = juce::jlimit (0.0f, 1.0f, v * (gain + glint));
            const auto k = 0.45f * random.nextFloat() + 0.55f;
            pixels.setPixelColour (
                x, y,
                juce::Colour::fromFloatRGBA (0.7f * k + 0.3f, 0.86f * k + 0.14f, 1.0f, 1.0f)
                    .withAlpha (alpha));
        }
    }
    return image;
}

/** Draws a device-resolution image whose top-left corner lands at canvas position `at`. */
void drawAt (juce::Graphics& g, const juce::Image& image, float s, juce::Point<float> at)
{
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s).translated (at));
}
} // namespace

TesselEditor::Content::Content (TesselEditor& owner)
    : editor (&owner)
{
}

TesselEditor::Cached& TesselEditor::cacheFor (float s)
{
    if (std::abs (cached.scale - s) < 0.001f)
        return cached;

    cached.scale = s;
    for (auto& c : cached.composites)
        c = {};

    const auto unitScale = std::abs (s - 1.0f) < 0.001f;
    takePictures (unitScale);
    const auto px = [s] (float units) { return juce::roundToInt (units * s); };
    cached.scene = forScale (unitScale, scene1x, scene2x, px (960.0f), px (504.0f));
    cached.logo = forScale (unitScale, logo1x, logo2x, px (360.0f), px (72.0f));
    cached.lightImage = forScale (unitScale, light1x, light2x, px (400.0f), px (104.0f));

    if (cached.scene.isValid())
    {
        for (auto* knob :
             {chanceKnob.get(), lengthKnob.get(), damageKnob.get(), typeKnob.get(), noiseKnob.get()})
        {
            const auto d = knob->knobDiameter;
            const auto c = knob->getPosition().toFloat() + knob->knobCentre;
            const juce::Rectangle<float> square (c.x - d / 2.0f, c.y - d / 2.0f - 40.0f, d, d);
            knob->painter.backdrop = cached.scene.getClippedImage (pixelBounds (square, s));
            knob->painter.cacheScale = 0.0f;
        }
    }

    cached.descriptor = juce::Image (juce::Image::ARGB, px (360.0f), px (20.0f), true);
    {
        juce::Graphics g (cached.descriptor);
        g.addTransform (juce::AffineTransform::scale (s).translated (-300.0f * s, -126.0f * s));
        for (const auto& item : content.layout().texts)
            if (item.box.getY() > 40.0f)
                item.draw (g);
    }

    const auto h = px (140.0f);
    cached.halo = juce::Image (juce::Image::ARGB, h, h, true);
    {
        juce::Graphics g (cached.halo);
        const auto accent = tessel::palette().accent;
        const auto half = (float) h / 2.0f;
        juce::ColourGradient ring (accent.withAlpha (0.0f), half, half, accent.withAlpha (0.0f), (float) h,
                                   half, true);
        ring.addColour (0.5, accent.withAlpha (0.0f));
        ring.addColour (0.58, accent.withAlpha (0.55f));
        ring.addColour (0.66, accent.withAlpha (0.3f));
        ring.addColour (0.82, accent.withAlpha (0.08f));
        g.setGradientFill (ring);
        g.fillEllipse (0.0f, 0.0f, (float) h, (float) h);
    }

    for (int f = 0; f < (int) cached.noiseFrames.size(); ++f)
        cached.noiseFrames[(size_t) f] = makeNoiseFrame (f, s);

    return cached;
}

void TesselEditor::takePictures (bool unitScale)
{
    const auto take = [this] (juce::Image& image, const char* name)
    {
        if (image.isValid())
            return;
        int size = 0;
        const auto* data = environment.resource (name, size);
        image = tessel::ImageStore::getInstance()->get (data, size);
    };
    // The twin of the picture a scale draws is decoded only when that picture is missing.
    const auto pair = [&] (juce::Image& x1, juce::Image& x2, const char* name1, const char* name2)
    {
        auto& drawn = unitScale ? x1 : x2;
        take (drawn, unitScale ? name1 : name2);
        if (!drawn.isValid())
            take (unitScale ? x2 : x1, unitScale ? name2 : name1);
    };
    pair (scene1x, scene2x, "scene@1x.jpg", "scene@2x.jpg");
    pair (logo1x, logo2x, "halv-logo@1x.png", "halv-logo@2x.png");
    pair (light1x, light2x, "halv-light@1x.png", "halv-light@2x.png");
    take (wordmark, "brevmoor-wordmark-white.png");
}

void TesselEditor::drawScene (juce::Graphics& g) const
{
    g.setOpacity (1.0f);
    if (cached.scene.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        drawAt (g, cached.scene, cached.scale, {0.0f, 40.0f});
        return;
    }
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e2731), 480.0f, 232.0f,
                                             juce::Colour (0xff07090c), 0.0f, 544.0f, true));
    g.fillRect (0.0f, 40.0f, 960.0f, 504.0f);
}

juce::Image TesselEditor::composite (juce::Rectangle<float> area,
                                     const std::function<void (juce::Graphics&)>& overlay) const
{
    const auto s = cached.scale;
    const auto bounds = pixelBounds (area, s);
    juce::Image image (juce::Image::RGB, juce::jmax (1, bounds.getWidth()),
                       juce::jmax (1, bounds.getHeight()), true);
    juce::Graphics g (image);
    g.addTransform (
        juce::AffineTransform::scale (s).translated ((float) -bounds.getX(), (float) -bounds.getY()));
    drawScene (g);
    overlay (g);
    return image;
}

void TesselEditor::blitComposite (juce::Graphics& g, const juce::Image& image,
                                  juce::Rectangle<float> area) const
{
    if (!image.isValid())
        return;
    const auto s = cached.scale;
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Snapped to the device pixel the composite was cut from, so it lands pixel for pixel.
    drawAt (g, image, s, {std::floor (area.getX() * s) / s, std::floor (area.getY() * s) / s});
}

const juce::Image& TesselEditor::satComposite (int level)
{
    auto& slot = cached.composites[(size_t) level];
    if (!slot.isValid())
    {
        slot = composite (signalArea,
                          [this, level] (juce::Graphics& g)
                          {
                              const auto opacity = (float) level / 10.0f;
                              if (opacity <= 0.0f || !cached.halo.isValid())
                                  return;
                              g.setOpacity (opacity);
                              drawAt (g, cached.halo, cached.scale, {449.0f, 207.0f});
                          });
    }
    return slot;
}

const juce::Image& TesselEditor::noiseComposite (int phase, int strength)
{
    auto& slot = cached.composites[(size_t) (11 + 3 * phase + strength - 1)];
    if (!slot.isValid())
    {
        slot = composite (signalArea,
                          [this, phase, strength] (juce::Graphics& g)
                          {
                              const auto s = cached.scale;
                              const auto amount = (float) strength / 3.0f;
                              juce::Random random (131 * phase + 32423);
                              const auto strips = phase % 2 + 2;
                              for (int i = 0; i < strips; ++i)
                              {
                                  const auto top = 206.0f + 142.0f * (0.22f + 0.56f * random.nextFloat());
                                  const auto height = 3.0f + 7.0f * random.nextFloat();
                                  const auto right = random.nextBool();
                                  auto shift = (5.0f + 16.0f * random.nextFloat()) * amount;
                                  if (!right)
                                      shift = -shift;
                                  if (!cached.scene.isValid())
                                      continue;

                                  const juce::Graphics::ScopedSaveState saved (g);
                                  const auto y0 = (int) std::floor (top);
                                  g.reduceClipRegion (juce::Rectangle<int> (
                                      424, y0, 190, (int) std::ceil (top + height) - y0));
                                  g.setOpacity (0.85f);
                                  drawAt (g, cached.scene, s, {shift, 40.0f});
                              }
                              g.setOpacity (0.35f + 0.65f * amount);
                              drawAt (g, cached.noiseFrames[(size_t) phase], s, {409.0f, 206.0f});
                          });
    }
    return slot;
}

const juce::Image& TesselEditor::logoComposite (int level)
{
    auto& slot = cached.composites[(size_t) (23 + level)];
    if (!slot.isValid())
    {
        slot = composite (logoArea,
                          [this, level] (juce::Graphics& g)
                          {
                              const auto s = cached.scale;
                              const auto brightness = 0.7f + (float) level * 0.3f / 8.0f;
                              if (cached.lightImage.isValid())
                              {
                                  g.setOpacity (0.85f * brightness);
                                  drawAt (g, cached.lightImage, s, {280.0f, 36.0f});
                              }
                              g.setOpacity (1.0f);
                              if (cached.logo.isValid())
                                  drawAt (g, cached.logo, s, {300.0f, 52.0f});
                              if (cached.descriptor.isValid())
                                  drawAt (g, cached.descriptor, s, {300.0f, 126.0f});
                          });
    }
    return slot;
}

tessel::Layout TesselEditor::Content::layout() const
{
    const auto& palette = tessel::palette();
    const auto& kit = editor->fonts;
    tessel::Layout result;

    const auto font1 = kit.get (true, 10.0f, 0.1f);
    const auto w1 = font1.getStringWidthFloat ("HALVANE");
    result.texts.push_back ({"HALVANE",
                             font1,
                             {24.0f, 21.0f, juce::jmax (w1 + 2.0f, 0.0f), 14.0f},
                             juce::Justification::centredLeft,
                             palette.ink,
                             false});

    const auto x2 = 24.0f + w1 + font1.getStringWidthFloat (" ");
    const auto limit = editor->menuKey.getX() - 12.0f - x2;
    const juce::String descriptor ("DROPOUT EFFECT");
    auto font2 = kit.get (false, 10.0f, 0.1f);
    for (const auto height : {9.5f, 9.0f, 8.5f, 8.0f, 7.5f})
    {
        if (font2.getStringWidthFloat (descriptor) <= limit)
            break;
        font2 = kit.get (false, height, 0.1f);
    }
    if (font2.getStringWidthFloat (descriptor) <= limit)
    {
        // Both header texts sit on the baseline of the first one, centred in its 14-unit box.
        const auto y2 = 21.0f + (font1.getAscent() - font1.getHeight() / 2.0f) -
                        (font2.getAscent() - font2.getHeight() / 2.0f);
        result.texts.push_back ({descriptor,
                                 font2,
                                 {x2, y2, limit, 14.0f},
                                 juce::Justification::centredLeft,
                                 palette.inkDim,
                                 false});
    }

    result.texts.push_back ({descriptor,
                             kit.get (true, 12.0f, 0.18f),
                             {300.0f, 128.0f, 360.0f, 16.0f},
                             juce::Justification::centred,
                             palette.ink.withAlpha (0.66f),
                             true});
    return result;
}

void TesselEditor::Content::paint (juce::Graphics& g)
{
    auto& e = *editor;
    e.cacheFor (g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto clip = g.getClipBounds();
    const auto insideSignal =
        clip.getX() >= 409 && clip.getY() >= 206 && clip.getRight() < 632 && clip.getBottom() < 349;
    const auto insideLogo =
        clip.getX() >= 280 && clip.getY() >= 40 && clip.getRight() < 681 && clip.getBottom() < 149;
    const auto sceneDrawn = !insideSignal && !insideLogo;
    if (sceneDrawn)
        e.drawScene (g);

    if (clip.intersects (juce::Rectangle<int> (409, 206, 222, 142)))
    {
        const juce::Image* image = nullptr;
        if (e.variant > 0)
        {
            image = &e.noiseComposite (e.noisePhase, e.variant);
        }
        else
        {
            const auto level = juce::roundToInt (e.glow * 10.0f);
            // Without glow the scene just drawn already shows what the bare composite would.
            if (level > 0 || !sceneDrawn)
                image = &e.satComposite (juce::jlimit (0, 10, level));
        }
        if (image != nullptr)
            e.blitComposite (g, *image, signalArea);
    }

    if (clip.intersects (juce::Rectangle<int> (280, 40, 400, 108)))
        e.blitComposite (g, e.logoComposite (juce::jlimit (0, 8, juce::roundToInt (e.light * 8.0f))),
                         logoArea);

    const auto& palette = tessel::palette();
    g.setOpacity (1.0f);
    g.setColour (palette.black);
    g.fillRect (0, 0, 960, 40);
    g.fillRect (0, 544, 960, 56);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (410, 556, 1, 32);

    if (clip.intersects (juce::Rectangle<int> (0, 0, 960, 40)))
    {
        if (e.wordmark.isValid())
        {
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setOpacity (1.0f);
            const auto width = 10.0f * (float) e.wordmark.getWidth() / (float) e.wordmark.getHeight();
            g.drawImage (e.wordmark, {24.0f, 8.0f, width, 10.0f}, juce::RectanglePlacement::stretchToFit);
        }
        if (!canvasLayoutReady)
        {
            canvasLayout = layout();
            canvasLayoutReady = true;
        }
        for (const auto& item : canvasLayout.texts)
            if (item.box.getY() < 40.0f)
                item.draw (g);
    }
}
