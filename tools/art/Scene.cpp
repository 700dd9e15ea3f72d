/*
 * Paints one picture from a description in scene units, 960 by 504, enlarged by a factor s.
 * drawScene() goes from back to front: paintAtmosphere() fills the pixels, the vector layers go
 * over it through a scaled Graphics, and tearRows() and finish() then rework the pixels that are
 * there. The per-pixel passes divide pixel positions by s to get back to scene units, while the
 * vector layers leave that to the transform. Noise and random seeds are fixed, so the same s
 * repeats the picture.
 */
#include "tools/art/Art.h"
#include "tools/art/Noise.h"

#include <vector>

namespace hlvdart
{
namespace
{
constexpr float sceneW = 960.0f, sceneH = 504.0f;
// The signal picture of the editor sits here (scene units); the mast and its rings stand under it.
const juce::Point<float> focus (520.0f, 240.0f);
const juce::Colour coldBlue (0xff5cc8ff);

struct Rgb
{
    float r, g, b;
};

// A soft step from 0 at edge0 to 1 at edge1, flat at both ends; the edges must differ because
// their distance is a divisor. smooth (300, 340, 310) has t = 0.25 and gives 0.0625 * 2.5, about
// 0.156.
float smooth (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Height of a skyline at x; y grows downward, so subtracting lifts it. The first term swings by up
// to height either way and the second by half of detail: 316, 20 and 6 keep the line between 293
// and 339.
float ridgeY (const Noise& n, float x, float base, float height, float detail)
{
    return base - height * (n.fbm (x / 150.0f, 0.5f, 3) - 0.5f) * 2.0f -
           detail * (n.fbm (x / 34.0f, 3.5f, 2) - 0.5f);
}

/** Sky, clouds, fog glow and ground, per pixel. */
void paintAtmosphere (juce::Image& image, float s)
{
    const Noise clouds{0x51a7e3u}, wisps{0x9021bbu};
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int py = 0; py < image.getHeight(); ++py)
    {
        // Samples the centre of the pixel: at s = 2 the first row is at y = 0.25. The pattern
        // therefore keeps its place in the scene at other sizes.
        const auto y = ((float) py + 0.5f) / s;
        for (int px = 0; px < image.getWidth(); ++px)
        {
            const auto x = ((float) px + 0.5f) / s;
            const auto t = y / sceneH;

            Rgb c{0.022f + 0.030f * t, 0.034f + 0.050f * t, 0.050f + 0.068f * t};

            // The glow is an ellipse centred 40 units below the focus. It is 1 at the centre and
            // falls to exp (-2.2), about 0.11, at 430 units sideways or 250 up or down.
            const auto dx = (x - focus.x) / 430.0f, dy = (y - focus.y - 40.0f) / 250.0f;
            const auto glow = std::exp (-(dx * dx + dy * dy) * 2.2f);
            c.r += 0.040f * glow;
            c.g += 0.105f * glow;
            c.b += 0.160f * glow;

            // Stratified cloud banks, lit from below by the glow.
            const auto band = clouds.fbm (x / 300.0f, y / 70.0f, 5);
            // Dividing x by far more than y stretches the noise sideways, which is what makes
            // layers instead of round puffs. The wisps vary the density of a bank between 0.55 and
            // 1.
            const auto wisp = wisps.fbm (x / 90.0f + 3.0f, y / 26.0f, 4);
            const auto cloud =
                smooth (0.48f, 0.78f, band) * (0.55f + 0.45f * wisp) * (1.0f - smooth (300.0f, 340.0f, y));
            const auto lit = 0.35f + 1.6f * glow;
            c.r += cloud * 0.040f * lit;
            c.g += cloud * 0.062f * lit;
            c.b += cloud * 0.084f * lit;

            // The header above and the footer below are black: fade into them.
            const auto edge = smooth (0.0f, 46.0f, y) * (1.0f - 0.55f * smooth (430.0f, sceneH, y));
            // edge is 0 at the very top but comes down just to about 0.45 at the bottom, where the
            // land painted later covers the sky.
            data.setPixelColour (px, py,
                                 juce::Colour::fromFloatRGBA (c.r * edge, c.g * edge, c.b * edge, 1.0f));
        }
    }
}

void paintLand (juce::Graphics& g)
{
    const Noise far{0x33e1u}, near{0x7b05u};

    // The outline runs from the bottom left corner along the ridge to the bottom right, so that
    // closing it gives a solid area. The steps of 2 and 1 both divide 960 evenly, which puts the
    // last ridge point on the right edge.
    juce::Path back;
    back.startNewSubPath (0.0f, sceneH);
    for (float x = 0.0f; x <= sceneW; x += 2.0f)
        back.lineTo (x, ridgeY (far, x, 316.0f, 20.0f, 6.0f));
    back.lineTo (sceneW, sceneH);
    back.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d1822), 0.0f, 296.0f,
                                             juce::Colour (0xff081017), 0.0f, 360.0f, false));
    g.fillPath (back);

    juce::Path front;
    front.startNewSubPath (0.0f, sceneH);
    for (float x = 0.0f; x <= sceneW; x += 1.0f)
    {
        // A low rise where the mast stands.
        const auto hill = 10.0f * std::exp (-std::pow ((x - focus.x) / 70.0f, 2.0f));
        // Subtracting the hill raises the ground by 10 units at focus.x and by about 3.7 at 70
        // units to either side.
        front.lineTo (x, ridgeY (near, x, 344.0f, 14.0f, 5.0f) - hill);
    }
    front.lineTo (sceneW, sceneH);
    front.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff070c11), 0.0f, 330.0f,
                                             juce::Colour (0xff020406), 0.0f, sceneH, false));
    g.fillPath (front);

    // Rim light along the near ridge from the fog glow.
    juce::Path rim;
    for (float x = 0.0f; x <= sceneW; x += 1.0f)
    {
        // Hill and ridge repeat the numbers of the front outline above. Change them together, or
        // the light line leaves the edge it is meant to follow.
        const auto hill = 10.0f * std::exp (-std::pow ((x - focus.x) / 70.0f, 2.0f));
        const auto y = ridgeY (near, x, 344.0f, 14.0f, 5.0f) - hill;
        if (x == 0.0f)
            rim.startNewSubPath (x, y);
        else
            rim.lineTo (x, y);
    }
    // Transparent at both ends and brightest halfway, which is (120 + 920) / 2 = 520, the x of the
    // focus.
    auto rimFill = juce::ColourGradient (coldBlue.withAlpha (0.0f), 120.0f, 0.0f, coldBlue.withAlpha (0.0f),
                                         920.0f, 0.0f, false);
    rimFill.addColour (0.5, coldBlue.withAlpha (0.32f));
    g.setGradientFill (rimFill);
    g.strokePath (rim, juce::PathStrokeType (0.8f));

    // The wet plain in front gives back a faint, tall streak of the light.
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Stretches about y = 348, so the circle of radius 46 becomes an ellipse reaching about
        // 120 units up and down, and its gradient stretches with it. The saved state ends the
        // stretch with this block; the mist below would be distorted otherwise.
        g.addTransform (juce::AffineTransform::scale (1.0f, 2.6f, focus.x, 348.0f));
        juce::ColourGradient streak (coldBlue.withAlpha (0.13f), focus.x, 348.0f, coldBlue.withAlpha (0.0f),
                                     focus.x + 46.0f, 348.0f, true);
        g.setGradientFill (streak);
        g.fillEllipse (focus.x - 46.0f, 348.0f - 46.0f, 92.0f, 92.0f);
    }

    // Low mist lying on the plain.
    const Noise mist{0x1d4fu};
    for (int i = 0; i < 3; ++i)
    {
        juce::Path band;
        // The bands lie at 348, 364 and 380, and their opacity drops from 0.045 to 0.035 and
        // 0.025. The noise row i * 7 gives each its own outline.
        const auto y0 = 348.0f + 16.0f * (float) i;
        band.startNewSubPath (0.0f, y0 + 20.0f);
        for (float x = 0.0f; x <= sceneW; x += 4.0f)
            band.lineTo (x, y0 + 14.0f * (mist.fbm (x / 120.0f, (float) i * 7.0f, 3) - 0.5f));
        band.lineTo (sceneW, y0 + 20.0f);
        band.closeSubPath();
        juce::ColourGradient haze (coldBlue.withAlpha (0.0f), 0.0f, 0.0f, coldBlue.withAlpha (0.0f), sceneW,
                                   0.0f, false);
        haze.addColour (0.54, juce::Colour (0xff9fd8ff).withAlpha (0.045f - 0.01f * (float) i));
        g.setGradientFill (haze);
        g.fillPath (band);
    }
}

