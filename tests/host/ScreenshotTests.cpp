// hlvd-host screenshot: its steps through the hosting code, and the command as a user runs it.
#include "host/HostTestSupport.h"
#include "support/ProgramRun.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <unordered_set>

namespace
{
using hosttest::bundlePath;
using hosttest::panelShare;

// Runs hlvd-host without a DISPLAY, as on a machine that has none.
hlvdtest::ProgramRun runWithoutDisplay (const juce::StringArray& args)
{
    return hlvdtest::runProgram (hosttest::hostToolWithoutDisplay (args));
}

int distinctColours (const juce::Image& image)
{
    std::unordered_set<juce::uint32> colours;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (bitmap.getPixelColour (x, y).getARGB());
    return (int) colours.size();
}

// The process ids in "(pid N)" of the command's output.
juce::Array<int> processIds (const juce::String& output)
{
    juce::Array<int> ids;
    for (auto rest = output.fromFirstOccurrenceOf ("(pid ", false, false); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("(pid ", false, false))
        ids.add (rest.getIntValue());
    return ids;
}
} // namespace

TEST (Screenshot, PerformsItsActionsInOrderBeforeTheCaptureAndStopsAtAFailedOne)
{
    auto plugin = hosttest::loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray done;
    hlvdhost::ScreenshotOptions options;
    options.settleSeconds = 0.2;
    options.actions = {
        {"resize to 1200 x 750",
         [&] (hlvdhost::EditorWindow& window)
         {
             done.add ("resize");
             window.setWindowSize (1200, 750);
             return window.waitForPluginToFit (5000) ? juce::Result::ok()
                                                     : juce::Result::fail ("the plug-in did not follow");
         }},
        {"look at the size",
         [&] (hlvdhost::EditorWindow& window)
         {
             const auto area = window.getScreenArea();
             done.add (area ? juce::String (area->getWidth()) + " x " + juce::String (area->getHeight())
                            : "none");
             return juce::Result::ok();
         }},
    };

    const auto shot = hlvdhost::takeScreenshot (*plugin, options);
    ASSERT_TRUE (shot.ok) << shot.message;
    EXPECT_EQ (done.joinIntoString (", "), "resize, 1200 x 750");
    EXPECT_EQ (shot.image.getWidth(), 1200);
    EXPECT_EQ (shot.image.getHeight(), 750);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr) << "the window stays open";

    options.actions = {
        {"click at 5, 5", [] (hlvdhost::EditorWindow&) { return juce::Result::fail ("no key there"); }}};
    const auto failed = hlvdhost::takeScreenshot (*plugin, options);
    EXPECT_FALSE (failed.ok);
    EXPECT_EQ (failed.message, "click at 5, 5: no key there");
    EXPECT_FALSE (failed.image.isValid());
    EXPECT_EQ (plugin->getActiveEditor(), nullptr) << "the window stays open";
}

