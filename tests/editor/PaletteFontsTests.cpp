#include "editor/KitTestSupport.h"
#include "kit/Palette.h"
#include "kit/TextItem.h"

namespace
{
TEST (Palette, EntriesInOrderWithTheirArgbValues)
{
    const auto& p = tessel::palette();
    const juce::Colour* entries[] = {&p.black, &p.key,    &p.keyHover, &p.keyEdge,
                                     &p.ink,   &p.inkDim, &p.inkOnLit, &p.accent,
                                     &p.amber, &p.panel,  &p.outline,  &p.separator};
    const juce::uint32 expected[] = {0xff000000, 0xff1b1b1d, 0xff2a2a2e, 0xff2e2e33, 0xfff4f4f4, 0xffa9abb0,
                                     0xff000000, 0xff5cc8ff, 0xffffb020, 0xff121214, 0xff34353a, 0xff2a2b30};
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i]->getARGB(), expected[i]);
    }
    EXPECT_EQ (&tessel::palette(), &p);
    EXPECT_TRUE (p.black.isOpaque() && p.inkOnLit.isOpaque());
}

TEST (Inks, EntriesInOrderWithTheirArgbValues)
{
    const auto& k = tesselkit::inks();
    const juce::Colour* entries[] = {&k.ink,  &k.inkDim,     &k.inkMuted, &k.well,
                                     &k.body, &k.bodyRaised, &k.sheen,    &k.inkOnLight};
    const juce::uint32 expected[] = {0xfff4f4f5, 0xffa7a9b0, 0xff6c6e76, 0xff0c0d0f,
                                     0xff1b1c20, 0xff2a2c31, 0x24ffffff, 0xff0b0b0d};
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i]->getARGB(), expected[i]);
    }
    EXPECT_EQ (&tesselkit::inks(), &k);
}

TEST (Fonts, PicksTheFaceHeightAndTracking)
{
    const kittest::EmbeddedFonts embedded;
    ASSERT_NE (embedded.fonts.regular, nullptr);
    ASSERT_NE (embedded.fonts.bold, nullptr);

    struct Case
    {
        bool bold;
        float height, tracking;
    } cases[] = {{false, 12.0f, 0.0f}, {true, 11.0f, 0.06f}, {true, 8.5f, 0.18f}, {false, 10.0f, 0.1f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + (c.bold ? " bold" : " regular"));
        for (const auto& font : {embedded.fonts.get (c.bold, c.height, c.tracking),
                                 embedded.kitFonts.get (c.bold, c.height, c.tracking)})
        {
            EXPECT_EQ (font.getTypefacePtr(), c.bold ? embedded.fonts.bold : embedded.fonts.regular);
            EXPECT_EQ (font.isBold(), c.bold);
            EXPECT_FLOAT_EQ (font.getHeight(), c.height);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.tracking);
        }
    }
}

TEST (EmbeddedTypeface, DrawsAndMeasuresAsTheFrameworksTypefaceOfTheSameBytes)
{
    const juce::String texts[] = {"HALVANE",    "DROPOUT EFFECT",           "Chance 100 %",
                                  "Length 1 S", "Vinyl Skip #7 (user) A>B", "qypgj WAVfo,.;:!?"};
    for (const auto* resource : {"DMSansRegular_ttf", "DMSansBold_ttf"})
    {
        SCOPED_TRACE (resource);
        int size = 0;
        const auto* data = HLVDBinaryData::getNamedResource (resource, size);
        ASSERT_NE (data, nullptr);
        const auto ours = tessel::makeEmbeddedTypeface (data, (size_t) size);
        const auto framework = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (ours, nullptr);
        EXPECT_EQ (ours->getName(), framework->getName());
        EXPECT_EQ (ours->getStyle(), framework->getStyle());
        EXPECT_EQ (ours->getAscent(), framework->getAscent());
        EXPECT_EQ (ours->getDescent(), framework->getDescent());

        for (const auto height : {10.0f, 12.5f, 24.0f})
        {
            for (const auto& text : texts)
            {
                SCOPED_TRACE (text + " at " + juce::String (height));
                const juce::Font a (ours), b (framework);
                EXPECT_EQ (a.withHeight (height).getStringWidthFloat (text),
                           b.withHeight (height).getStringWidthFloat (text));
                const auto draw = [&] (const juce::Font& font)
                {
                    juce::Image image (juce::Image::ARGB, 400, 40, true);
                    juce::Graphics g (image);
                    g.setColour (juce::Colours::white);
                    g.setFont (font.withHeight (height));
                    g.drawText (text, 3, 2, 390, 36, juce::Justification::centredLeft);
                    return image;
                };
                const auto mine = draw (a), theirs = draw (b);
                auto differing = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 400; ++x)
                        differing += mine.getPixelAt (x, y) != theirs.getPixelAt (x, y);
                EXPECT_EQ (differing, 0);
            }
        }
    }
}

TEST (EmbeddedTypeface, BytesThatAreNoFontGiveNone)
{
    static const char notAFont[] = "these bytes are no TrueType font";
    int size = 0;
    const auto* data = HLVDBinaryData::getNamedResource ("DMSansRegular_ttf", size);
    EXPECT_EQ (tessel::makeEmbeddedTypeface (notAFont, sizeof (notAFont)), nullptr);
    EXPECT_EQ (tessel::makeEmbeddedTypeface (data, 64), nullptr);
    EXPECT_EQ (tessel::makeEmbeddedTypeface (nullptr, 0), nullptr);
    EXPECT_EQ (tessel::makeEmbeddedTypeface (data, 0), nullptr);
}

