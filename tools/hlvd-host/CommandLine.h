#pragma once

#include "tools/hlvd-host/PluginParameters.h"
#include "tools/hlvd-host/Renderer.h"
#include "tools/hlvd-host/Screenshot.h"

#include <juce_core/juce_core.h>

namespace hlvdhost
{
/** What hlvd-host was asked to do. */
enum class Command
{
    help,
    info,
    render,
    state,
    screenshot
};

/** A parsed command line. When `ok` is false, `error` is one sentence naming the bad argument. */
struct Invocation
{
    bool ok = false;
    juce::String error;
    Command command = Command::help;
    juce::String bundlePath;
    int channels = 0;        ///< 1 or 2; 0 = the input file's, or stereo
    bool rateGiven = false;  ///< whether --rate was given
    PluginSettings settings; ///< program and parameters; the state is read from `loadPath`
    RenderOptions render;    ///< rate, block size, tempo, transport and notes
    juce::String inputPath;  ///< render: empty for the demo signal
    juce::String outputPath; ///< render, screenshot
    double demoSeconds = 8.0;
    int bitDepth = 24;
    juce::String loadPath; ///< render --state, state --load
    juce::String savePath; ///< state --save
    /** screenshot: window size, settle time and whether audio plays; the audio's own options are
        in `render`. */
    ScreenshotOptions screenshot;
};

/** Exit status of bad arguments. */
inline constexpr int usageExitCode = 2;

/** Parses the arguments after the program name. */
Invocation parseCommandLine (const juce::StringArray& args);

/** The usage text printed by --help and after bad arguments. */
juce::String usageText();
} // namespace hlvdhost
