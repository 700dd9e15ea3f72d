#include "editor/EditorTestSupport.h"
#include "editor/ImageStore.h"

using namespace editortest;

namespace
{
/** Paints a whole window at physical pixel scale `s`, clipped to `clip` (canvas units) when given. */
juce::Image paintWindow (TesselEditor& editor, float s,
                         std::optional<juce::Rectangle<int>> clip = std::nullopt)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (960.0f * s), juce::roundToInt (600.0f * s), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s));
    if (clip)
        g.reduceClipRegion (*clip);
    editor.paintEntireComponent (g, true);
    return image;
}

struct Scene : public EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = open();
    }

    juce::Image paintAt (float s, std::optional<juce::Rectangle<int>> clip = std::nullopt)
    {
        return paintWindow (*editor, s, clip);
    }

    /** Which of the 32 composites exist. */
    std::vector<int> builtSlots() const
    {
        std::vector<int> slots;
        for (int i = 0; i < 32; ++i)
            if (editor->cached.composites[(size_t) i].isValid())
                slots.push_back (i);
        return slots;
    }

    static bool same (const juce::Image& a, const juce::Image& b)
    {
        return a.isValid() && a.getPixelData() == b.getPixelData();
    }

    std::unique_ptr<TesselEditor> editor;
};

/** Whether two images hold the same pixels, byte for byte. */
bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly),
        db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

float meanBrightness (const juce::Image& image)
{
    double sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float) (sum / (image.getWidth() * image.getHeight()));
}

TEST_F (Scene, TheCacheIsBuiltOnTheFirstPaintFromThePicturesThatFitTheScale)
{
    EXPECT_EQ (editor->cached.scale, 0.0f);
    EXPECT_FALSE (editor->cached.scene.isValid());
    EXPECT_FALSE (editor->cached.halo.isValid());

    struct Case
    {
        float s;
        const juce::Image* taken; // the resource used unchanged, or null: resampled
        int sceneW, sceneH;
    } cases[] = {{1.0f, &editor->scene1x, 960, 504},
                 {1.0005f, &editor->scene1x, 960, 504},
                 {1.002f, nullptr, 962, 505},
                 {1.25f, nullptr, 1200, 630},
                 {2.0f, &editor->scene2x, 1920, 1008}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        editor->cached.scale = 0.0f; // each case from an empty cache
        paintAt (c.s);
        const auto& cache = editor->cached;
        EXPECT_EQ (cache.scale, c.s);
        EXPECT_EQ (cache.scene.getWidth(), c.sceneW);
        EXPECT_EQ (cache.scene.getHeight(), c.sceneH);
        EXPECT_EQ (cache.logo.getBounds(), (juce::Rectangle<float> (0, 0, 360, 72) * c.s).toNearestInt());
        EXPECT_EQ (cache.lightImage.getBounds(),
                   (juce::Rectangle<float> (0, 0, 400, 104) * c.s).toNearestInt());
        if (c.taken == &editor->scene1x)
        {
            EXPECT_TRUE (same (cache.scene, editor->scene1x));
            EXPECT_TRUE (same (cache.logo, editor->logo1x));
            EXPECT_TRUE (same (cache.lightImage, editor->light1x));
        }
        else if (c.taken == &editor->scene2x)
        {
            EXPECT_TRUE (same (cache.scene, editor->scene2x));
            EXPECT_TRUE (same (cache.logo, editor->logo2x));
        }
        else
        {
            EXPECT_FALSE (same (cache.scene, editor->scene1x) || same (cache.scene, editor->scene2x));
        }
        const auto h = juce::roundToInt (140.0f * c.s);
        EXPECT_EQ (cache.halo.getBounds(), juce::Rectangle<int> (0, 0, h, h));
        EXPECT_EQ (cache.descriptor.getBounds(),
                   (juce::Rectangle<float> (0, 0, 360, 20) * c.s).toNearestInt());
        EXPECT_EQ (cache.noiseFrames[3].getBounds().getWidth(),
                   (int) std::ceil (631.0f * c.s) - (int) std::floor (409.0f * c.s));
    }
}

