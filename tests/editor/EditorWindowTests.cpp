#include "editor/EditorTestSupport.h"

#include "kit/Palette.h"
#include "support/HostileSettingsFiles.h"
#include "support/Watchdog.h"
#include "update/LocalHttpServer.h"
#include "update/UpdateJob.h"

#include <sys/stat.h>

#include <limits>
#include <thread>

#include <atomic>
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

using namespace editortest;

namespace
{
/** Font files FreeType has opened by path in this process: the framework's look through the
    installed fonts opens every one of them. */
std::atomic<int> fontFilesOpened{0};
} // namespace

// The framework's code in this executable opens font files here, and this hands each on to FreeType.
extern "C" FT_Error FT_New_Face (FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    ++fontFilesOpened;
    using Open = FT_Error (*) (FT_Library, const char*, FT_Long, FT_Face*);
    static const auto open = reinterpret_cast<Open> (dlsym (RTLD_NEXT, "FT_New_Face"));
    return open (library, path, index, face);
}

namespace
{
struct EditorWindow : public EditorFixture
{
};

TEST_F (EditorWindow, PlacesEveryWidgetOnTheCanvas)
{
    auto editor = open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    EXPECT_EQ (editor->content.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    EXPECT_TRUE (editor->content.isOpaque());
    EXPECT_TRUE (editor->isOpaque());

    struct Case
    {
        juce::Component* widget;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    } cases[] = {
        {editor->chanceKnob.get(),
         {52, 200, 232, 226},
         "CHANCE\nHow often the signal drops out. 0 to 100 %."},
        {editor->lengthKnob.get(), {676, 200, 232, 226}, nullptr},
        {editor->damageKnob.get(), {95, 414, 146, 111}, nullptr},
        {editor->typeKnob.get(), {647, 414, 146, 111}, nullptr},
        {editor->noiseKnob.get(), {791, 414, 146, 111}, nullptr},
        {editor->mixKnob.get(), {176, 545, 64, 53}, "MIX\nThe effect against your dry signal. 0 to 100 %."},
        {editor->seedKnob.get(), {650, 545, 64, 53}, nullptr},
        {&editor->menuKey, {290, 7, 28, 26}, nullptr},
        {&editor->saveKey, {322, 7, 28, 26}, "SAVE\nSave these settings as a preset file."},
        {&editor->presetField, {356, 7, 224, 26}, nullptr},
        {&editor->prevKey, {586, 7, 26, 26}, "PREVIOUS PRESET"},
        {&editor->nextKey, {616, 7, 26, 26}, "NEXT PRESET"},
        {&editor->aKey, {696, 7, 26, 26}, "A\nEdit settings A."},
        {&editor->bKey, {726, 7, 26, 26}, nullptr},
        {&editor->copyKey, {756, 7, 40, 26}, "A>B\nOn A: copy A to B. On B: copy A over these settings."},
        {&editor->undoKey, {808, 7, 28, 26}, "UNDO\nCtrl+Z"},
        {&editor->redoKey, {840, 7, 28, 26}, "REDO\nCtrl+Shift+Z or Ctrl+Y"},
        {&editor->settingsKey, {876, 7, 28, 26}, nullptr},
        {&editor->helpKey, {908, 7, 28, 26}, "HELP\nOpens the manual."},
        {&editor->inMeter, {24, 546, 112, 52}, nullptr},
        {&editor->outMeter, {282, 546, 112, 52}, nullptr},
        {&editor->gridKeys, {424, 557, 132, 30}, nullptr},
        {&editor->triggerKey, {570, 557, 80, 30}, nullptr},
        {&editor->stereoKey,
         {714, 557, 78, 30},
         "STEREO\nLeft and right drop out on their own. Off: both together."},
        {&editor->engageKey, {796, 552, 140, 40}, "ENGAGE\nThe effect on or off (the host's bypass)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget->getName());
        EXPECT_EQ (c.widget->getParentComponent(), &editor->content);
        EXPECT_TRUE (c.widget->isVisible());
        EXPECT_EQ (c.widget->getBounds(), c.bounds);
        if (c.tooltip != nullptr)
        {
            EXPECT_EQ (dynamic_cast<juce::TooltipClient&> (*c.widget).getTooltip(), juce::String (c.tooltip));
        }
    }

    // One tip per grid segment, by the mouse's position.
    EXPECT_EQ (editor->gridKeys.tooltipAt (60.0f),
               "GRID 1/8\nDropouts start on eighth notes of the host's tempo.");

    // The notices overlay covers the window, hidden, above the canvas.
    EXPECT_EQ (editor->notices.getParentComponent(), editor.get());
    EXPECT_FALSE (editor->notices.isVisible());
    EXPECT_EQ (editor->notices.getBounds(), editor->getLocalBounds());
    EXPECT_GT (editor->getIndexOfChildComponent (&editor->notices),
               editor->getIndexOfChildComponent (&editor->content));
    EXPECT_EQ (editor->notices.panelColour, tessel::palette().panel);
    EXPECT_EQ (editor->notices.fieldColour, tessel::palette().key);
}

TEST_F (EditorWindow, KnobsShowTheirParametersAndReturnToTheDefault)
{
    automate ("chance", 0.625f);
    automate ("length", 999.6f);
    automate ("type", 2.0f);
    automate ("seed", 42.0f);
    auto editor = open();
    EXPECT_EQ (editor->attachments.size(), 7u);

    struct Case
    {
        hlvdkit::DropoutKnob* knob;
        const char* id;
        const char* text;
        const char* minLabel;
        const char* maxLabel;
        int sensitivity;
    } cases[] = {{editor->chanceKnob.get(), "chance", "62 %", "0 %", "100 %", 260},
                 {editor->lengthKnob.get(), "length", "1.00 S", "20 MS", "1 S", 260},
                 {editor->damageKnob.get(), "damage", "40 %", "0 %", "100 %", 220},
                 {editor->typeKnob.get(), "type", "CRUSH", "", "", 140},
                 {editor->noiseKnob.get(), "noise", "50 %", "0 %", "100 %", 220},
                 {editor->mixKnob.get(), "mix", "100 %", "", "", 160},
                 {editor->seedKnob.get(), "seed", "42", "", "", 160}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (c.id);
        EXPECT_NEAR (c.knob->getValue(), p.convertFrom0to1 (p.getValue()), 1e-4);
        EXPECT_EQ (c.knob->valueText (c.knob->getValue()), c.text);
        EXPECT_EQ (c.knob->knobTexts.minLabel, c.minLabel);
        EXPECT_EQ (c.knob->knobTexts.maxLabel, c.maxLabel);
        EXPECT_EQ (c.knob->getMouseDragSensitivity(), c.sensitivity);
        // A wheel step the knob groups takes no undo step of the processor's history.
        ASSERT_TRUE (c.knob->joinUndoStep != nullptr);
        int suppressDuringChange = -1;
        c.knob->joinUndoStep ([&] { suppressDuringChange = (int) processor.getHistory().suppress; });
        EXPECT_EQ (suppressDuringChange, 1);
        EXPECT_EQ ((int) processor.getHistory().suppress, 0);
        EXPECT_EQ (editor->knobFor (c.id), c.knob);

        // Double-click (or alt-click) returns to the parameter's default, as a plain value.
        EXPECT_TRUE (c.knob->isDoubleClickReturnEnabled());
        const auto plainDefault = p.convertFrom0to1 (p.getDefaultValue());
        c.knob->setValue (plainDefault > c.knob->getMinimum() ? c.knob->getMinimum() : c.knob->getMaximum(),
                          juce::sendNotificationSync);
        EXPECT_GT (std::abs (p.getValue() - p.getDefaultValue()), 0.01f);
        c.knob->mouseDoubleClick (kittest::mouseEvent (*c.knob, c.knob->knobCentre));
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6);
    }
    EXPECT_EQ (editor->knobFor ("bypass"), nullptr);
    // Half a percent rounds to even, as the host's text does.
    EXPECT_EQ (editor->chanceKnob->valueText (0.125), "12 %");
}

TEST_F (EditorWindow, KnobsKeepShowingTheirParametersWhenANoticeCarriesNoNumber)
{
    // A host's NaN reaches every listener of a parameter that refused it; a knob given one loops
    // on the message thread for ever.
    const hlvdtest::Watchdog watchdog ("the knobs' non-finite notice test", std::chrono::seconds (60));
    automate ("mix", 0.4f);
    automate ("length", 250.0f);
    auto editor = open();
    const auto bad = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (const float value : bad)
    {
        SCOPED_TRACE (value);
        param ("mix").setValueNotifyingHost (value);
        std::thread host ([&] { param ("length").setValueNotifyingHost (value); });
        host.join();
        pumpMessages (50);
        EXPECT_FLOAT_EQ ((float) editor->mixKnob->getValue(), 0.4f);
        EXPECT_FLOAT_EQ ((float) editor->lengthKnob->getValue(),
                         param ("length").convertFrom0to1 (param ("length").getValue()));
        EXPECT_EQ (editor->mixKnob->valueText (editor->mixKnob->getValue()), "40 %");
    }

    // A change the parameter took still reaches the knob from either thread.
    param ("mix").setValueNotifyingHost (0.7f);
    std::thread host ([&] { automate ("length", 500.0f); });
    host.join();
    pumpMessages (50);
    EXPECT_FLOAT_EQ ((float) editor->mixKnob->getValue(), 0.7f);
    EXPECT_NEAR (editor->lengthKnob->getValue(), 500.0, 1e-3);
}

TEST_F (EditorWindow, TheStoredScaleAndTheDisplayChooseTheStartSize)
{
    struct Case
    {
        const char* stored; // null: no settings file
        std::optional<juce::Displays::Display> screen;
        int width, height;
    } cases[] = {
        {nullptr, display (1920, 1200), 960, 600}, {"3", display (1920, 1248), 1920, 1200},
        {"3", display (1440, 900), 960, 600},      {"0.5", display (720, 498), 720, 450},
        {"0.5", display (2560, 1440), 720, 450},   {"1", display (900, 600), 720, 450},
        {"2", display (900, 600), 720, 450},       {"not a number", display (1920, 1200), 720, 450},
        {"1.5", display (1440, 948), 1440, 900},   {"1.5", display (1440, 947), 960, 600},
        {"1.25", std::nullopt, 1200, 750},         {"1.0004", display (1920, 1200), 960, 600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "no file");
        settingsFile().deleteFile();
        if (c.stored != nullptr)
            storeScale (c.stored);
        screen = c.screen;
        {
            auto editor = open();
            EXPECT_EQ (editor->getWidth(), c.width);
            EXPECT_EQ (editor->getHeight(), c.height);
            EXPECT_TRUE (editor->sized);
        }
        // The size applied at start is never written back.
        EXPECT_EQ (storedScale(), c.stored != nullptr ? juce::String (c.stored) : juce::String ("absent"));
    }
}

TEST_F (EditorWindow, ResizingScalesTheCanvasAndStoresTheScale)
{
    auto editor = open();
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 450);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6);