TEST (ScreenshotCommand, StartsItsOwnDisplayWritesAPngOfTheWindowAndEndsWhatItStarted)
{
    // In a folder still to be made, under this run's own HOME.
    const auto png = juce::File ("~/pictures/window.png");
    const auto run =
        runWithoutDisplay ({"screenshot", bundlePath, "-o", png.getFullPathName(), "--size", "1200x750",
                            "--audio", "--param", "chance=100", "--note", "0:5", "--settle", "0.5"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Loading, the window, audio and unloading leave nothing that JUCE finds wrong (Debug builds).
    EXPECT_FALSE (run.output.contains ("JUCE Assertion failure")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << run.output;
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 750);
    // The host's own component is plain black: a picture of it alone, or of nothing, has one colour.
    EXPECT_GE (distinctColours (image), 32) << "the picture is blank";

    EXPECT_GT (run.output.fromFirstOccurrenceOf ("played ", false, false).getIntValue(), 0) << run.output;

    const auto started = processIds (run.output);
    ASSERT_EQ (started.size(), 2) << run.output;
    for (const auto pid : started)
    {
        SCOPED_TRACE ("pid " + juce::String (pid));
        errno = 0;
        EXPECT_EQ (kill (pid, 0), -1);
        EXPECT_EQ (errno, ESRCH) << "still running";
    }
}

TEST (ScreenshotCommand, ClicksAndTypesIntoTheWindowToPictureAMenuAndTheNotices)
{
    const juce::File pictures (HLVD_PICTURE_DIR);

    struct Case
    {
        const char* picture;
        const char* scale;
        int width;
        juce::StringArray actions;
        juce::Rectangle<int> panelArea; // in window pixels at that scale
    } cases[] = {
        // The menu key; the full preset menu opens below it.
        {"host-window-preset-menu.png", "1", 960, {"--click-canvas", "304,20"}, {300, 300, 170, 100}},
        // The settings key, then past "Window size" and the disabled MIDI items to the notices.
        {"host-window-notices.png",
         "1",
         960,
         {"--click-canvas", "890,20", "--key", "Down", "--key", "Down", "--key", "Return"},
         {600, 24, 230, 14}},
        // The settings key beyond the first 960 x 600 of a window the host has just made larger.
        {"host-window-settings-menu-1.25.png",
         "1.25",
         1200,
         {"--click-canvas", "890,20"},
         {1100, 150, 95, 20}},
    };
    std::map<juce::String, juce::Image> plainAt;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picture);
        const auto png = pictures.getChildFile (c.picture);
        png.deleteFile();
        juce::StringArray args{"screenshot", bundlePath, "-o",       png.getFullPathName(),
                               "--scale",    c.scale,    "--settle", "0.5"};
        args.addArray (c.actions);
        const auto run = runWithoutDisplay (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_EQ (image.getWidth(), c.width) << run.output;
        EXPECT_GT (panelShare (image, c.panelArea), 0.9f);

        // Without the actions that part of the window is the scene.
        auto& plain = plainAt[c.scale];
        if (!plain.isValid())
        {
            const auto file = pictures.getChildFile ("host-window-plain-" + juce::String (c.scale) + ".png");
            ASSERT_EQ (runWithoutDisplay ({"screenshot", bundlePath, "-o", file.getFullPathName(), "--scale",
                                           c.scale, "--settle", "0.5"})
                           .exitCode,
                       0);
            plain = juce::ImageFileFormat::loadFrom (file);
        }
        EXPECT_LT (panelShare (plain, c.panelArea), 0.1f);
    }
}

TEST (ScreenshotCommand, PicturesTheScreenAroundTheWindowWhereAFooterKeysLearnMenuReachesPastIt)
{
    // The engage key's MIDI-learn menu opens at the pointer and hangs below the window.
    const juce::File pictures (HLVD_PICTURE_DIR);
    const auto learn = pictures.getChildFile ("host-window-engage-learn-menu.png");
    const auto plain = pictures.getChildFile ("host-window-around.png");
    const juce::StringArray common{"screenshot", bundlePath, "--scale",  "1",
                                   "--around",   "150",      "--settle", "0.5"};

    auto args = common;
    args.addArray ({"-o", learn.getFullPathName(), "--right-click-canvas", "912,572"});
    const auto run = runWithoutDisplay (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    args = common;
    args.addArray ({"-o", plain.getFullPathName()});
    ASSERT_EQ (runWithoutDisplay (args).exitCode, 0);

    const auto menu = juce::ImageFileFormat::loadFrom (learn);
    EXPECT_EQ (menu.getWidth(), 960 + 2 * 150) << run.output;
    EXPECT_EQ (menu.getHeight(), 600 + 2 * 150) << run.output;
    // Below the window's bottom edge, at 150 + 600.
    const juce::Rectangle<int> belowTheWindow (1075, 775, 100, 10);
    EXPECT_GT (panelShare (menu, belowTheWindow), 0.9f);
    EXPECT_LT (panelShare (juce::ImageFileFormat::loadFrom (plain), belowTheWindow), 0.1f);
}

TEST (ScreenshotCommand, RefusesBadArgumentsWithTheUsageAndExitStatus2)
{
    const auto run = runWithoutDisplay ({"screenshot", bundlePath, "-o", "x.png", "--scale", "9"});
    EXPECT_EQ (run.exitCode, hlvdhost::usageExitCode);
    EXPECT_TRUE (run.output.contains ("--scale takes a number")) << run.output;
    EXPECT_TRUE (run.output.contains ("usage: hlvd-host")) << run.output;
}

TEST (CommandLine, ReadsAScreenshotRequest)
{
    const auto full = hlvdhost::parseCommandLine (juce::StringArray{
        "screenshot", "fx.vst3", "-o", "w.png", "--scale", "1.25", "--audio", "--note", "0:2", "--bpm", "90",
        "--settle", "3", "--param", "chance=80", "--program", "2", "--mono"});
    ASSERT_TRUE (full.ok) << full.error;
    EXPECT_EQ (full.command, hlvdhost::Command::screenshot);
    EXPECT_EQ (full.outputPath, "w.png");
    EXPECT_EQ (full.screenshot.windowWidth, 1200);
    EXPECT_EQ (full.screenshot.windowHeight, 750);
    EXPECT_TRUE (full.screenshot.playAudio);
    EXPECT_DOUBLE_EQ (full.screenshot.settleSeconds, 3.0);
    EXPECT_DOUBLE_EQ (full.render.bpm, 90.0);
    EXPECT_EQ (full.render.notes.size(), 1u);
    EXPECT_EQ (full.settings.parameters.size(), 1u);
    EXPECT_EQ (full.settings.program, 2);
    EXPECT_EQ (full.channels, 1);

    // Clicks and keys run in the order given.
    const auto acting = hlvdhost::parseCommandLine (
        juce::StringArray{"screenshot", "fx.vst3", "-o", "w.png", "--click-canvas", "890.5,20", "--key",
                          "Down", "--click", "12,700", "--key", "ctrl+shift+z", "--right-click-canvas",
                          "168,304", "--right-click", "3,4", "--around", "40"});
    ASSERT_TRUE (acting.ok) << acting.error;
    juce::StringArray actions;
    for (const auto& a : acting.screenshot.actions)
        actions.add (a.description);
    EXPECT_EQ (actions, juce::StringArray ({"click at canvas 890.5, 20", "key Down", "click at 12, 700",
                                            "key ctrl+shift+z", "right-click at canvas 168, 304",
                                            "right-click at 3, 4"}));
    EXPECT_EQ (acting.screenshot.around, 40);

    struct Case
    {
        juce::StringArray args;
        int width, height;
    };
    const Case sizes[] = {
        {{"screenshot", "fx.vst3", "-o", "w.PNG"}, 0, 0},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "1000x700"}, 1000, 700},
        // Ties to even, as the plug-in rounds its own sizes: 600 x 0.9375 = 562.5.
        {{"screenshot", "fx.vst3", "-o", "w.png", "--scale", "0.9375"}, 900, 562},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--scale", "2"}, 1920, 1200},
    };
    for (const auto& c : sizes)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto parsed = hlvdhost::parseCommandLine (c.args);
        ASSERT_TRUE (parsed.ok) << parsed.error;
        EXPECT_EQ (parsed.screenshot.windowWidth, c.width);
        EXPECT_EQ (parsed.screenshot.windowHeight, c.height);
        EXPECT_FALSE (parsed.screenshot.playAudio);
    }
}