void paintMast (juce::Graphics& g)
{
    const auto baseY = 336.0f, topY = 252.0f;
    const auto x = focus.x;
    // Half the width of the mast at height y, running from 8 at the base to 1.2 at the top; y =
    // 294 gives 4.6. Frame, braces and edge light share it, so they stay on the same slanted legs.
    const auto halfAt = [&] (float y) { return juce::jmap (y, baseY, topY, 8.0f, 1.2f); };

    juce::Path legs;
    legs.addTriangle (x - halfAt (baseY), baseY, x + halfAt (baseY), baseY, x, topY - 6.0f);
    g.setColour (juce::Colour (0xff04070a));
    juce::Path frame;
    frame.startNewSubPath (x - halfAt (baseY), baseY);
    frame.lineTo (x - halfAt (topY), topY);
    frame.lineTo (x + halfAt (topY), topY);
    frame.lineTo (x + halfAt (baseY), baseY);
    frame.startNewSubPath (x, topY);
    frame.lineTo (x, topY - 10.0f);
    // Lattice braces.
    bool left = true;
    // Braces climb 9 units at a time and switch sides. The margin of 4 makes the last one run from
    // 264 to 255; without it another would start at 255 and end above the frame top at 252.
    for (auto y = baseY; y > topY + 4.0f; y -= 9.0f)
    {
        const auto y2 = y - 9.0f;
        frame.startNewSubPath (x + (left ? -halfAt (y) : halfAt (y)), y);
        frame.lineTo (x + (left ? halfAt (y2) : -halfAt (y2)), y2);
        left = !left;
    }
    g.strokePath (frame, juce::PathStrokeType (1.1f));
    g.setColour (coldBlue.withAlpha (0.22f));
    juce::Path edge;
    edge.startNewSubPath (x + halfAt (baseY) + 0.4f, baseY);
    edge.lineTo (x + halfAt (topY) + 0.4f, topY);
    g.strokePath (edge, juce::PathStrokeType (0.6f));

    // Warning lights: a warm point at the top, a dimmer one halfway down.
    for (auto [ly, strength] : {std::pair<float, float>{topY - 10.0f, 1.0f}, {300.0f, 0.45f}})
    {
        // strength scales both the radius and the opacity of the halo, so the lower light has a
        // radius of 4.05 instead of 9. The bright core keeps its size and just gets fainter.
        juce::ColourGradient halo (juce::Colour (0xffffb020).withAlpha (0.55f * strength), x, ly,
                                   juce::Colour (0xffffb020).withAlpha (0.0f), x + 9.0f * strength, ly, true);
        g.setGradientFill (halo);
        g.fillEllipse (x - 9.0f * strength, ly - 9.0f * strength, 18.0f * strength, 18.0f * strength);
        g.setColour (juce::Colour (0xffffd27a).withAlpha (strength));
        g.fillEllipse (x - 1.1f, ly - 1.1f, 2.2f, 2.2f);
    }
}