using Picture = juce::Image TesselEditor::*;
const Picture allPictures[] = {&TesselEditor::scene1x, &TesselEditor::scene2x, &TesselEditor::logo1x,
                               &TesselEditor::logo2x,  &TesselEditor::light1x, &TesselEditor::light2x,
                               &TesselEditor::wordmark};

/** The names of the pictures a window holds, in the order of allPictures. */
juce::String heldPictures (const TesselEditor& editor)
{
    const char* names[] = {"scene1x", "scene2x", "logo1x", "logo2x", "light1x", "light2x", "wordmark"};
    juce::StringArray held;
    for (size_t i = 0; i < std::size (allPictures); ++i)
        if ((editor.*allPictures[i]).isValid())
            held.add (names[i]);
    return held.joinIntoString (" ");
}

TEST_F (Scene, AWindowDecodesOnlyThePicturesOfTheScaleItIsDrawnAt)
{
    struct Case
    {
        float s;
        juce::StringArray missing;
        const char* held;
    } cases[] = {
        {1.0f, {}, "scene1x logo1x light1x wordmark"},
        {1.0005f, {}, "scene1x logo1x light1x wordmark"},
        {2.0f, {}, "scene2x logo2x light2x wordmark"},
        {1.25f, {}, "scene2x logo2x light2x wordmark"},
        // A missing picture's twin stands in for it.
        {1.0f, {"scene@1x.jpg"}, "scene2x logo1x light1x wordmark"},
        {2.0f, {"halv-logo@2x.png"}, "scene2x logo1x light2x wordmark"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.s) + " without " + c.missing.joinIntoString (", "));
        resources = resourcesWithout (c.missing);
        const auto window = open();
        EXPECT_EQ (heldPictures (*window), "") << "before the first paint";
        paintWindow (*window, c.s);
        EXPECT_EQ (heldPictures (*window), c.held);
    }

    // Moved to a scale that draws the other pictures, the window takes them too.
    paintAt (1.0f);
    paintAt (2.0f);
    EXPECT_EQ (heldPictures (*editor), "scene1x scene2x logo1x logo2x light1x light2x wordmark");
}

TEST_F (Scene, LaterWindowsOfEveryInstanceDecodeNothingAndShowTheSamePixels)
{
    tessel::ImageStore::deleteInstance(); // this test's own count, from nothing decoded
    const auto decodes = [] { return tessel::ImageStore::getInstance()->decodes(); };
    paintAt (1.0f);
    EXPECT_EQ (decodes(), 4);

    // The host closes the window and opens it again, and opens one of another instance.
    editor = open();
    paintAt (1.0f);
    HLVDProcessor another;
    auto elsewhere = open (&another);
    paintWindow (*elsewhere, 1.0f);
    EXPECT_EQ (decodes(), 4);
    for (const auto picture : allPictures)
        EXPECT_EQ ((elsewhere.get()->*picture).getPixelData(), (editor.get()->*picture).getPixelData());

    // The 2x pictures once, when a window first needs them.
    paintWindow (*elsewhere, 2.0f);
    EXPECT_EQ (decodes(), 7);
    paintAt (2.0f);
    EXPECT_EQ (decodes(), 7);
    EXPECT_EQ (elsewhere->scene2x.getPixelData(), editor->scene2x.getPixelData());
}

TEST_F (Scene, TheCacheIsRebuiltOnlyWhenTheScaleMovesByAThousandth)
{
    struct Case
    {
        float first, second;
        bool rebuilt;
    } cases[] = {{1.5f, 1.5009f, false}, {1.5f, 1.502f, true}, {1.0f, 1.0009f, false}, {1.0f, 0.9985f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + juce::String (c.second));
        editor->cached.scale = 0.0f;
        editor->glow = 0.5f;
        paintAt (c.first);
        const auto halo = editor->cached.halo;
        EXPECT_TRUE (editor->cached.composites[5].isValid());

        editor->glow = 0.0f; // the second paint needs no glow picture, so the slots show the reset
        paintAt (c.second);
        EXPECT_EQ (!same (editor->cached.halo, halo), c.rebuilt);
        EXPECT_EQ (!editor->cached.composites[5].isValid(), c.rebuilt);
        EXPECT_EQ (editor->cached.scale, c.rebuilt ? c.second : c.first);
    }
}

