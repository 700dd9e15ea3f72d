#include "editor/KitTestSupport.h"
#include "kit/Draw.h"
#include "kit/Icons.h"
#include "kit/Palette.h"

namespace
{
using tessel::Icon;

juce::Image iconImage (Icon icon, juce::Rectangle<float> area, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    tessel::drawIcon (g, icon, area, juce::Colours::white);
    return image;
}

int inkedPixels (const juce::Image& image, juce::Rectangle<int> outsideOf = {})
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0 && !outsideOf.contains (x, y))
                ++n;
    return n;
}

TEST (DrawIcon, NoneAndUnknownValuesDrawNothing)
{
    for (auto icon : {Icon::none, static_cast<Icon> (10), static_cast<Icon> (-1)})
        EXPECT_EQ (inkedPixels (iconImage (icon, {0, 0, 36, 36}, 36, 36)), 0);
    for (int i = 1; i <= 9; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GT (inkedPixels (iconImage (static_cast<Icon> (i), {0, 0, 36, 36}, 36, 36)), 30);
    }
}

TEST (DrawIcon, MirroredPairsAreExactMirrorImages)
{
    const std::pair<Icon, Icon> pairs[] = {{Icon::previous, Icon::next}, {Icon::undo, Icon::redo}};
    for (auto [left, right] : pairs)
    {
        const auto a = iconImage (left, {0, 0, 36, 36}, 36, 36);
        const auto b = iconImage (right, {0, 0, 36, 36}, 36, 36);
        int worst = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x)
                worst = juce::jmax (
                    worst, std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (35 - x, y).getAlpha()));
        EXPECT_LE (worst, 8) << "icons " << (int) left << " and " << (int) right;
    }
}

TEST (DrawIcon, UsesTheShorterSideAndStaysCentred)
{
    // A wide area draws the same icon as the square of its height, in the middle.
    for (auto icon : {Icon::menu, Icon::settings, Icon::help, Icon::power})
    {
        SCOPED_TRACE ((int) icon);
        const auto wide = iconImage (icon, {0, 0, 72, 18}, 72, 18);
        const auto square = iconImage (icon, {27, 0, 18, 18}, 72, 18);
        int worst = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 72; ++x)
                worst =
                    juce::jmax (worst, kittest::distance (wide.getPixelAt (x, y), square.getPixelAt (x, y)));
        EXPECT_EQ (worst, 0);
        // Drawn on the 18-unit grid: nothing strays more than a stroke outside the square.
        EXPECT_EQ (inkedPixels (square, {26, 0, 20, 18}), 0);
    }
}

/** Ink (alpha, in whole pixels) summed along a row or a column of `image` over [from, to). */
float inkAlong (const juce::Image& image, bool column, int at, int from, int to)
{
    float sum = 0.0f;
    for (int i = from; i < to; ++i)
        sum += (column ? image.getPixelAt (at, i) : image.getPixelAt (i, at)).getFloatAlpha();
    return sum;
}

TEST (DrawIcon, StrokesAreOnePointSixUnitsAndThePowerSymbolOnePointNine)
{
    // The header keys' 15 px icons: u = 15/18, three menu strokes of 1.333 px crossed by one column.
    EXPECT_NEAR (inkAlong (iconImage (Icon::menu, {0, 0, 15, 15}, 15, 15), true, 7, 0, 15),
                 3.0f * 1.6f * 15.0f / 18.0f, 0.1f);
    // The engage key's 17 px power symbol: the upright segment is 1.794 px wide (columns clear of the arc).
    EXPECT_NEAR (inkAlong (iconImage (Icon::power, {0, 0, 17, 17}, 17, 17), false, 4, 6, 11),
                 1.9f * 17.0f / 18.0f, 0.1f);
}

/** The inked extent of `image`: the smallest rectangle holding every pixel with some alpha. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 40)
                bounds =
                    bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});
    return bounds;
}

TEST (Draw, CaptionsShrinkToFitButNeverBelowSeventyTwoPercent)
{
    const kittest::EmbeddedFonts embedded;
    constexpr float size = 24.0f;
    const auto natural = embedded.kitFonts.get (true, size, 0.14f).getStringWidthFloat ("STEREO");
    auto caption = [&] (float boxWidth)
    {
        juce::Image image (juce::Image::ARGB, 240, 40, true);
        juce::Graphics g (image);
        tesselkit::Draw::text (g, embedded.kitFonts, "Stereo", {120.0f - boxWidth / 2, 0, boxWidth, 40},
                               juce::Colours::white, size);
        return inkBounds (image);
    };
    const auto roomy = caption (natural + 60.0f), exact = caption (natural + 8.0f);
    const auto tight = caption (natural - 20.0f), tiny = caption (40.0f);
    ASSERT_FALSE (roomy.isEmpty());

    // Four pixels of room on each side keep the size.
    EXPECT_EQ (exact.getWidth(), roomy.getWidth());
    EXPECT_EQ (exact.getHeight(), roomy.getHeight());
    // Less room: smaller, fitted 4 px inside each side of the box.
    EXPECT_LT (tight.getHeight(), roomy.getHeight());
    EXPECT_LE ((float) tight.getWidth(), natural - 28.0f + 1.0f);
    EXPECT_GT ((float) tight.getWidth(), natural - 28.0f - 4.0f);
    // Far too little room: 0.72 of the size at the least, cut at the box edges.
    EXPECT_NEAR ((float) tiny.getHeight(), 0.72f * (float) roomy.getHeight(), 1.5f);
    EXPECT_LE (tiny.getWidth(), 40);
}

TEST (Draw, AccentOnWhiteDarkensUntilItReadsOnWhite)
{
    EXPECT_EQ (tesselkit::Draw::accentOnWhite (juce::Colour (0xff5cc8ff)).getARGB(), 0xff3a80a3u);
    EXPECT_EQ (tesselkit::Draw::accentOnWhite (juce::Colours::white).getARGB(), 0xff828282u);
    const juce::Colour dark (0xff204060);
    EXPECT_EQ (tesselkit::Draw::accentOnWhite (dark), dark);
}

TEST (Draw, KeyInk)
{
    const auto& k = tesselkit::inks();
    const juce::Colour accent (0xff5cc8ff);
    const auto f = tesselkit::Finish::finish5;
    struct Case
    {
        bool on, hover, disabled;
        juce::Colour expected;
    } cases[] = {
        {true, false, true, k.inkMuted},
        {false, false, true, k.inkMuted},
        {true, false, false, juce::Colour (0xff3a80a3)},
        {false, true, false, k.ink},
        {false, false, false, k.ink.withAlpha (0.92f)},
    };
    for (const auto& c : cases)
    {
        tesselkit::State s;
        s.hover = c.hover;
        s.disabled = c.disabled;
        EXPECT_EQ (tesselkit::Draw::keyInk (f, c.on, s, accent), c.expected);
    }
}

/** The product's stereo key: r = (0.5, 1, 77, 28) with a lamp centred at (16.6, 15). */
juce::Image stereoKey (bool on, bool disabled = false)
{
    const kittest::EmbeddedFonts embedded;
    juce::Image image (juce::Image::ARGB, 78, 30, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff101216));
    tesselkit::State s;
    s.disabled = disabled;
    tesselkit::Draw::button (g, embedded.kitFonts, tesselkit::Finish::finish5, {0.5f, 1.0f, 77.0f, 28.0f},
                             "Stereo", on, s, tessel::palette().accent, true);
    return image;
}

