#pragma once

#include "tools/hlvd-host/EditorWindow.h"
#include "tools/hlvd-host/Renderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace hlvdhost
{
/** Something done to the open window before it is captured (a click at a point, a key press, to
    picture a menu or an overlay). Actions run in order on the message thread, each followed by a
    short settle and, when it resized the window, by the wait for the host's window and the
    plug-in's to fit again; a failed one stops the screenshot with its message. */
struct WindowAction
{
    juce::String description; ///< what the harness prints, such as "click at 300, 20"
    std::function<juce::Result (EditorWindow&)> perform;
};

/** The plug-in's canvas in units: its window shows it scaled as a whole. */
inline constexpr int canvasWidth = 960;
inline constexpr int canvasHeight = 600;

/** A click of `button` at a point of the window, in window pixels (those of the picture). */
WindowAction clickAt (juce::Point<int> windowPoint, MouseButton button = MouseButton::left);

/** A click of `button` at a point of the plug-in's canvas, in canvas units: the plug-in's own
    window inside the host's shows the canvas scaled to its width. */
WindowAction clickAtCanvas (juce::Point<float> canvasPoint, MouseButton button = MouseButton::left);

/** A key typed into the window with the keyboard focus (XDisplay::isKeyName). */
WindowAction typeKey (const juce::String& keys);

/** How a screenshot is taken. */
struct ScreenshotOptions
{
    int windowWidth = 0; ///< with windowHeight, the window size the host asks for; 0: the editor's own
    int windowHeight = 0;
    double settleSeconds = 2.0; ///< after the size and the actions, before the capture
    int around = 0;             ///< screen pixels pictured on each side of the window, for menus past it
    bool playAudio = false;     ///< play the demo signal through the plug-in all along
    RenderOptions audio;        ///< rate, block size, tempo, transport and held notes of that playback
    std::vector<WindowAction> actions;
};

/** The outcome of takeScreenshot; `message` says why it failed. */
struct ScreenshotResult
{
    bool ok = false;
    juce::String message;
    juce::Image image;    ///< the window as the X server showed it, `around` pixels of the screen around it
    int blocksPlayed = 0; ///< with playAudio
    float outputPeak = 0.0f; ///< with playAudio: the largest output magnitude; infinity if not finite
};

/** Opens the editor of `plugin` (loaded, settings applied, not prepared) in an EditorWindow,
    optionally playing the demo signal through it on an audio thread at real-time pace, brings the
    window to the size asked for, performs the actions, lets it settle and captures it. Closes the
    window and stops the playback before it returns. Needs an X display with a window manager. */
ScreenshotResult takeScreenshot (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options);

/** Writes `image` as a PNG file, making its folder if need be and replacing the file only once it
    is complete. */
juce::Result writePng (const juce::File& file, const juce::Image& image);
} // namespace hlvdhost
