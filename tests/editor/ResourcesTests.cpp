/*
 * Checks the pictures and typefaces compiled into the binary. Each is looked up by its resource
 * identifier, compared with its original file name and then decoded, so a renamed, swapped or
 * badly exported asset shows up here.
 */
#include "editor/KitTestSupport.h"

namespace
{
TEST (Resources, ImagesHaveTheirSizesAndKinds)
{
    // The 2x pictures double both sides of their 1x partners, such as 960 by 504 and 1920 by 1008.
    // The wordmark comes in a single size.
    struct Case
    {
        const char* resource;
        const char* fileName;
        int w, h;
        bool alpha;
    } cases[] = {{"scene1x_jpg", "scene@1x.jpg", 960, 504, false},
                 {"scene2x_jpg", "scene@2x.jpg", 1920, 1008, false},
                 {"halvlogo1x_png", "halv-logo@1x.png", 360, 72, true},
                 {"halvlogo2x_png", "halv-logo@2x.png", 720, 144, true},
                 {"halvlight1x_png", "halv-light@1x.png", 400, 104, true},
                 {"halvlight2x_png", "halv-light@2x.png", 800, 208, true},
                 {"brevmoorwordmarkwhite_png", "brevmoor-wordmark-white.png", 987, 101, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        EXPECT_STREQ (HLVDBinaryData::getNamedResourceOriginalFilename (c.resource), c.fileName);
        const auto image = kittest::embeddedImage (c.resource);
        // Ends the whole test, so later rows go unchecked after a picture that does not decode.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
        if (c.alpha)
        {
            // Transparent at the corners, so that no edge of the picture shows on the canvas.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            // The last pixel is one less than the size: 359, 71 for a picture of 360 by 72.
            EXPECT_EQ (image.getPixelAt (c.w - 1, c.h - 1).getAlpha(), 0);
        }
    }
}

TEST (Resources, BothTypefacesLoad)
{
    const kittest::EmbeddedFonts embedded;
    ASSERT_NE (embedded.fonts.regular, nullptr);
    ASSERT_NE (embedded.fonts.bold, nullptr);
    EXPECT_EQ (embedded.fonts.regular->getName(), "DM Sans");
    // Differing styles catch the same weight embedded under both identifiers.
    EXPECT_NE (embedded.fonts.regular->getStyle(), embedded.fonts.bold->getStyle());
    EXPECT_STREQ (HLVDBinaryData::getNamedResourceOriginalFilename ("DMSansRegular_ttf"),
                  "DMSans-Regular.ttf");
    EXPECT_STREQ (HLVDBinaryData::getNamedResourceOriginalFilename ("DMSansBold_ttf"), "DMSans-Bold.ttf");
}
} // namespace
