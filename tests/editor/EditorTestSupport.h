#pragma once

#include "editor/KitTestSupport.h"
#include "editor/TesselEditor.h"

#include <memory>
#include <optional>

namespace juce
{
// The framework's own message pump (the plug-in is built without modal loops, so there is no
// runDispatchLoopUntil); returns false when nothing was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{
/** Runs the message loop for `ms` milliseconds: timers, async updates, repaints of real windows. */
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** A display with the given user area, at pixel scale `scale`. */
inline juce::Displays::Display display (int width, int height, double scale = 1.0)
{
    juce::Displays::Display d;
    d.totalArea = d.userArea = {0, 0, width, height};
    d.scale = scale;
    d.dpi = 96.0 * scale;
    d.isMain = true;
    return d;
}

/** The embedded resources without some of them. */
inline std::function<const char*(const juce::String&, int&)> resourcesWithout (juce::StringArray missing)
{
    return [missing, embedded = TesselEditor::defaultEnvironment().resource] (const juce::String& name,
                                                                              int& size)
    {
        if (missing.contains (name))
        {
            size = 0;
            return static_cast<const char*> (nullptr);
        }
        return embedded (name, size);
    };
}

inline const juce::StringArray imageFiles{
    "scene@1x.jpg",      "scene@2x.jpg",      "halv-logo@1x.png",           "halv-logo@2x.png",
    "halv-light@1x.png", "halv-light@2x.png", "brevmoor-wordmark-white.png"};

/** The window-scale settings file, where the editor keeps it on this platform. */
inline juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brevmoor")
        .getChildFile ("HalvaneDropout.settings");
}

/** The stored "windowScale" text, or "absent". */
inline juce::String storedScale()
{
    juce::PropertiesFile file (settingsFile(), {});
    return file.containsKey ("windowScale") ? file.getValue ("windowScale") : juce::String ("absent");
}

/** Writes a stored "windowScale" text the way the editor's settings file holds it. */
inline void storeScale (const juce::String& text)
{
    juce::PropertiesFile file (settingsFile(), {});
    file.setValue ("windowScale", text);
    ASSERT_TRUE (file.save());
}

/** Maps controller `cc` on channel 1 to parameter `id` through a MIDI learn. */
inline void learnController (HLVDProcessor& processor, int cc, const juce::String& id)
{
    auto& learn = processor.getMidiLearn();
    learn.startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 0), 0);
    learn.processMidi (midi);
    learn.timerCallback();
    learn.completeLearn (id);
}

/** A processor and editors made with a chosen display and resources. */
struct EditorFixture : public ::testing::Test
{
    void SetUp() override
    {
        // The settings folder must be the test process's own (its main points HOME at a temporary
        // folder); every test starts without a stored scale.
        ASSERT_TRUE (juce::File ("~").getFullPathName().startsWith ("/tmp/hlvd-home-"));
        ASSERT_TRUE (settingsFile().isAChildOf (juce::File ("~")));
        settingsFile().deleteFile();
    }

    std::unique_ptr<TesselEditor> open()
    {
        auto env = TesselEditor::defaultEnvironment();
        if (resources)
            env.resource = resources;
        env.display = [this] (const juce::Component&) { return screen; };
        auto editor = std::make_unique<TesselEditor> (processor, env);
        editor->setVisible (true);
        return editor;
    }

    juce::RangedAudioParameter& param (const char* id)
    {
        return *processor.getParameterTree().getParameter (id);
    }

    /** Sets a plain value as host automation does: no gesture. */
    void automate (const char* id, float plain)
    {
        param (id).setValueNotifyingHost (param (id).convertTo0to1 (plain));
    }

    HLVDProcessor processor;
    std::optional<juce::Displays::Display> screen = display (1920, 1200);
    std::function<const char*(const juce::String&, int&)> resources;
};
} // namespace editortest