    struct Case
    {
        int width, height;
        float uiScale;
        const char* stored;
        int itemHeight;
    } cases[] = {
        {1200, 750, 1.25f, "1.250", 35}, {1920, 1200, 1.5f, "2.000", 42}, {720, 450, 0.75f, "0.750", 21}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.height);
        const auto scale = (float) c.width / 960.0f;
        EXPECT_EQ (editor->content.getTransform(), juce::AffineTransform::scale (scale));
        EXPECT_EQ (editor->content.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
        // Every widget scales with the canvas: the chance knob in window pixels.
        EXPECT_EQ (editor->getLocalArea (editor->chanceKnob.get(), editor->chanceKnob->getLocalBounds()),
                   (juce::Rectangle<float> (52, 200, 232, 226) * scale).getSmallestIntegerContainer());
        EXPECT_EQ (editor->notices.getBounds(), editor->getLocalBounds());
        EXPECT_FLOAT_EQ (editor->lookAndFeel->uiScale, c.uiScale);
        EXPECT_EQ (editor->menuOptions (editor->settingsKey).getStandardItemHeight(), c.itemHeight);
        EXPECT_EQ (editor->settingsFile->getValue(), c.stored);
    }
    editor.reset();
    EXPECT_EQ (storedScale(), "0.750");

