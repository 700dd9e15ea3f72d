// The built VST3's window opened through the harness's own hosting code, as a host opens it, on
// the X display the tests run on (its window manager included). Every run has a fresh HOME.
#include "host/HostTestSupport.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using hosttest::blockSize;
constexpr double rate = hosttest::sampleRate;
constexpr int settleTimeoutMs = 5000;

std::unique_ptr<juce::AudioPluginInstance> loadWithSettings()
{
    auto plugin = hosttest::loadBuiltPlugin();

    if (plugin != nullptr)
    {
        hlvdhost::PluginSettings settings;
        settings.parameters = {
            {"chance", "90", std::nullopt}, {"type", "Warble", std::nullopt}, {"seed", "77", std::nullopt}};
        EXPECT_TRUE (hlvdhost::applySettings (*plugin, settings).ok);
    }
    return plugin;
}

hlvdhost::RenderOptions liveOptions()
{
    hlvdhost::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = blockSize;
    options.notes = {{0.2, 30.0, 60}};
    return options;
}

juce::String sizeText (const std::optional<juce::Rectangle<int>>& area)
{
    return area ? juce::String (area->getWidth()) + " x " + juce::String (area->getHeight()) : "none";
}

// The window and the plug-in's own window inside it have one size, `width` x `height`.
void expectSizes (const hlvdhost::EditorWindow& window, int width, int height)
{
    const auto view = window.getPluginViewBounds();
    const auto area = window.getScreenArea();
    ASSERT_TRUE (view.has_value());
    ASSERT_TRUE (area.has_value());
    EXPECT_EQ (sizeText (view), juce::String (width) + " x " + juce::String (height))
        << "the plug-in's window";
    EXPECT_EQ (sizeText (area), sizeText (view)) << "the host's window";
    EXPECT_EQ (window.getEditor().getWidth(), view->getWidth());
    EXPECT_EQ (window.getEditor().getHeight(), view->getHeight());
}
} // namespace

TEST (HostedEditor, OpensAtItsSizeFollowsTheHostsResizeAndClosesWhileTheAudioGoesOn)
{
    auto plugin = loadWithSettings();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    hlvdhost::LiveAudio audio (*plugin, hlvdhost::makeDemoSignal (rate, 2, 120.0, 4.0), liveOptions());
    juce::String error;
    ASSERT_TRUE (audio.start (error)) << error;

    int lastWidth = 0;
    {
        auto window = hlvdhost::EditorWindow::open (*plugin, error);
        ASSERT_NE (window, nullptr) << error;
        EXPECT_EQ (plugin->getActiveEditor(), &window->getEditor());

        // No stored scale and a display of at least 960 x 648: the canvas at scale 1.
        EXPECT_TRUE (window->waitForPluginToFit (settleTimeoutMs));
        expectSizes (*window, 960, 600);

        // The host's resizer: the plug-in's window follows.
        window->setWindowSize (1200, 750);
        EXPECT_TRUE (window->waitForPluginToFit (settleTimeoutMs));
        expectSizes (*window, 1200, 750);

        // A size off the ratio: the plug-in keeps 1.6 within its limits, the host's window follows.
        window->setWindowSize (1300, 700);
        EXPECT_TRUE (window->waitForPluginToFit (settleTimeoutMs));
        const auto view = window->getPluginViewBounds();
        ASSERT_TRUE (view.has_value());
        SCOPED_TRACE ("asked for 1300 x 700, got " + sizeText (view));
        EXPECT_LE (std::abs (view->getWidth() - 1.6 * view->getHeight()), 1.0);
        EXPECT_TRUE (view->getWidth() >= 720 && view->getWidth() <= 1920);
        EXPECT_TRUE (view->getHeight() >= 450 && view->getHeight() <= 1200);
        EXPECT_EQ (sizeText (window->getScreenArea()), sizeText (view));
        lastWidth = view->getWidth();
    }

    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // The audio thread went on through opening, resizing and closing, and still does.
    const auto played = audio.getBlocksPlayed();
    EXPECT_GT (played, 0);
    EXPECT_TRUE (hlvdhost::EditorWindow::dispatchUntil ([&] { return audio.getBlocksPlayed() > played + 4; },
                                                        settleTimeoutMs));
    audio.stop();
    EXPECT_GT (audio.getOutputPeak(), 0.0f);
    EXPECT_TRUE (std::isfinite (audio.getOutputPeak()));

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_EQ (before, after) << "opening, resizing and closing the window changed the plug-in's state";

    // The last scale is remembered, in the settings file under the fresh HOME.
    const auto settingsFile = juce::File ("~/.config/Brevmoor/HalvaneDropout.settings");
    ASSERT_TRUE (settingsFile.existsAsFile()) << settingsFile.getFullPathName();
    juce::PropertiesFile settings (settingsFile, {});
    EXPECT_EQ (settings.getValue ("windowScale"), juce::String (lastWidth / 960.0, 3));
}

TEST (HostedEditor, ArrowKeysMoveOnlyAKnobTheUserClicked)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at; // canvas units
        bool chanceMoves;
    };
    const Case cases[] = {
        {"the bare scene", {480.0f, 450.0f}, false},
        {"the disabled undo key", {822.0f, 20.0f}, false},
        {"the next preset key", {629.0f, 20.0f}, false},
        {"the Chance knob", {168.0f, 304.0f}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = hosttest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        std::vector<std::vector<float>> seen;
        const hlvdhost::WindowAction look{"look", [&] (hlvdhost::EditorWindow&)
                                          {
                                              std::vector<float> values;
                                              for (auto* p : plugin->getParameters())
                                                  values.push_back (p->getValue());
                                              seen.push_back (values);
                                              return juce::Result::ok();
                                          }};
        hlvdhost::ScreenshotOptions options;
        options.settleSeconds = 0.2;
        options.actions = {hlvdhost::clickAtCanvas (c.at), look,
                           hlvdhost::typeKey ("Up"),       hlvdhost::typeKey ("Up"),
                           hlvdhost::typeKey ("Up"),       look};
        const auto shot = hlvdhost::takeScreenshot (*plugin, options);
        ASSERT_TRUE (shot.ok) << shot.message;
        ASSERT_EQ (seen.size(), 2u);

        auto* chance = hlvdhost::findParameter (*plugin, "Chance");
        ASSERT_NE (chance, nullptr);
        const auto index = (size_t) chance->getParameterIndex();
        if (c.chanceMoves)
            EXPECT_GT (seen[1][index], seen[0][index]);
        else
            EXPECT_EQ (seen[1], seen[0]);
    }
}