TEST (CommandLine, RefusesBadScreenshotArgumentsWithAReason)
{
    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"screenshot", "fx.vst3"}, "-o OUT.png"},
        {{"screenshot", "fx.vst3", "-o", "w.wav"}, "-o OUT.png"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "1200"}, "--size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "1200x"}, "--size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "0x600"}, "--size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "5000x600"}, "--size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "1200x750x2"}, "--size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--scale", "0.1"}, "--scale"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--scale", "big"}, "--scale"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--size", "1200x750", "--scale", "1"}, "one size"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--settle", "-1"}, "--settle"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--note", "0:2"}, "--note shapes the audio"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--bpm", "90"}, "--bpm shapes the audio"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "-i", "in.wav"}, "not an option of screenshot"},
        {{"render", "fx.vst3", "-o", "w.wav", "--audio"}, "not an option of render"},
        {{"render", "fx.vst3", "-o", "w.wav", "--key", "Down"}, "not an option of render"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--click", "12"}, "--click takes X,Y"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--click", "12,-1"}, "--click takes X,Y"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--click", "1.5,2"}, "whole window pixels"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--right-click", "1.5,2"}, "--right-click takes whole"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--right-click-canvas", "20"},
         "--right-click-canvas takes X,Y"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--around", "-1"}, "--around"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--around", "1001"}, "--around"},
        {{"render", "fx.vst3", "-o", "w.wav", "--around", "10"}, "not an option of render"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--click-canvas", "961,20"}, "--click-canvas takes X,Y"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--key", "NoSuchKey"}, "--key takes an X key name"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--key", "hyper+z"}, "--key takes an X key name"},
        {{"screenshot", "fx.vst3", "-o", "w.png", "--key", "ctrl+"}, "--key takes an X key name"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto parsed = hlvdhost::parseCommandLine (c.args);
        EXPECT_FALSE (parsed.ok);
        EXPECT_TRUE (parsed.error.contains (c.mentions)) << parsed.error;
    }
}