    // The next window opens at the stored scale.
    EXPECT_EQ (open()->getWidth(), 720);
}

TEST_F (EditorWindow, ASettingsFileThatIsNotASmallRegularOneGivesTheDefaultSizeAndIsReplacedAtTheNextResize)
{
    using hlvdtest::HostileSettings;
    const HostileSettings kinds[] = {
        HostileSettings::deepNesting,  HostileSettings::nestedWithinLimits, HostileSettings::fifo,
        HostileSettings::emptyFolder,  HostileSettings::fullFolder,         HostileSettings::hugeFile,
        HostileSettings::justTooLarge, HostileSettings::atTheLimit,         HostileSettings::compressed,
        HostileSettings::binary,       HostileSettings::binaryGarbage};
    for (const auto kind : kinds)
    {
        SCOPED_TRACE (hlvdtest::describe (kind));
        settingsFile().deleteRecursively();
        {
            auto feeder = hlvdtest::makeHostileSettings (kind, settingsFile());
            auto editor = open();
            // Only the plain file within the size limit is read: it holds 1.5.
            const auto read = kind == HostileSettings::atTheLimit;
            EXPECT_EQ (editor->getWidth(), read ? 1440 : 960);
            EXPECT_EQ (editor->getHeight(), read ? 900 : 600);
            if (feeder != nullptr)
            {
                ASSERT_TRUE (feeder->ok());
                EXPECT_FALSE (feeder->wasOpened()) << "the FIFO was opened for reading";
            }
            editor->setSize (1200, 750);
        }

        // Closing writes the scale, over whatever was there; a folder with something in it stays.
        if (kind == HostileSettings::fullFolder)
        {
            EXPECT_TRUE (settingsFile().isDirectory());
            EXPECT_EQ (settingsFile().getChildFile ("keep.txt").loadFileAsString(), "kept");
            continue;
        }
        struct stat info;
        ASSERT_EQ (::lstat (settingsFile().getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        EXPECT_EQ (storedScale(), "1.250");
        EXPECT_EQ (open()->getWidth(), 1200);
    }
    settingsFile().deleteRecursively();
}

TEST_F (EditorWindow, AScaleChangeIsWrittenAfterAPauseAndOnClosing)
{
    auto editor = open();
    editor->setSize (1200, 750);
    EXPECT_EQ (storedScale(), "absent");
    editor->setSize (1440, 900);
    EXPECT_EQ (storedScale(), "absent");
    EXPECT_TRUE (pumpUntil ([] { return storedScale() == "1.500"; })) << "the pause never ended in a write";

    editor->setSize (720, 450);
    editor.reset();
    EXPECT_EQ (storedScale(), "0.750");
    // Exactly as the framework's properties writer puts it, so that earlier versions read it too.
    const auto theFrameworks = settingsFile().getSiblingFile ("written by the framework");
    {
        juce::PropertiesFile properties (theFrameworks, {});
        properties.setValue ("windowScale", "0.750");
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), theFrameworks.loadFileAsString());
    theFrameworks.deleteFile();
}

TEST_F (EditorWindow, OpensWithEveryImageMissing)
{
    resources = resourcesWithout (imageFiles);
    auto editor = open();
    for (auto* image : {&editor->scene1x, &editor->scene2x, &editor->wordmark, &editor->logo1x,
                        &editor->logo2x, &editor->light1x, &editor->light2x})
        EXPECT_FALSE (image->isValid());

    editor->glow = 0.5f; // the signal area is then a composite of the fallback
    const auto picture = kittest::paint (*editor);
    kittest::writePicture (picture, "editor-without-images");

    const auto& cache = editor->cached;
    EXPECT_FALSE (cache.scene.isValid());
    EXPECT_FALSE (cache.logo.isValid());
    EXPECT_FALSE (cache.lightImage.isValid());
    EXPECT_TRUE (cache.composites[5].isValid());

    // The scene is the fallback gradient, in the signal and logo composites as well.
    juce::ColourGradient fallback (juce::Colour (0xff1e2731), 480.0f, 232.0f, juce::Colour (0xff07090c), 0.0f,
                                   544.0f, true);
    const auto gradientAt = [&] (float x, float y)
    {
        const auto radius = juce::Point<float> (480, 232).getDistanceFrom ({0, 544});
        return fallback.getColourAtPosition (juce::Point<float> (480, 232).getDistanceFrom ({x, y}) / radius);
    };
    for (const auto& p :
         {juce::Point<int> (480, 180), juce::Point<int> (20, 300), juce::Point<int> (412, 209),
          juce::Point<int> (282, 42), juce::Point<int> (900, 530)})
    {
        SCOPED_TRACE (p.toString());
        EXPECT_TRUE (
            kittest::pixelIs (picture, p.x, p.y, gradientAt ((float) p.x + 0.5f, (float) p.y + 0.5f)));
    }
    EXPECT_TRUE (kittest::pixelIs (picture, 5, 5, juce::Colours::black));
    EXPECT_TRUE (kittest::pixelIs (picture, 5, 595, juce::Colours::black));
    for (auto* knob : {editor->chanceKnob.get(), editor->damageKnob.get()})
        EXPECT_FALSE (knob->painter.backdrop.isValid());
}

TEST_F (EditorWindow, WithoutReadableFontsAllTextUsesTheDefaultFont)
{
    const auto embedded = TesselEditor::defaultEnvironment().resource;
    static const char notAFont[] = "these bytes are no TrueType font";
    using Resources = std::function<const char*(const juce::String&, int&)>;
    // The font files' bytes as `broken` makes them of the embedded ones.
    const auto fontsAs = [embedded] (std::function<const char*(const char*, int&)> broken) -> Resources
    {
        return [embedded, broken] (const juce::String& name, int& size)
        {
            const auto* data = embedded (name, size);
            return name.startsWith ("DMSans-") ? broken (data, size) : data;
        };
    };
    const std::pair<const char*, Resources> cases[] = {
        {"missing", resourcesWithout ({"DMSans-Regular.ttf", "DMSans-Bold.ttf"})},
        {"no-font", fontsAs (
                        [] (const char*, int& size)
                        {
                            size = (int) sizeof (notAFont);
                            return notAFont;
                        })},
        {"cut-short", fontsAs (
                          [] (const char* data, int& size)
                          {
                              size = 64;
                              return data;
                          })},
    };
    for (const auto& [what, fontResources] : cases)
    {
        SCOPED_TRACE (what);
        resources = fontResources;
        auto editor = open();
        EXPECT_EQ (editor->fonts.regular, nullptr);
        EXPECT_EQ (editor->fonts.bold, nullptr);
        EXPECT_EQ (editor->kitFonts.bold, nullptr);
        EXPECT_EQ (editor->lookAndFeel->fonts.regular, nullptr);

        const auto texts = editor->content.layout().texts;
        ASSERT_EQ (texts.size(), 3u);
        for (const auto& t : texts)
            EXPECT_EQ (t.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_TRUE (texts[0].font.isBold());
        EXPECT_FALSE (texts[1].font.isBold());
        EXPECT_EQ (editor->chanceKnob->layout().texts.front().font.getTypefaceName(),
                   juce::Font::getDefaultSansSerifFontName());

        const auto picture = kittest::paint (*editor);
        kittest::writePicture (picture, juce::String ("editor-fonts-") + what);
        // "HALVANE" is drawn in the header all the same.
        EXPECT_GT (kittest::countPixels (picture, {24, 21, 36, 14},
                                         [] (juce::Colour c) { return c.getBrightness() > 0.5f; }),
                   20);
    }
}

TEST_F (EditorWindow, OpeningAndDrawingTheWindowReadsNoInstalledFontFile)
{
    if (fontFilesOpened > 0)
        GTEST_SKIP() << "this process had read installed fonts before the test";

    auto editor = open();
    editor->addToDesktop (0);
    ASSERT_TRUE (editor->isShowing());
    pumpMessages (100); // the window's own paint, the timer's first ticks
    kittest::paint (*editor, 2.0f);
    editor->tooltipWindow.displayTip (editor->localPointToGlobal (juce::Point<int> (160, 300)),
                                      editor->chanceKnob->getTooltip());
    pumpMessages (20);
    editor->tooltipWindow.hideTip();
    EXPECT_EQ (fontFilesOpened.load(), 0);
    editor->removeFromDesktop();

    // This machine has fonts installed, so a look through them would have been counted.
    EXPECT_GT (juce::Font::findAllTypefaceNames().size(), 0);
    EXPECT_GT (fontFilesOpened.load(), 0);
}

TEST_F (EditorWindow, ATooltipsRoundedCornersShowTheWindowBeneath)
{
    auto editor = open();
    const auto& tip = editor->tooltipWindow;
    editor->tooltipWindow.displayTip (editor->localPointToGlobal (juce::Point<int> (160, 300)),
                                      "CHANCE\nHow often the signal drops out.");
    ASSERT_TRUE (tip.isVisible());
    const auto area = tip.getBounds();
    ASSERT_FALSE (area.isEmpty());

    const auto shown = editor->createComponentSnapshot (area);
    editor->tooltipWindow.hideTip();
    const auto beneath = editor->createComponentSnapshot (area);
    for (const auto corner : {juce::Point<int> (0, 0), juce::Point<int> (area.getWidth() - 1, 0),
                              juce::Point<int> (0, area.getHeight() - 1),
                              juce::Point<int> (area.getWidth() - 1, area.getHeight() - 1)})
    {
        SCOPED_TRACE (corner.toString());
        EXPECT_EQ (shown.getPixelAt (corner.x, corner.y), beneath.getPixelAt (corner.x, corner.y));
    }
    // Inside, the tooltip's own panel.
    EXPECT_NE (shown.getPixelAt (area.getWidth() / 2, 2), beneath.getPixelAt (area.getWidth() / 2, 2));
}

// Behind a firewall that drops packets the update check's connect is never answered; the user
// closes the window meanwhile. The host gets its window back at once, and the worker left behind
// ends on its own within its connection's time-out.
TEST_F (EditorWindow, ClosingDuringAnUpdateCheckThatIsNeverAnsweredReturnsAtOnce)
{
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "needs a display (Xvfb)";
    const updatetest::UnansweredPort unanswered;
    ASSERT_NE (unanswered.port(), 0) << "the system answered every connect";
    using brevmoor::update::UpdateChecker;
    UpdateChecker::Service firewalled;
    firewalled.listAddress = unanswered.url ("/updates/manifest.json");
    firewalled.allowHttpLocal = true;
    firewalled.platformKey = "linux-x64";
    firewalled.timeoutMs = 2000;

    auto editor = open();
    editor->addToDesktop (0);
    editor->updateChecker.useService (firewalled);
    editor->updateChecker.checkNow();
    pumpMessages (800); // the connect is under way
    ASSERT_EQ (editor->updateChecker.getCard(), UpdateChecker::Card::checking);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 500.0);

    const auto end = juce::Time::getMillisecondCounter() + 2000 + 3000;
    while (UpdateChecker::Job::running() > 0 && juce::Time::getMillisecondCounter() < end)
        pumpMessages (20);
    EXPECT_EQ (UpdateChecker::Job::running(), 0) << "the worker outlived its time-out";
}

TEST_F (EditorWindow, ClosingEndsALearnAndLeavesTheProcessorAlone)
{
    auto& learn = processor.getMidiLearn();
    learnController (processor, 7, "mix");
    automate ("seed", 77.0f);
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    for (const auto learning : {false, true})
    {
        SCOPED_TRACE (learning);
        auto editor = open();
        EXPECT_TRUE (learn.onStateChanged != nullptr);
        if (learning)
            learn.startLearn();
        editor.reset();
        EXPECT_EQ (learn.getState(), MidiLearnManager::State::idle);
        EXPECT_TRUE (learn.onStateChanged == nullptr);

        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}
} // namespace
