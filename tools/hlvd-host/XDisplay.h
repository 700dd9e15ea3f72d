#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Xlib's connection type, kept out of this header so that Xlib's macros stay out of JUCE code.
struct _XDisplay;

namespace hlvdhost
{
/** The mouse button of a click. */
enum class MouseButton
{
    left,
    right
};

/** The harness's own connection to the X server that JUCE's windows live on, for what JUCE does not
    offer a host: reading a window's pixels as the server shows them (child windows of a plug-in's
    own JUCE copy included), its real geometry and its type for the window manager. Windows are
    named by their X ids (a JUCE peer's native handle). Used on one thread only. */
class XDisplay
{
public:
    /** Connects to `displayName` (empty: the DISPLAY environment variable); check isOpen(). */
    explicit XDisplay (const juce::String& displayName = {});
    ~XDisplay();

    XDisplay (const XDisplay&) = delete;
    XDisplay& operator= (const XDisplay&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    /** The default screen's size in pixels. */
    juce::Rectangle<int> getScreenBounds() const;

    /** Whether a window manager announces itself on the root window (EWMH). */
    bool hasWindowManager() const;

    /** Whether the server knows `window` (requests sent on other connections may not have reached
        it yet). */
    bool windowExists (unsigned long window) const;

    /** Marks a not yet mapped `window` as a dialog, as hosts show plug-in windows: window managers
        then keep its size instead of filling the screen with it. */
    bool markAsDialog (unsigned long window) const;

    /** The window's position on the screen and its size, as the server has them. */
    std::optional<juce::Rectangle<int>> getScreenArea (unsigned long window) const;

    /** A window that a plug-in embeds into a host's XEmbed socket. */
    struct EmbeddedWindow
    {
        /** Its position in the socket and its size. */
        juce::Rectangle<int> bounds;
        /** The part of it inside the socket, in the coordinates of the host's window: the server
            shows only that part, and sends the pointer's events there only (elsewhere they go to
            the host's window). */
        juce::Rectangle<int> shown;
    };

    /** The largest mapped window two levels below `window`: the window a plug-in embeds into the
        host's XEmbed socket. */
    std::optional<EmbeddedWindow> findEmbeddedWindow (unsigned long window) const;

    /** The screen's pixels over a mapped `window` and `around` pixels of the screen on each of its
        sides, an area that must lie wholly on the screen, as the server shows them: the window
        with every mapped child window in it and whatever lies above it, such as the menus and
        alerts of a plug-in; on failure an invalid image and `error` set. */
    juce::Image capture (unsigned long window, juce::String& error, int around = 0) const;

    /** Whether the server takes made-up input (the XTest extension), as click and typeKey need. */
    bool canSendInput() const;

    /** Moves the pointer to a point of the screen and clicks `button` there, as a user does: the
        event goes to whichever window the server finds at that point. */
    bool click (juce::Point<int> screenPoint, MouseButton button = MouseButton::left) const;

    /** Presses and releases a key, with modifiers held around it, as a user types: the event goes
        to the window with the keyboard focus. `keys` as for isKeyName. False when it is not one. */
    bool typeKey (const juce::String& keys) const;

    /** Whether `keys` names a key: an X key name ("Down", "Return", "Escape", "z", "F1"), after
        any of the modifiers "ctrl", "shift" and "alt", joined by "+" ("ctrl+shift+z"). Needs no
        connection. */
    static bool isKeyName (const juce::String& keys);

    /** Makes a failed X request a no-op for the whole process instead of its end. JUCE installs
        such a handler only in applications of its own; in a host without one, Xlib ends the
        process when a request names a window that another client (a window manager dropping a
        frame, say) has just destroyed. */
    static void forgiveErrors();

private:
    _XDisplay* display = nullptr;
};
} // namespace hlvdhost
