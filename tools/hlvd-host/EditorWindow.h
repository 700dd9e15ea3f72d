#pragma once

#include "tools/hlvd-host/XDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace hlvdhost
{
/** A host's window for a plug-in's editor: a top-level window on the X display that holds the
    editor and takes its size, as hosts show plug-in windows (a dialog to the window manager). A
    VST3 editor draws into a native child window of the plug-in's own JUCE copy; what the X server
    shows of it is read through an X connection of the window's own. Message thread only. */
class EditorWindow
{
public:
    /** Creates the plug-in's editor and shows it in a new window of the editor's size, centred on
        the display; waits (up to 5 s) until the plug-in's own window is in it. Null with `error`
        set when there is no X display or the plug-in gives no editor. */
    static std::unique_ptr<EditorWindow> open (juce::AudioPluginInstance& plugin, juce::String& error);

    /** Closes the window: the editor goes first, as a host deletes it, then the window. */
    ~EditorWindow();

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    /** The editor as the host holds it (for a VST3, JUCE's window around the plug-in's view). */
    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    /** The window's position on the screen and its size, as the X server has them. */
    std::optional<juce::Rectangle<int>> getScreenArea() const;

    /** The plug-in's own window inside this one, as the X server has it; none until it is there. */
    std::optional<juce::Rectangle<int>> getPluginViewBounds() const;

    /** Resizes the window as a host's resizer does: the editor is offered `width` x `height`, may
        keep to its own limits, and the window takes the editor's size. A window that would reach
        off the display is moved back onto it. */
    void setWindowSize (int width, int height);

    /** Runs the message loop until the X server shows this window at its size and the plug-in's
        window whole inside it at the same size (a plug-in resizes its own window after the host's,
        and the host's socket between them follows on its own); false when it has not after
        `timeoutMs`. */
    bool waitForPluginToFit (int timeoutMs) const;

    /** The window's pixels as the X server shows them, the plug-in's window and its menus and
        alerts over it included, with `around` pixels of the screen on each side, where menus reach
        past the window; an invalid image with `error` set when that area is not wholly on the
        screen. */
    juce::Image capture (juce::String& error, int around = 0) const;

    /** Clicks `button` at a point of the window, in its pixels (those of the captured picture),
        through the X server as a user's click comes. */
    juce::Result clickAt (juce::Point<int> windowPoint, MouseButton button = MouseButton::left) const;

    /** Types a key (XDisplay::isKeyName) into the window with the keyboard focus, through the X
        server as a user's typing comes. */
    juce::Result typeKey (const juce::String& keys) const;

    /** Runs the message loop (the plug-in's own JUCE copy included) for `milliseconds`. */
    static void dispatchFor (int milliseconds);

    /** Runs the message loop until `done` gives true or `timeoutMs` have passed; gives `done()`. */
    static bool dispatchUntil (const std::function<bool()>& done, int timeoutMs);

private:
    class Frame;

    EditorWindow() = default;
    unsigned long nativeWindow() const;

    XDisplay x;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace hlvdhost
