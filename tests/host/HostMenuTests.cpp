// The window's menus opened as a user opens them, with a click or a right-click through the X
// server just after the host gave the window its size, at the window scales the settings menu
// offers; an item of each is chosen with the keyboard and what it did is seen from the host.
#include "host/HostTestSupport.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using hlvdhost::MouseButton;
using hlvdhost::WindowAction;
using hosttest::blockSize;

// Canvas points of the controls, in canvas units.
const juce::Point<float> settingsKey{890.0f, 20.0f}, menuKey{304.0f, 20.0f}, presetField{468.0f, 20.0f};

int canvasSize (double side, double scale)
{
    return (int) std::nearbyint (side * scale);
}

hlvdhost::ScreenshotOptions atScale (double scale, std::vector<WindowAction> actions)
{
    hlvdhost::ScreenshotOptions options;
    options.windowWidth = canvasSize (hlvdhost::canvasWidth, scale);
    options.windowHeight = canvasSize (hlvdhost::canvasHeight, scale);
    options.settleSeconds = 0.2;
    options.actions = std::move (actions);
    return options;
}

std::vector<WindowAction> keys (std::initializer_list<const char*> names)
{
    std::vector<WindowAction> typed;
    for (const auto* name : names)
        typed.push_back (hlvdhost::typeKey (name));
    return typed;
}

std::vector<WindowAction> operator+ (std::vector<WindowAction> first, const std::vector<WindowAction>& then)
{
    first.insert (first.end(), then.begin(), then.end());
    return first;
}

// One block of silence carrying a controller change on channel 1, as a host's MIDI track sends it.
WindowAction sendController (juce::AudioPluginInstance& plugin, int controller, int value)
{
    return {"controller " + juce::String (controller) + " at " + juce::String (value),
            [&plugin, controller, value] (hlvdhost::EditorWindow&)
            {
                juce::AudioBuffer<float> audio (plugin.getTotalNumInputChannels(), blockSize);
                audio.clear();
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
                plugin.processBlock (audio, midi);
                return juce::Result::ok();
            }};
}

// Under the run's own HOME, so made only once main has set it.
juce::File settingsFile()
{
    return juce::File ("~/.config/Brevmoor/HalvaneDropout.settings");
}

juce::String storedScale()
{
    juce::PropertiesFile settings (settingsFile(), {});
    return settings.getValue ("windowScale");
}

// Each test starts from no stored window scale and leaves none for the tests after it.
struct NoStoredScale
{
    NoStoredScale() { settingsFile().deleteFile(); }
    ~NoStoredScale() { settingsFile().deleteFile(); }
};
} // namespace

TEST (HostedMenus, TheSettingsMenuOpensRightAfterAResizeAndAWindowSizeResizesTheWindowAndIsStored)
{
    struct Case
    {
        double scale;
        std::vector<WindowAction> choice; // from "Window size" to the item
        int width, height;
        const char* stored;
    };
    const Case cases[] = {
        {0.75, keys ({"Down", "Down", "Down", "Return"}), 1440, 900, "1.500"},
        {1.0, keys ({"Down", "Down", "Return"}), 1200, 750, "1.250"},
        {1.25, keys ({"Return"}), 720, 450, "0.750"},
        {1.5, keys ({"Down", "Down", "Down", "Down", "Return"}), 1920, 1200, "2.000"},
        {2.0, keys ({"Down", "Return"}), 960, 600, "1.000"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("at scale " + juce::String (c.scale));
        const NoStoredScale fresh;
        auto plugin = hosttest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);

        const auto shot = hlvdhost::takeScreenshot (
            *plugin, atScale (c.scale, std::vector{hlvdhost::clickAtCanvas (settingsKey)} +
                                           keys ({"Down", "Right"}) + c.choice));
        ASSERT_TRUE (shot.ok) << shot.message;
        EXPECT_EQ (shot.image.getWidth(), c.width);
        EXPECT_EQ (shot.image.getHeight(), c.height);
        EXPECT_EQ (storedScale(), c.stored);
    }
}

