#include "tools/hlvd-host/Screenshot.h"

#include "tools/hlvd-host/DemoSignal.h"
#include "tools/hlvd-host/LiveAudio.h"

#include <cmath>

namespace hlvdhost
{
namespace
{
constexpr int fitTimeoutMs = 3000;
constexpr int actionSettleMs = 250;
// The playback outlasts the capture, so the demo loop rarely wraps while the picture forms.
constexpr double spareSignalSeconds = 2.0;
constexpr double longestSignalSeconds = 60.0;

int milliseconds (double seconds)
{
    return (int) std::lround (seconds * 1000.0);
}

juce::String clickName (MouseButton button)
{
    return button == MouseButton::right ? "right-click" : "click";
}
} // namespace

WindowAction clickAt (juce::Point<int> windowPoint, MouseButton button)
{
    return {clickName (button) + " at " + juce::String (windowPoint.x) + ", " + juce::String (windowPoint.y),
            [windowPoint, button] (EditorWindow& window) { return window.clickAt (windowPoint, button); }};
}

WindowAction clickAtCanvas (juce::Point<float> canvasPoint, MouseButton button)
{
    return {clickName (button) + " at canvas " + juce::String (canvasPoint.x) + ", " +
                juce::String (canvasPoint.y),
            [canvasPoint, button] (EditorWindow& window)
            {
                const auto view = window.getPluginViewBounds();
                if (!view)
                    return juce::Result::fail ("the plug-in shows no window");
                const auto scale = (float) view->getWidth() / (float) canvasWidth;
                return window.clickAt (view->getPosition() + (canvasPoint * scale).roundToInt(), button);
            }};
}

WindowAction typeKey (const juce::String& keys)
{
    return {"key " + keys, [keys] (EditorWindow& window) { return window.typeKey (keys); }};
}

ScreenshotResult takeScreenshot (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options)
{
    ScreenshotResult result;
    std::unique_ptr<LiveAudio> audio;

    if (options.playAudio)
    {
        const auto& a = options.audio;
        const auto seconds =
            juce::jmin (longestSignalSeconds, options.settleSeconds +
                                                  (double) options.actions.size() * actionSettleMs / 1000.0 +
                                                  spareSignalSeconds);
        audio = std::make_unique<LiveAudio> (
            plugin,
            makeDemoSignal (a.sampleRate, plugin.getTotalNumInputChannels(), a.bpm, seconds, a.startSeconds),
            a);

        if (!audio->start (result.message))
            return result;
    }

    auto window = EditorWindow::open (plugin, result.message);
    if (window == nullptr)
        return result;

    if (options.windowWidth > 0 && options.windowHeight > 0)
        window->setWindowSize (options.windowWidth, options.windowHeight);
    // A plug-in that keeps to limits of its own ends up at another size; the picture shows that.
    window->waitForPluginToFit (fitTimeoutMs);

    for (const auto& action : options.actions)
    {
        if (const auto done = action.perform (*window); done.failed())
        {
            result.message = action.description + ": " + done.getErrorMessage();
            return result;
        }
        EditorWindow::dispatchFor (actionSettleMs);
        // A menu's window size, for one: later clicks must land in the plug-in's window.
        window->waitForPluginToFit (fitTimeoutMs);
    }

    EditorWindow::dispatchFor (milliseconds (options.settleSeconds));
    // A resize that the last action set off late (a window size from a menu) is waited for, and
    // given time to draw.
    if (!window->waitForPluginToFit (0))
    {
        window->waitForPluginToFit (fitTimeoutMs);
        EditorWindow::dispatchFor (actionSettleMs);
    }
    result.image = window->capture (result.message, options.around);

    // A host closes the window while the audio goes on, then stops the audio.
    window.reset();
    if (audio != nullptr)
    {
        audio->stop();
        result.blocksPlayed = audio->getBlocksPlayed();
        result.outputPeak = audio->getOutputPeak();
    }

    result.ok = result.image.isValid();
    return result;
}

juce::Result writePng (const juce::File& file, const juce::Image& image)
{
    if (!image.isValid())
        return juce::Result::fail ("there is no picture to write");
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("cannot make the folder of " + file.getFullPathName() + " (" +
                                   folder.getErrorMessage() + ")");

    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            return juce::Result::fail ("cannot write to " + file.getFullPathName());

        juce::PNGImageFormat png;
        const auto written = png.writeImageToStream (image, *stream);
        stream->flush();

        if (!written || stream->getStatus().failed())
            return juce::Result::fail ("could not write " + file.getFullPathName());
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("could not replace " + file.getFullPathName());
    return juce::Result::ok();
}
} // namespace hlvdhost