TEST (Fonts, MissingTypefaceFallsBackToTheDefaultFont)
{
    const kittest::EmbeddedFonts embedded;
    tessel::Fonts onlyRegular{embedded.fonts.regular, nullptr};
    const tesselkit::KitFonts none;

    const auto bold = onlyRegular.get (true, 13.0f, 0.1f);
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (bold.getExtraKerningFactor(), 0.1f);
    EXPECT_EQ (onlyRegular.get (false, 13.0f, 0.0f).getTypefacePtr(), embedded.fonts.regular);

    const auto plain = none.get (false, 9.0f, 0.0f);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE (plain.isBold());
    EXPECT_TRUE (none.get (true, 9.0f, 0.0f).isBold());

    // Every text is still drawn.
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    tessel::TextItem{"INK",
                     tessel::Fonts{}.get (true, 14.0f, 0.0f),
                     {0, 0, 60, 20},
                     juce::Justification::centred,
                     juce::Colours::white,
                     false}
        .draw (g);
    EXPECT_GT (
        kittest::countPixels (image, {0, 0, 60, 20}, [] (juce::Colour c) { return c.getAlpha() > 128; }), 20);
}

TEST (Fonts, CopiesShareTheTypefacesAndMovesEmptyTheSource)
{
    const kittest::EmbeddedFonts embedded;
    auto copy = embedded.fonts;
    EXPECT_EQ (copy.bold, embedded.fonts.bold);
    const auto moved = std::move (copy);
    EXPECT_EQ (moved.regular, embedded.fonts.regular);
    EXPECT_EQ (copy.regular, nullptr); // NOLINT: the moved-from value is what is under test
}

/** Alpha of the pixels in a column, top to bottom. */
std::vector<int> column (const juce::Image& image, int x)
{
    std::vector<int> out;
    for (int y = 0; y < image.getHeight(); ++y)
        out.push_back (image.getPixelAt (x, y).getAlpha());
    return out;
}

TEST (TextItem, ShadowCopiesSurroundTheTextAndUseTheirOwnColour)
{
    const kittest::EmbeddedFonts embedded;
    const auto font = embedded.fonts.get (true, 20.0f, 0.0f);
    const juce::Rectangle<float> box (0, 0, 40, 30);

    auto drawTessel = [&] (bool shadow)
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (image);
        tessel::TextItem{"I", font, box, juce::Justification::centred, juce::Colours::white, shadow}.draw (g);
        return image;
    };
    const auto plain = drawTessel (false), shadowed = drawTessel (true);

    int plainDark = 0, shadowDark = 0, shadowWhite = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto p = plain.getPixelAt (x, y), s = shadowed.getPixelAt (x, y);
            plainDark += p.getAlpha() > 40 && p.getBrightness() < 0.3f ? 1 : 0;
            shadowDark += s.getAlpha() > 40 && s.getBrightness() < 0.3f ? 1 : 0;
            shadowWhite += s.getAlpha() > 200 && s.getBrightness() > 0.9f ? 1 : 0;
        }
    EXPECT_EQ (plainDark, 0);
    EXPECT_GT (shadowDark, 20);  // black copies around the glyph
    EXPECT_GT (shadowWhite, 20); // the text itself on top

    // The kit's item takes its shadow colour as it is.
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        tesselkit::TextItem{"I",
                            font,
                            box,
                            juce::Justification::centred,
                            juce::Colours::white,
                            true,
                            juce::Colour (0xffff0000)}
            .draw (g);
    }
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            red += c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60 ? 1 : 0;
        }
    EXPECT_GT (red, 10);

    // The deepest copy sits 1.6 below: the shadow reaches further down than up.
    const auto colPlain = column (plain, 20), colShadow = column (shadowed, 20);
    const auto lastInk = [] (const std::vector<int>& c)
    {
        int last = -1;
        for (int i = 0; i < (int) c.size(); ++i)
            if (c[(size_t) i] > 30)
                last = i;
        return last;
    };
    EXPECT_GE (lastInk (colShadow), lastInk (colPlain) + 1);
}

TEST (TextItem, LongTextIsCutAtTheBoxWithoutAnEllipsis)
{
    const kittest::EmbeddedFonts embedded;
    const auto font = embedded.fonts.get (false, 14.0f, 0.0f);
    const juce::Rectangle<float> box (0, 0, 50, 20);
    juce::Image cut (juce::Image::ARGB, 100, 20, true), ellipsised (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (cut);
        tessel::TextItem{"MMMMMMMMMM",         font, box, juce::Justification::centredLeft,
                         juce::Colours::white, false}
            .draw (g);
    }
    {
        juce::Graphics g (ellipsised);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawText ("MMMMMMMMMM", box, juce::Justification::centredLeft, true);
    }
    bool outside = false, differs = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
        {
            outside = outside || (x >= 50 && cut.getPixelAt (x, y).getAlpha() > 0);
            differs = differs || cut.getPixelAt (x, y) != ellipsised.getPixelAt (x, y);
        }
    EXPECT_FALSE (outside);
    EXPECT_TRUE (differs);
}
} // namespace