TEST (HostedMenus, ThePresetMenusOpenRightAfterAResizeAndLoadAFactoryPreset)
{
    struct Case
    {
        double scale;
        juce::Point<float> at;
    };
    // Down past "Init" to the first category, whose first preset Right and Return choose.
    const Case cases[] = {{0.75, menuKey}, {1.25, presetField}, {1.5, menuKey}};
    const NoStoredScale fresh;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("at scale " + juce::String (c.scale) + ", canvas " + c.at.toString());
        auto plugin = hosttest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getProgramName (plugin->getCurrentProgram()), "Init");

        const auto shot = hlvdhost::takeScreenshot (
            *plugin, atScale (c.scale, std::vector{hlvdhost::clickAtCanvas (c.at)} +
                                           keys ({"Down", "Down", "Right", "Return"})));
        ASSERT_TRUE (shot.ok) << shot.message;
        EXPECT_TRUE (plugin->getProgramName (plugin->getCurrentProgram()).startsWith ("Signal / "))
            << plugin->getProgramName (plugin->getCurrentProgram());
    }
}

TEST (HostedMenus, ALearnMenuOpensRightAfterAResizeAndItsMidiLearnLetsAControllerDriveTheParameter)
{
    struct Case
    {
        double scale;
        juce::Point<float> at; // canvas units
        const char* parameter;
    };
    // A knob on each side, the grid selector, the footer keys and the engage key; at the larger
    // scales the points lie beyond the window's first 960 x 600.
    const Case cases[] = {
        {0.75, {168.0f, 304.0f}, "Chance"}, {1.0, {490.0f, 572.0f}, "Grid"},
        {1.25, {792.0f, 304.0f}, "Length"}, {1.25, {753.0f, 572.0f}, "Stereo"},
        {1.5, {912.0f, 572.0f}, "Bypass"},  {1.5, {610.0f, 572.0f}, "Trigger"},
    };
    constexpr int controller = 74;
    const NoStoredScale fresh;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " at scale " + juce::String (c.scale));
        auto plugin = hosttest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        auto* parameter = hlvdhost::findParameter (*plugin, c.parameter);
        ASSERT_NE (parameter, nullptr);
        plugin->prepareToPlay (hosttest::sampleRate, blockSize);

        // Past the menu's heading to "MIDI Learn"; the first controller that comes is learned,
        // the next values move the parameter.
        std::vector<float> values;
        const WindowAction look{"look", [&] (hlvdhost::EditorWindow&)
                                {
                                    values.push_back (parameter->getValue());
                                    return juce::Result::ok();
                                }};
        const auto shot = hlvdhost::takeScreenshot (
            *plugin, atScale (c.scale, std::vector{hlvdhost::clickAtCanvas (c.at, MouseButton::right)} +
                                           keys ({"Down", "Return"}) +
                                           std::vector{sendController (*plugin, controller, 64),
                                                       sendController (*plugin, controller, 127), look,
                                                       sendController (*plugin, controller, 0), look}));
        plugin->releaseResources();
        ASSERT_TRUE (shot.ok) << shot.message;
        ASSERT_EQ (values.size(), 2u);
        EXPECT_FLOAT_EQ (values[0], 1.0f);
        EXPECT_FLOAT_EQ (values[1], 0.0f);
    }
}

TEST (HostedMenus, EscapeCancelsALearnStartedFromTheWindowsFirstClick)
{
    // The right-click is the first the window gets, so no widget held the keyboard before its menu.
    auto plugin = hosttest::loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* chance = hlvdhost::findParameter (*plugin, "Chance");
    ASSERT_NE (chance, nullptr);
    plugin->prepareToPlay (hosttest::sampleRate, blockSize);
    const auto before = chance->getValue();

    const auto shot = hlvdhost::takeScreenshot (
        *plugin,
        atScale (1.0, std::vector{hlvdhost::clickAtCanvas ({168.0f, 304.0f}, MouseButton::right)} +
                          keys ({"Down", "Return", "Escape"}) +
                          std::vector{sendController (*plugin, 74, 127), sendController (*plugin, 74, 0)}));
    plugin->releaseResources();
    ASSERT_TRUE (shot.ok) << shot.message;
    EXPECT_EQ (chance->getValue(), before) << "the learn went on and took the controller";
}
