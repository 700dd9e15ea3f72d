#pragma once

#include "editor/KitTestSupport.h"
#include "editor/TesselEditor.h"

#include <memory>
#include <optional>
#include <utility>

namespace juce
{
// The framework's own message pump (the plug-in is built without modal loops, so there is no
// runDispatchLoopUntil); returns false when nothing was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{
/** Runs the message loop (timers, async updates, repaints of real windows) until `done` holds;
    false when it still did not after `limitMs`. The limit only ends a wait that would never end:
    keep it generous, a loaded machine runs timers late. */
template <typename Predicate>
bool pumpUntil (Predicate done, int limitMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs the message loop for `ms` milliseconds. */
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    pumpUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; }, ms + 1000);
}

/** Brings a window on the desktop to the front until the window manager gives it the keyboard;
    its peer, or null when it never got it. */
inline juce::ComponentPeer* focusWindow (juce::Component& window)
{
    auto* peer = window.getPeer();
    for (int i = 0; peer != nullptr && i < 200 && !peer->isFocused(); ++i)
    {
        window.toFront (true);
        pumpMessages (10);
    }
    return peer != nullptr && peer->isFocused() ? peer : nullptr;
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

/** Maps controller `cc` on channel 1 to parameter `id` through a MIDI learn of the manager's own;
    an open editor's hand-over is set aside meanwhile, so the learn never reaches it. */
inline void learnController (HLVDProcessor& processor, int cc, const juce::String& id)
{
    auto& learn = processor.getMidiLearn();
    const auto handOver = std::exchange (learn.onStateChanged, nullptr);
    learn.startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 0), 0);
    learn.processMidi (midi);
    learn.timerCallback();
    learn.completeLearn (id);
    learn.onStateChanged = handOver;
}

/** A menu the editor asked to show, and the answer it waits for. */
struct ShownMenu
{
    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
    std::function<void (int)> answer;
};

/** A file dialog the editor asked to run, and the answer it waits for. */
struct RunDialog
{
    TesselEditor::ChooserRequest request;
    juce::FileChooser* dialog;
    std::function<void (const juce::File&)> answer;
};

/** The windows of one kind on the screen, oldest first. */
template <typename Window>
std::vector<Window*> openWindows()
{
    std::vector<Window*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Window*> (desktop.getComponent (i)))
            found.push_back (window);
    return found;
}

/** The alert windows on the screen, oldest first. */
inline std::vector<juce::AlertWindow*> openAlerts()
{
    return openWindows<juce::AlertWindow>();
}

/** An alert's message: the framework keeps it only in the alert's accessible description,
    after its title and ". ". */
inline juce::String messageOf (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** One line per item of `menu`, not going into submenus: "-" a separator, "# TEXT" a section
    header, "TEXT >" a submenu, "ID TEXT" any other item; " (off)" follows a disabled item and
    " (ticked)" a ticked one. */
inline juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String line;
        if (item.isSeparator)
            line = "-";
        else if (item.isSectionHeader)
            line = "# " + item.text;
        else if (item.subMenu != nullptr)
            line = item.text + " >";
        else
            line = juce::String (item.itemID) + " " + item.text;
        if (!item.isSeparator && !item.isSectionHeader && !item.isEnabled)
            line << " (off)";
        if (item.isTicked)
            line << " (ticked)";
        lines.add (line);
    }
    return lines;
}

/** The submenu of `menu` called `text`; an empty menu when there is none. */
inline juce::PopupMenu submenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == text)
            return *it.getItem().subMenu;
    return {};
}

/** The first item of `menu` or its submenus with this text; null when there is none. */
inline const juce::PopupMenu::Item* itemCalled (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

/** The text with "..." written as the single character "…". */
inline juce::String dots (const juce::String& text)
{
    return text.replace ("...", juce::String::fromUTF8 ("\xe2\x80\xa6"));
}

/** A processor and editors made with a chosen display and resources. Menus, file dialogs, the
    browser and the file manager are stand-ins that record what the editor asked of them. */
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

    void TearDown() override
    {
        for (auto* alert : openAlerts())
            delete alert;
    }

    /** A window of `on`, the fixture's processor unless told. */
    std::unique_ptr<TesselEditor> open (HLVDProcessor* on = nullptr)
    {
        auto env = TesselEditor::defaultEnvironment();
        if (resources)
            env.resource = resources;
        env.display = [this] (const juce::Component&) { return screen; };
        if (!realMenus)
            env.showMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                   std::function<void (int)> answer)
            {
                // The copy kept here must not hold on to the editor's look and feel.
                menu.setLookAndFeel (nullptr);
                menus.push_back ({std::move (menu), options, std::move (answer)});
            };
        if (!realDialogs)
            env.runChooser = [this] (juce::FileChooser& dialog, const TesselEditor::ChooserRequest& request,
                                     std::function<void (const juce::File&)> answer) {
                dialogs.push_back ({request, &dialog, std::move (answer)});
            };
        env.openPage = [this] (const juce::URL& page)
        {
            pages.add (page.toString (true));
            return true;
        };
        env.openFolder = [this] (const juce::File& folder) { folders.add (folder); };
        auto editor = std::make_unique<TesselEditor> (on != nullptr ? *on : processor, env);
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
    /** Show menus, or run file dialogs, through the framework instead of recording them. */
    bool realMenus = false, realDialogs = false;
    std::vector<ShownMenu> menus;
    std::vector<RunDialog> dialogs;
    juce::StringArray pages;
    juce::Array<juce::File> folders;
};
} // namespace editortest