/** A sparse scatter of faint specks in the sky, like static on a dark line. */
void paintSpecks (juce::Graphics& g)
{
    // Each speck takes its numbers from one shared sequence. One more or one fewer draw in the
    // loop would move the specks that follow.
    juce::Random random (0x5eed);
    for (int i = 0; i < 140; ++i)
    {
        const auto x = random.nextFloat() * sceneW;
        const auto y = 40.0f + random.nextFloat() * 250.0f;
        // A product of two random factors leans towards 0, so most specks are small and a few are
        // large: sizes run from 0.5 to just under 1.8, with an average near 0.83.
        const auto size = 0.5f + random.nextFloat() * random.nextFloat() * 1.3f;
        const auto alpha = 0.08f + random.nextFloat() * random.nextFloat() * 0.4f;
        g.setColour ((random.nextFloat() < 0.5f ? coldBlue : juce::Colour (0xffdfefff)).withAlpha (alpha));
        g.fillEllipse (x - size / 2, y - size / 2, size, size);
    }
}

/** Broadcast rings that break up as they spread: the signal dropping out. */
void paintRings (juce::Graphics& g)
{
    juce::Random random (0x4a11);
    juce::Graphics::ScopedSaveState saved (g);
    // The clip is in scene units because the scale is already on the Graphics. It stops the rings
    // at y = 326, and the land is painted over what remains near the ridge.
    g.reduceClipRegion (juce::Rectangle<int> (0, 0, (int) sceneW, 326));

    const float radii[] = {62.0f, 92.0f, 128.0f, 172.0f, 224.0f, 284.0f, 352.0f, 428.0f, 512.0f};
    int ringIndex = 0;
    for (auto radius : radii)
    {
        // Opacity starts at 0.33, goes to 0.27 on the second ring and tends towards 0.03, so the
        // outer rings stay faintly visible.
        const auto alpha = 0.30f * std::pow (0.80f, (float) ringIndex) + 0.03f;
        // Angles count clockwise from straight up, so 0.62 pi to either side ends about 22 degrees
        // below the horizontal. The random offset keeps the rings from starting in one line.
        auto angle = -juce::MathConstants<float>::pi * 0.62f + random.nextFloat() * 0.2f;
        const auto end = juce::MathConstants<float>::pi * 0.62f;
        while (angle < end)
        {
            const auto length = 0.08f + random.nextFloat() * 0.55f;
            const auto to = juce::jmin (angle + length, end);
            juce::Path arc;
            arc.addCentredArc (focus.x, focus.y, radius, radius * 0.92f, 0.0f, angle, to, true);
            // About one segment in six is brighter and thicker. The strongest is 0.33 * 1.8, about
            // 0.59, so the opacity stays within 0..1.
            const auto bright = random.nextFloat() < 0.18f;
            g.setColour (coldBlue.withAlpha (alpha * (bright ? 1.8f : 1.0f)));
            g.strokePath (arc, juce::PathStrokeType (bright ? 1.4f : 0.9f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::butt));
            // A wider, fainter copy for a touch of bloom.
            g.setColour (coldBlue.withAlpha (alpha * 0.18f));
            g.strokePath (arc, juce::PathStrokeType (4.0f));
            // The gap is at least 0.03, so the angle moves on and the loop ends. Its upper limit
            // grows from 0.11 on the first ring to 0.51 on the ninth, which is the break-up.
            angle = to + 0.03f + random.nextFloat() * (0.08f + 0.05f * (float) ringIndex);
        }
        ++ringIndex;
    }
}