TEST (Draw, ButtonLampShowsTheOnState)
{
    const auto accent = tessel::palette().accent;
    const auto lit = stereoKey (true), unlit = stereoKey (false), disabledOn = stereoKey (true, true);
    EXPECT_TRUE (kittest::pixelIs (lit, 16, 14, accent, 6));
    // The halo (diameter 13.55) tints the pearl around the lamp; off, the lamp is a faint white dot.
    EXPECT_GT (kittest::distance (lit.getPixelAt (11, 15), unlit.getPixelAt (11, 15)), 10);
    EXPECT_GT (kittest::distance (unlit.getPixelAt (16, 14), accent), 60);
    EXPECT_GT (kittest::distance (disabledOn.getPixelAt (16, 14), accent), 60);
    // On: a light pearl face; off: dark glass.
    EXPECT_GT (lit.getPixelAt (70, 6).getBrightness(), 0.8f);
    EXPECT_LT (unlit.getPixelAt (70, 6).getBrightness(), 0.35f);
    kittest::writePicture (kittest::sideBySide ({lit, unlit, disabledOn}), "kit-stereo-key");
}

TEST (Draw, SegmentedDividersStandOnlyBetweenUnselectedNeighbours)
{
    const kittest::EmbeddedFonts embedded;
    const juce::StringArray items{"OFF", "1/8", "1/16"};
    auto draw = [&] (int selected, int hovered)
    {
        juce::Image image (juce::Image::ARGB, 132, 30, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101216));
        tesselkit::Draw::segmented (g, embedded.kitFonts, tesselkit::Finish::finish5,
                                    {0.5f, 1.0f, 131.0f, 28.0f}, items, selected, hovered, {},
                                    tessel::palette().accent);
        return image;
    };
    // Cells are 42 wide from x = 3 (edges at 45 and 87); a divider is 1 wide, centred half a pixel
    // left of a cell's edge, so it lights the two pixels beside the edge by half.
    const auto plain = draw (0, -1), hovered = draw (0, 2), middle = draw (1, -1), last = draw (2, -1);
    auto brightness = [] (const juce::Image& image, int x)
    { return image.getPixelAt (x, 15).getBrightness(); };
    EXPECT_GT (brightness (plain, 86),
               brightness (hovered, 86) + 0.04f); // before segment 2, not when it is hovered
    EXPECT_GT (brightness (plain, 87), brightness (middle, 87) + 0.04f); // nor right after the selected one
    EXPECT_GT (brightness (last, 45),
               brightness (plain, 45) + 0.04f); // before segment 1 unless 0 is selected
    // The selected cell is the white one.
    EXPECT_GT (plain.getPixelAt (8, 7).getBrightness(), 0.85f);
    EXPECT_GT (middle.getPixelAt (50, 7).getBrightness(), 0.85f);
    EXPECT_LT (middle.getPixelAt (8, 7).getBrightness(), 0.4f);
    kittest::writePicture (kittest::sideBySide ({plain, hovered, middle, last}), "kit-segmented");
}

TEST (Draw, KeyBodySnapsToDevicePixels)
{
    // At a pixel scale of 1.5 a body starting at x = 0.5 starts at x = 2/3: device column 1.
    juce::Image image (juce::Image::ARGB, 60, 45, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        tesselkit::Draw::pearlBody (g, {2.0f / 3.0f, 2.0f / 3.0f, 30.0f, 20.0f}, 2.0f, {}, 1.0f);
    }
    juce::Image snapped (juce::Image::ARGB, 60, 45, true);
    {
        juce::Graphics g (snapped);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        tesselkit::State s;
        tesselkit::Draw::keyBody (g, tesselkit::Finish::finish5, {0.5f, 0.5f, 30.0f, 20.0f}, true, s);
    }
    // keyBody's own radius is 6 here, so compare only the straight middle of the edges.
    for (int y = 12; y < 20; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE (kittest::pixelIs (snapped, x, y, image.getPixelAt (x, y), 2)) << x << ", " << y;
}
} // namespace