TEST_F (Scene, CompositesLandOnWholeDevicePixels)
{
    editor->glow = 0.5f;
    editor->light = 0.0f;
    for (const auto s : {1.0f, 1.3f, 2.0f})
    {
        SCOPED_TRACE (s);
        const auto picture = paintAt (s);
        kittest::writePicture (picture, "editor-at-" + juce::String (s));
        const struct
        {
            int slot;
            juce::Rectangle<float> area;
        } blits[] = {{5, TesselEditor::signalArea}, {23, TesselEditor::logoArea}};
        for (const auto& b : blits)
        {
            SCOPED_TRACE (b.slot);
            const auto& image = editor->cached.composites[(size_t) b.slot];
            ASSERT_TRUE (image.isValid());
            const auto bounds = (b.area * s).getSmallestIntegerContainer();
            EXPECT_EQ (image.getBounds(), bounds.withZeroOrigin());
            EXPECT_FALSE (image.hasAlphaChannel());
            auto mismatches = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    mismatches +=
                        picture.getPixelAt (bounds.getX() + x, bounds.getY() + y) != image.getPixelAt (x, y);
            EXPECT_EQ (mismatches, 0);
        }
    }
}

TEST_F (Scene, TheSignalAreaShowsTheCompositeOfItsGlowOrNoise)
{
    const juce::Rectangle<int> full (0, 0, 960, 600), exact (409, 206, 222, 142), wider (409, 206, 223, 142);
    struct Case
    {
        float glow;
        int variant, phase;
        juce::Rectangle<int> clip;
        int slot; // -1: the scene alone shows, no composite
    } cases[] = {
        {0.04f, 0, 0, full, -1}, {0.04f, 0, 0, exact, 0}, {0.04f, 0, 0, wider, -1},
        {0.06f, 0, 0, full, 1},  {0.95f, 0, 0, full, 10}, {1.0f, 0, 0, exact, 10},
        {0.5f, 2, 3, full, 21},  {0.0f, 1, 0, exact, 11}, {0.0f, 3, 1, full, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.glow) + " " + juce::String (c.variant) + "/" + juce::String (c.phase) +
                      " " + c.clip.toString());
        editor->cached.scale = 0.0f; // a fresh cache
        editor->glow = c.glow;
        editor->variant = c.variant;
        editor->noisePhase = c.phase;
        const auto picture = paintAt (1.0f, c.clip);
        if (c.variant == 2)
            kittest::writePicture (picture, "editor-noise");
        auto slots = builtSlots();
        std::erase_if (slots, [] (int s) { return s >= 23; }); // the logo area's own
        EXPECT_EQ (slots, c.slot < 0 ? std::vector<int>() : std::vector<int> ({c.slot}));
    }
}

TEST_F (Scene, TheLogoLightNeverGoesDark)
{
    struct Case
    {
        float light;
        int slot;
    } cases[] = {{0.0f, 23}, {0.5f, 27}, {1.0f, 31}, {0.06f, 23}, {0.07f, 24}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.light);
        editor->cached.scale = 0.0f;
        editor->light = c.light;
        paintAt (1.0f, juce::Rectangle<int> (280, 40, 400, 108));
        EXPECT_EQ (builtSlots(), std::vector<int> ({c.slot}));
    }

    // Light level 0 still shows the light (at 0.85 x 0.7), full light more of it.
    const auto bare = editor->composite (TesselEditor::logoArea, [] (juce::Graphics&) {});
    const auto dim = meanBrightness (editor->logoComposite (0));
    EXPECT_GT (dim, meanBrightness (bare) + 0.005f);
    EXPECT_GT (meanBrightness (editor->logoComposite (8)), dim + 0.002f);
}