/** A scope trace on the plain that goes flat where the signal drops out. */
void paintTrace (juce::Graphics& g)
{
    const Noise wobble{0x7e11u};
    const auto x0 = 250.0f, x1 = 690.0f, baseY = 424.0f;
    // Stretches where the line is dead, as fractions of the trace.
    const std::pair<float, float> drops[] = {{0.17f, 0.26f}, {0.47f, 0.52f}, {0.71f, 0.83f}};

    // Two paths because the live and dead stretches are stroked in different colours and widths.
    juce::Path live, dead;
    bool wasDead = true, first = true;
    for (auto x = x0; x <= x1; x += 0.5f)
    {
        const auto t = (x - x0) / (x1 - x0);
        auto isDead = false;
        for (auto [a, b] : drops)
            isDead = isDead || (t >= a && t < b);
        // Zero at both ends and 1 in the middle, so the wave, at most about 11 units high, grows
        // out of the base line and returns to it.
        const auto envelope = std::sin (t * juce::MathConstants<float>::pi);
        const auto wave = std::sin (x * 0.23f) * 4.0f + std::sin (x * 0.071f + 1.0f) * 2.5f +
                          (wobble.fbm (x / 5.0f, 1.0f, 3) - 0.5f) * 9.0f;
        const auto y = baseY - (isDead ? 0.0f : wave * envelope);
        // A reference, so the points land in the chosen path. Each change between live and dead
        // starts a new sub-path; continuing the old one would draw a straight line across the
        // stretch between.
        auto& path = isDead ? dead : live;
        if (first || isDead != wasDead)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
        wasDead = isDead;
        first = false;
    }

    juce::ColourGradient fade (coldBlue.withAlpha (0.0f), x0, 0.0f, coldBlue.withAlpha (0.0f), x1, 0.0f,
                               false);
    fade.addColour (0.15, coldBlue.withAlpha (0.26f));
    fade.addColour (0.5, coldBlue.withAlpha (0.42f));
    fade.addColour (0.85, coldBlue.withAlpha (0.26f));
    g.setGradientFill (fade);
    g.strokePath (live,
                  juce::PathStrokeType (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffffb020).withAlpha (0.22f));
    g.strokePath (dead, juce::PathStrokeType (0.7f));
}

