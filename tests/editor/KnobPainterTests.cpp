/*
 * Draws knobs into images and checks the painter's caches, its choice of ink and its state rings,
 * partly through its public fields and partly through pixels. The body image and the frosted
 * backdrop are built during draw() and kept until their key changes, so each test draws before it
 * reads a field. The first tests use a bare painter at the centre of a 200 unit square. The last
 * one puts seven real knobs on a canvas with the scene behind them and writes pictures at 1x and
 * 2x.
 */
#include "editor/KitTestSupport.h"
#include "kit/DropoutKnob.h"
#include "kit/Palette.h"

namespace
{
using tesselkit::KnobPainter;
using tesselkit::KnobSize;
constexpr auto finish5 = tesselkit::Finish::finish5;
constexpr auto pi = juce::MathConstants<float>::pi;

KnobPainter makePainter (KnobSize size = KnobSize::large)
{
    // Angles run clockwise from the top in radians: 1.25 pi is lower left and 2.75 pi lower right,
    // a sweep of 270 degrees with its middle, 2 pi, at the top.
    return KnobPainter (finish5, size, tessel::palette().accent, pi * 1.25f, pi * 2.75f);
}

/** Paints one knob of diameter `d` into an image of side `side` units at `scale`. */
juce::Image draw (KnobPainter& painter, float scale, float d = 152, float proportion = 0.5f,
                  tesselkit::State state = {}, float side = 200)
{
    // Rounds up so a fractional scale does not cut the edge: a scale just above 2 gives 401 pixels
    // for 200 units.
    const auto n = (int) std::ceil (side * scale);
    juce::Image image (juce::Image::ARGB, n, n, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff0b0e12));
    g.addTransform (juce::AffineTransform::scale (scale));
    painter.draw (g, {side / 2, side / 2}, d, proportion, state);
    return image;
}