TEST_F (Scene, NoiseFramesAreTheSameOnEveryRunInScanBands)
{
    auto other = open();
    editor->cacheFor (1.25f);
    other->cacheFor (1.25f);
    const auto& frame = editor->cached.noiseFrames[0];
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 789 - 511, 435 - 257));
    for (size_t f = 0; f < 4; ++f)
        EXPECT_TRUE (identical (editor->cached.noiseFrames[f], other->cached.noiseFrames[f])) << f;
    EXPECT_FALSE (identical (editor->cached.noiseFrames[0], editor->cached.noiseFrames[1]));

    // Nothing at the ellipse's corners; bands of round(2 x 1.25) = 2 rows, bright ones first.
    EXPECT_EQ (frame.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (frame.getPixelAt (frame.getWidth() - 1, frame.getHeight() - 1).getAlpha(), 0);
    const auto rowAlpha = [&frame] (int y)
    {
        auto sum = 0;
        for (int x = 0; x < frame.getWidth(); ++x)
            sum += frame.getPixelAt (x, y).getAlpha();
        return sum;
    };
    auto bright = 0, dim = 0;
    for (int y = 80; y < 100; ++y) // around the centre row, 71 x 1.25
        ((y / 2) % 2 == 0 ? bright : dim) += rowAlpha (y);
    EXPECT_GT (bright, 1.6 * dim);
}

TEST_F (Scene, KnobsGetThePieceOfSceneBehindThem)
{
    for (const auto s : {1.0f, 2.0f})
    {
        SCOPED_TRACE (s);
        editor->cacheFor (s);
        const struct
        {
            hlvdkit::DropoutKnob* knob;
            juce::Rectangle<float> square; // scene coordinates, canvas units
        } cases[] = {{editor->chanceKnob.get(), {92, 188, 152, 152}},
                     {editor->lengthKnob.get(), {716, 188, 152, 152}},
                     {editor->typeKnob.get(), {687, 397, 66, 66}}};
        for (const auto& c : cases)
        {
            const auto& backdrop = c.knob->painter.backdrop;
            const auto at = (c.square * s).getSmallestIntegerContainer();
            ASSERT_EQ (backdrop.getBounds(), at.withZeroOrigin());
            EXPECT_EQ (backdrop.getPixelAt (3, 5),
                       editor->cached.scene.getPixelAt (at.getX() + 3, at.getY() + 5));
            EXPECT_EQ (c.knob->painter.cacheScale, 0.0f);
        }
        EXPECT_FALSE (editor->mixKnob->painter.backdrop.isValid());
        EXPECT_FALSE (editor->seedKnob->painter.backdrop.isValid());
    }
}

TEST_F (Scene, HeaderTextsShareOneBaselineAndShrinkToFit)
{
    const auto baseline = [] (const tessel::TextItem& t)
    { return t.box.getY() + t.box.getHeight() / 2.0f - t.font.getHeight() / 2.0f + t.font.getAscent(); };

    auto texts = editor->content.layout().texts;
    ASSERT_EQ (texts.size(), 3u);
    EXPECT_EQ (texts[0].text, "HALVANE");
    EXPECT_EQ (texts[1].text, "DROPOUT EFFECT");
    EXPECT_FLOAT_EQ (texts[1].font.getHeight(), 10.0f);
    EXPECT_NEAR (baseline (texts[0]), baseline (texts[1]), 1e-4f);
    EXPECT_EQ (texts[2].box, juce::Rectangle<float> (300, 128, 360, 16));
    EXPECT_TRUE (texts[2].shadow);
    const auto x2 = texts[1].box.getX();

    // Less room before the menu key: a smaller height that fits, or no descriptor at all.
    const auto widthAt = [&] (float height)
    { return editor->fonts.get (false, height, 0.1f).getStringWidthFloat ("DROPOUT EFFECT"); };
    struct Case
    {
        float limit;
        float height; // 0: left out
    } cases[] = {
        {widthAt (10.0f) - 1.0f, 9.5f}, {widthAt (8.0f) + 0.6f, 8.0f}, {widthAt (7.5f) - 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.limit);
        editor->menuKey.setTopLeftPosition (juce::roundToInt (x2 + c.limit + 12.0f), 7);
        const auto limit = (float) editor->menuKey.getX() - 12.0f - x2;
        texts = editor->content.layout().texts;
        if (c.height == 0.0f)
        {
            ASSERT_EQ (texts.size(), 2u);
            EXPECT_EQ (texts[1].box.getY(), 128.0f);
            continue;
        }
        ASSERT_EQ (texts.size(), 3u);
        EXPECT_FLOAT_EQ (texts[1].font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (texts[1].box.getWidth(), limit);
        EXPECT_NEAR (baseline (texts[0]), baseline (texts[1]), 1e-4f);
    }
}
} // namespace
