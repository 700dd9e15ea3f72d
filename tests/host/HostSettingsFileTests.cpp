// The built VST3's window as a host opens it, with something other than a small settings file where
// the window keeps its scale: it opens at once at its default size, and its next size replaces it.
#include "host/HostTestSupport.h"
#include "support/HostileSettingsFiles.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

TEST (HostedSettingsFile, AHostileSettingsFileOpensTheWindowAtTheDefaultSizeAndIsReplacedByTheNextSize)
{
    using hlvdtest::HostileSettings;
    // Under the run's own HOME.
    const juce::File settingsFile ("~/.config/Brevmoor/HalvaneDropout.settings");
    // Each holds a scale of 1.5, which the display (2560 x 1600) would allow.
    for (const auto kind : {HostileSettings::deepNesting, HostileSettings::fifo, HostileSettings::compressed})
    {
        SCOPED_TRACE (hlvdtest::describe (kind));
        settingsFile.deleteRecursively();
        auto feeder = hlvdtest::makeHostileSettings (kind, settingsFile);
        auto plugin = hosttest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        {
            juce::String error;
            auto window = hlvdhost::EditorWindow::open (*plugin, error);
            ASSERT_NE (window, nullptr) << error;
            EXPECT_TRUE (window->waitForPluginToFit (5000));
            const auto view = window->getPluginViewBounds();
            ASSERT_TRUE (view.has_value());
            EXPECT_EQ (view->getWidth(), 960);
            EXPECT_EQ (view->getHeight(), 600);
            if (feeder != nullptr)
            {
                EXPECT_FALSE (feeder->wasOpened()) << "the FIFO was opened for reading";
            }

            window->setWindowSize (1200, 750);
            EXPECT_TRUE (window->waitForPluginToFit (5000));
        }
        feeder.reset();
        EXPECT_TRUE (settingsFile.existsAsFile());
        juce::PropertiesFile settings (settingsFile, {});
        EXPECT_EQ (settings.getValue ("windowScale"), "1.250");
    }
    settingsFile.deleteRecursively();
}