juce::Image flat (juce::Colour colour, int side = 152)
{
    // The image is created without clearing, so its pixels are undefined until the next line fills
    // them.
    juce::Image image (juce::Image::RGB, side, side, false);
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (KnobPainter, BodyCacheIsRebuiltOnlyWhenItsKeyChanges)
{
    auto painter = makePainter();
    EXPECT_FALSE (painter.bodyImage.isValid());
    draw (painter, 1.0f);
    ASSERT_TRUE (painter.bodyImage.isValid());
    EXPECT_EQ (painter.bodySize, 187.0f);
    EXPECT_EQ (painter.bodyImage.getWidth(), 187);
    // The pixel address serves as the identity of the cached image: the same address means that it
    // was not rebuilt.
    const auto* first = painter.bodyImage.getPixelData();

    // The value moves the arc, which is drawn outside the cached body, so turning a knob does not
    // cost a rebuild.
    draw (painter, 1.0f, 152, 0.9f); // another value: same body
    EXPECT_EQ (painter.bodyImage.getPixelData(), first);

    draw (painter, 2.0f);
    // The cache is kept in device pixels: 187 units at scale 2 are 374.
    EXPECT_EQ (painter.bodyImage.getWidth(), 374);
    const auto* atTwo = painter.bodyImage.getPixelData();
    EXPECT_NE (atTwo, first);
    draw (painter, 2.0f);
    EXPECT_EQ (painter.bodyImage.getPixelData(), atTwo);

    // The key compares exactly: the smallest change of scale rebuilds.
    draw (painter, std::nextafter (2.0f, 3.0f));
    EXPECT_NE (painter.bodyImage.getPixelData(), atTwo);
    const auto* nudged = painter.bodyImage.getPixelData();
    // Same scale but another diameter: the size is part of the key too.
    draw (painter, std::nextafter (2.0f, 3.0f), 150.0f);
    EXPECT_NE (painter.bodyImage.getPixelData(), nudged);

    // A new backdrop counts only once the owner resets cacheScale.
    const auto* before = painter.bodyImage.getPixelData();
    painter.backdrop = flat (juce::Colours::white);
    // Same scale and diameter, so the key still matches and the backdrop just assigned is not
    // looked at; no frost exists yet.
    draw (painter, std::nextafter (2.0f, 3.0f), 150.0f);
    EXPECT_EQ (painter.bodyImage.getPixelData(), before);
    EXPECT_FALSE (painter.frost.isValid());
    // No real scale is 0, so the next draw cannot match and rebuilds both body and frost.
    painter.cacheScale = 0.0f;
    draw (painter, std::nextafter (2.0f, 3.0f), 150.0f);
    EXPECT_NE (painter.bodyImage.getPixelData(), before);
    EXPECT_TRUE (painter.frost.isValid());

    // Medium and small bodies.
    auto medium = makePainter (KnobSize::medium), small = makePainter (KnobSize::small);
    draw (medium, 1.0f, 66);
    draw (small, 1.0f, 24);
    // The body image is larger than the knob, by an amount that depends on the size class: 152
    // becomes 187, 66 becomes 86 and 24 becomes 38.
    EXPECT_EQ (medium.bodySize, 86.0f);
    EXPECT_EQ (small.bodySize, 38.0f);
}

TEST (KnobPainter, BrightBackdropSwitchesTheInsideInk)
{
    // The two greys sit close on either side of the switch, which lies between 0.572 and 0.589
    // after the veil. A change to the veil or the threshold is likely to flip one of them.
    struct Case
    {
        juce::Colour backdrop;
        bool light;
    } cases[] = {{juce::Colours::white, true},
                 {juce::Colour (0xff858585), true},  // perceived brightness 0.522: 0.589 after the veil
                 {juce::Colour (0xff808080), false}, // 0.502: 0.572
                 {juce::Colour (0xff10141a), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.backdrop.toDisplayString (false));
        // A new painter per case has nothing cached, so its backdrop counts at the first draw
        // without a reset of cacheScale.
        auto painter = makePainter();
        painter.backdrop = flat (c.backdrop);
        // lightGlass and the frost are worked out while drawing, so they may be read only after
        // this.
        draw (painter, 1.0f);
        EXPECT_EQ (painter.lightGlass, c.light);
        EXPECT_EQ (painter.insideInk(), c.light ? juce::Colour (0xff15171b) : tesselkit::inks().ink);
        // The frost covers the window at device resolution: 2 w = 103.74 units.
        EXPECT_EQ (painter.frost.getWidth(), 104);
    }

    auto bare = makePainter();
    draw (bare, 1.0f);
    // Without a backdrop there is nothing to measure: the light ink stays and no frost is made.
    EXPECT_FALSE (bare.lightGlass);
    EXPECT_FALSE (bare.frost.isValid());
    EXPECT_EQ (bare.insideInk(), tesselkit::inks().ink);
}

TEST (KnobPainter, ArcFollowsTheClampedProportion)
{
    // The arc's radius is 68.685 on a large knob; at 270 degrees it passes left of the centre.
    const juce::Point<int> left (100 - 69, 100);
    // The arc reaches the left point at 1/6 of its sweep and the right one at 5/6. So 0.5 covers
    // just the left and 1 covers both, while -0.5 must look like 0 and 1.5 like 1.
    const juce::Point<int> right (100 + 69, 100);
    const auto accent = tessel::palette().accent;
    auto at = [&] (float proportion, juce::Point<int> p)
    {
        auto painter = makePainter();
        return draw (painter, 1.0f, 152, proportion).getPixelAt (p.x, p.y);
    };
    EXPECT_GT (kittest::distance (at (0.0f, left), accent), 60);
    EXPECT_GT (kittest::distance (at (-0.5f, left), accent), 60);
    EXPECT_LT (kittest::distance (at (0.5f, left), accent), 25);
    EXPECT_GT (kittest::distance (at (0.5f, right), accent), 60);
    EXPECT_LT (kittest::distance (at (1.0f, right), accent), 25);
    EXPECT_LT (kittest::distance (at (1.5f, right), accent), 25);
}

TEST (KnobPainter, StatesShowInTheRingsAndTheBody)
{
    const juce::Colour amber (0xffffb020);
    tesselkit::State learn;
    learn.learn = true;
    // Focus is set as well, so the amber pixel shows that the learn ring is still visible on a
    // focused knob.
    learn.focusVisible = true;
    auto painter = makePainter();
    // The learn ring runs at Rf = arcRadius + arcWidth / 2 + 2.5 = 72.8: above the centre at y 27.2.
    const auto learning = draw (painter, 1.0f, 152, 0.0f, learn);
    EXPECT_TRUE (kittest::pixelIs (learning, 100, 27, amber, 40));

    tesselkit::State disabled;
    disabled.disabled = true;
    const auto enabledImage = draw (painter, 1.0f, 152, 1.0f);
    const auto disabledImage = draw (painter, 1.0f, 152, 1.0f, disabled);
    // Differs from the disabled state by the hover flag alone, so any differing pixel would come
    // from hover.
    auto hovered = disabled;
    hovered.hover = true;
    const auto hoveredImage = draw (painter, 1.0f, 152, 1.0f, hovered);
    int differing = 0;
    // Compares the whole image and not one pixel, because a stray ring could appear anywhere
    // around the knob.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            differing += hoveredImage.getPixelAt (x, y) != disabledImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0); // no hover ring on a disabled knob
    tesselkit::State hoverOnly;
    hoverOnly.hover = true;
    EXPECT_GT (kittest::distance (draw (painter, 1.0f, 152, 1.0f, hoverOnly).getPixelAt (100, 26),
                                  enabledImage.getPixelAt (100, 26)),
               4); // the ring at the outer radius, 74.1 above the centre
    // The pearl at 0.45 opacity, the arc in inkMuted.
    const auto pearl = enabledImage.getPixelAt (90, 45), dimPearl = disabledImage.getPixelAt (90, 45);
    // A blend of 0.45 pearl and 0.55 ground. The ground 0b0e12 has a brightness of 0.07, its
    // largest channel 18 / 255.
    EXPECT_NEAR (dimPearl.getBrightness(), 0.45f * pearl.getBrightness() + 0.55f * 0.07f, 0.05f);
    // x 31 is the arc's left point, 100 - 69. At value 1 the arc covers it, so the muted ink must
    // have replaced the accent there.
    EXPECT_TRUE (kittest::pixelIs (disabledImage, 31, 100, tesselkit::inks().inkMuted, 25));
}

/** The editor's canvas with its scene, and the knobs at their places with the scene behind them. */
struct Canvas : public juce::Component
{
    explicit Canvas (juce::Image sceneImage)
        : scene (std::move (sceneImage))
    {
        setSize (960, 600);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        // The scene fills y 40 to 544 and leaves black bands of 40 above and 56 below, the heights
        // of the header and footer.
        if (scene.isValid())
            g.drawImage (scene, {0, 40, 960, 504});
    }

    juce::Image scene;
};

TEST (KnobPainter, PictureOfTheSevenKnobsOverTheScene)
{
    const kittest::EmbeddedFonts embedded;
    const auto& p = tessel::palette();
    for (auto scale : {1.0f, 2.0f})
    {
        // Each scale has its own scene file, so cuts made at device resolution match the pixels of
        // the image.
        Canvas canvas (kittest::embeddedImage (scale > 1.0f ? "scene2x_jpg" : "scene1x_jpg"));
        ASSERT_TRUE (canvas.scene.isValid());
        struct Spec
        {
            const char* title;
            KnobSize size;
            float d, cx, cy;
            double value;
            const char* text;
            const char* minLabel;
            const char* maxLabel;
        } specs[] = {{"Chance", KnobSize::large, 152, 168, 304, 0.35, "35 %", "0 %", "100 %"},
                     {"Length", KnobSize::large, 152, 792, 304, 0.62, "100 MS", "20 MS", "1 S"},
                     {"Damage", KnobSize::medium, 66, 168, 470, 0.4, "40 %", "0 %", "100 %"},
                     {"Type", KnobSize::medium, 66, 720, 470, 0.0, "SILENCE", "", ""},
                     {"Noise", KnobSize::medium, 66, 864, 470, 0.5, "50 %", "0 %", "100 %"},
                     {"Mix", KnobSize::small, 24, 208, 572, 1.0, "100 %", "", ""},
                     {"Seed", KnobSize::small, 24, 682, 572, 0.0, "1", "", ""}};
        // Declared after the canvas and so destroyed before it; each knob then leaves its parent
        // while that still exists.
        std::vector<std::unique_ptr<hlvdkit::DropoutKnob>> knobs;
        for (const auto& s : specs)
        {
            auto knob = std::make_unique<hlvdkit::DropoutKnob> (
                embedded.kitFonts, finish5, s.size, s.title, p.accent, juce::Point<float> (s.cx, s.cy), s.d);
            // With a range of 0 to 1 the values in the table are also the proportions of the arc.
            knob->setRange (0.0, 1.0);
            knob->setValue (s.value, juce::dontSendNotification);
            const juce::String text (s.text);
            // The text is captured by value, because the lambda is called during painting, after
            // this loop has ended.
            knob->valueText = [text] (double) { return text; };
            knob->knobTexts.minLabel = s.minLabel;
            knob->knobTexts.maxLabel = s.maxLabel;
            // Small knobs are centred at y 572, below the scene's end at 544, so there is no
            // picture behind them to cut.
            if (s.size != KnobSize::small)
            {
                // The square behind the knob, cut from the scene at device resolution.
                const auto square = juce::Rectangle<float> (s.cx - s.d / 2, s.cy - s.d / 2 - 40, s.d, s.d);
                // Subtracting 40 turns canvas y into scene y. For Chance the square starts at 168
                // - 76 = 92 and 304 - 76 - 40 = 188 with side 152; at 2x that is 184, 376 and 304.
                knob->painter.backdrop =
                    canvas.scene.getClippedImage ((square * scale).getSmallestIntegerContainer());
                // Needed after every change of backdrop, since the painter does not compare the
                // image itself.
                knob->painter.cacheScale = 0.0f;
            }
            canvas.addAndMakeVisible (*knob);
            knobs.push_back (std::move (knob));
        }
        // By table order: Noise shows the learn ring and Seed the disabled look, so both appear in
        // the picture.
        knobs[4]->learn = true;
        knobs[6]->setEnabled (false);
        const auto image = kittest::paint (canvas, scale);
        kittest::writePicture (image, "kit-knobs@" + juce::String ((int) scale) + "x");

        // The dark scene keeps the light ink; the pearl is near white; the arc starts in the accent.
        EXPECT_FALSE (knobs[0]->painter.lightGlass);
        // 62 units above the centre of Chance, on the pearl; the coordinates are scaled because
        // the image is in device pixels.
        EXPECT_GT (image.getPixelAt ((int) (168 * scale), (int) ((304 - 62) * scale)).getBrightness(), 0.8f);
    }
}
} // namespace