/** Rows torn sideways with a split of the colour channels, as a failing video line does. */
void tearRows (juce::Image& image, float s)
{
    // All values are in scene units and are multiplied by s before use. A positive shift moves the
    // row to the right, a negative one to the left.
    struct Tear
    {
        float y, height, shift, from, to;
    };
    const Tear tears[] = {{158.0f, 2.0f, 16.0f, 250.0f, 720.0f}, {204.0f, 3.0f, -24.0f, 0.0f, 610.0f},
                          {271.0f, 1.5f, 11.0f, 380.0f, 960.0f}, {289.0f, 4.0f, -9.0f, 140.0f, 540.0f},
                          {293.0f, 1.0f, 22.0f, 560.0f, 900.0f}, {318.0f, 2.0f, 30.0f, 300.0f, 780.0f},
                          {377.0f, 1.5f, -14.0f, 0.0f, 420.0f},  {452.0f, 2.5f, 8.0f, 520.0f, 960.0f}};
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = image.getWidth();
    std::vector<juce::Colour> row ((size_t) w);
    for (const auto& tear : tears)
    {
        // Both edges are rounded, not the height, so a thin tear can vanish at a small scale: at s
        // = 0.25 the first one runs from row 40 to row 40.
        const auto y0 = (int) std::round (tear.y * s), y1 = (int) std::round ((tear.y + tear.height) * s);
        const auto shift = (int) std::round (tear.shift * s), split = (int) std::round (2.0f * s);
        for (int py = y0; py < y1 && py < image.getHeight(); ++py)
        {
            // The whole row is copied first because the loop below writes into the pixels it would
            // otherwise read again further along.
            for (int px = 0; px < w; ++px)
                row[(size_t) px] = data.getPixelColour (px, py);
            const auto x0 = juce::jmax (0, (int) std::round (tear.from * s));
            const auto x1 = juce::jmin (w, (int) std::round (tear.to * s));
            for (int px = x0; px < x1; ++px)
            {
                // Soft ends, so that a tear starts and stops inside the line.
                const auto along = (float) (px - x0) / (float) juce::jmax (1, x1 - x0);
                const auto lift = 1.0f + 0.28f * std::sin (along * juce::MathConstants<float>::pi);
                // Reads the pixel that the shift brings here, clamped so that positions beyond the
                // image repeat its edge pixel. Red comes from 2 scene units to the right and blue
                // from 2 to the left, which leaves coloured fringes on bright edges.
                const auto at = [&] (int offset)
                { return row[(size_t) juce::jlimit (0, w - 1, px - shift + offset)]; };
                const auto r = at (split).getFloatRed(), gr = at (0).getFloatGreen(),
                           b = at (-split).getFloatBlue();
                data.setPixelColour (px, py,
                                     juce::Colour::fromFloatRGBA (juce::jmin (1.0f, r * lift + 0.006f),
                                                                  juce::jmin (1.0f, gr * lift + 0.008f),
                                                                  juce::jmin (1.0f, b * lift + 0.014f),
                                                                  1.0f));
            }
        }
    }
}

/** Scan lines, film grain and a vignette over everything. */
void finish (juce::Image& image, float s)
{
    juce::Random random (0x6d2b);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int py = 0; py < image.getHeight(); ++py)
    {
        const auto y = ((float) py + 0.5f) / s;
        // Darkens alternate scene rows, not pixel rows: at s = 2 two dark pixel rows are followed
        // by two bright ones.
        const auto scan = std::fmod (y, 2.0f) < 1.0f ? 0.94f : 1.0f;
        for (int px = 0; px < image.getWidth(); ++px)
        {
            const auto x = ((float) px + 0.5f) / s;
            const auto dx = (x - 480.0f) / 560.0f, dy = (y - 250.0f) / 330.0f;
            // The distance is capped at 1, so the corners keep 0.38 of their brightness instead of
            // going to black.
            const auto vignette = 1.0f - 0.62f * juce::jmin (1.0f, dx * dx + dy * dy);
            // One value for the three channels keeps the grain grey. It is added after the
            // darkening, up to 0.011 either way, so it shows in the dark corners too.
            const auto grain = (random.nextFloat() - 0.5f) * 0.022f;
            const auto c = data.getPixelColour (px, py);
            const auto k = scan * vignette;
            data.setPixelColour (
                px, py,
                juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, c.getFloatRed() * k + grain),
                                             juce::jlimit (0.0f, 1.0f, c.getFloatGreen() * k + grain),
                                             juce::jlimit (0.0f, 1.0f, c.getFloatBlue() * k + grain), 1.0f));
        }
    }
}
} // namespace

// s must be above 0, since the pixel passes divide by it; s = 2 gives 1920 by 1008 pixels.
juce::Image drawScene (float s)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (sceneW * s), juce::roundToInt (sceneH * s), true);
    paintAtmosphere (image, s);
    {
        // The inner scope ends the Graphics before tearRows() opens the pixels directly. The land
        // comes after specks and rings to cover their lower parts, and the mast comes last to
        // stand in front of the ridge.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s));
        paintSpecks (g);
        paintRings (g);
        paintLand (g);
        paintTrace (g);
        paintMast (g);
    }
    tearRows (image, s);
    // Last, so that the torn rows get the same vignette and grain as their surroundings.
    finish (image, s);
    return image;
}
} // namespace hlvdart
