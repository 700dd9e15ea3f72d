/*
 * Drives one VST3 plug-in from the command line: depending on the command it prints a report,
 * renders a signal to a WAV file, checks a state round trip or writes a picture of the window. The
 * render, state and screenshot commands share one path: read a saved state if one is given, load
 * the plug-in, apply the settings, do the work, write the result. Results go to stdout, errors and
 * progress to stderr. JUCE has to be running before a plug-in is loaded, and for a screenshot an X
 * display has to exist before JUCE starts.
 */
#include "tools/hlvd-host/HostKit.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int failureExitCode = 1;

// toStdString yields UTF-8, so plug-in names and texts beyond ASCII reach the stream in that
// encoding.
std::ostream& operator<< (std::ostream& stream, const juce::String& text)
{
    return stream << text.toStdString();
}

// Pads but does not cut: a text longer than `width` keeps its full length and pushes the rest of
// its row to the right. "output" at width 7 gains one space.
juce::String pad (const juce::String& text, int width)
{
    return text.paddedRight (' ', width);
}

// With a positive `decimals` the result has that many places, trailing zeros included: 0.5 with 6
// gives 0.500000.
juce::String number (double value, int decimals)
{
    return juce::String (value, decimals);
}

// For input that can be corrected on the command line. The callers return the result straight on
// as the exit code of the process.
int usageError (const juce::String& message)
{
    std::cerr << "hlvd-host: " << message << "\n\n" << hlvdhost::usageText();
    return hlvdhost::usageExitCode;
}

// Leaves the usage text out, because the command line itself was understood and a later step went
// wrong, such as reading a file or loading the plug-in.
int failure (const juce::String& message)
{
    std::cerr << "hlvd-host: " << message << "\n";
    return failureExitCode;
}

void printApplied (const hlvdhost::ApplyResult& applied)
{
    // applySettings stores a program index under "Program" and a plain 0 under "State", neither of
    // which is a normalised value, so the bracket is left out for these two. A parameter at a
    // quarter of its range ends in "(normalised 0.250000)".
    for (const auto& a : applied.applied)
        std::cout << "set " << a.name << " = " << a.text
                  << (a.name == "Program" || a.name == "State" ? juce::String()
                                                               : " (normalised " + number (a.value, 6) + ")")
                  << "\n";
}

// Loads the plug-in in stereo whatever channel count was given, so a plug-in that refuses stereo
// in and out ends here with the loader's message and no report.
int runInfo (const hlvdhost::Invocation& invocation)
{
    juce::String error;
    auto plugin = hlvdhost::loadPlugin (invocation.bundlePath, invocation.render.sampleRate,
                                        invocation.render.blockSize, 2, error);
    if (plugin == nullptr)
        return failure (error);

    // describe asks which layouts are supported, which needs an inactive plug-in. loadPlugin
    // leaves the instance unprepared, so nothing may prepare it before this call.
    const auto report = hlvdhost::describe (*plugin);

    std::cout << "Name:          " << report.name << "\n"
              << "Manufacturer:  " << report.manufacturer << "\n"
              << "Version:       " << report.version << "\n"
              << "Format:        " << report.format << "\n"
              << "Category:      " << report.category << "\n"
              << "File:          " << report.file << "\n"
              << "MIDI:          " << (report.acceptsMidi ? "in" : "no input")
              << (report.producesMidi ? ", out" : ", no output") << "\n"
              << "Latency:       " << juce::String (report.latencySamples) << " samples\n"
              << "Tail:          " << number (report.tailSeconds, 3) << " s\n"
              << "Editor:        " << (report.hasEditor ? "yes" : "no") << "\n";

    std::cout << "\nBuses:\n";
    for (const auto& bus : report.buses)
        std::cout << "  " << pad (bus.isInput ? "input" : "output", 7) << juce::String (bus.index) << "  "
                  << pad ("\"" + bus.name + "\"", 10) << bus.currentLayout << " ("
                  << juce::String (bus.channels) << " channels; default " << bus.defaultLayout << ")\n";

    std::cout << "\nLayouts (main bus in / out):\n";
    for (const auto& layout : report.layouts)
        std::cout << "  "
                  << pad (hlvdhost::layoutName (layout.inputChannels) + " / " +
                              hlvdhost::layoutName (layout.outputChannels),
                          18)
                  << (layout.supported ? "supported" : "refused") << "\n";

    // The two counts differ by the parameters that ownParameters filters out; the table below
    // lists only those that remain.
    std::cout << "\nParameters: " << juce::String ((int) report.parameters.size())
              << " (the hosted instance lists " << juce::String (report.hostedParameterCount)
              << "; the program-change and hidden MIDI-controller parameters are left out)\n"
              << "  " << pad ("#", 4) << pad ("ID", 12) << pad ("Name", 10) << pad ("Label", 7)
              << pad ("Default", 22) << "Current\n";
    for (const auto& p : report.parameters)
        std::cout << "  " << pad (juce::String (p.index), 4) << pad (p.id, 12) << pad (p.name, 10)
                  << pad (p.label, 7) << pad (number (p.defaultValue, 4) + "  " + p.defaultText, 22)
                  << number (p.value, 4) << "  " << p.valueText << "\n";

    std::cout << "\nPrograms: " << juce::String (report.programs.size()) << " (current "
              << juce::String (report.currentProgram) << ")\n";
    for (int i = 0; i < report.programs.size(); ++i)
        std::cout << "  " << pad (juce::String (i), 4) << report.programs[i] << "\n";
    return 0;
}

// Takes the invocation by value because it changes its own copy: the file's sample rate, the
// loaded state and the progress callback are all written into it.
int runRender (hlvdhost::Invocation invocation)
{
    auto& options = invocation.render;
    juce::AudioBuffer<float> input;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (invocation.inputPath.isNotEmpty())
    {
        double fileRate = 0.0;
        if (const auto read = hlvdhost::readWav (cwd.getChildFile (invocation.inputPath), input, fileRate);
            read.failed())
            return failure (read.getErrorMessage());

        // An explicit rate must agree with the file, since nothing here converts between rates:
        // 48000 asked for with a 44100 Hz file is a usage error. Without an explicit rate the
        // file's own is taken over below.
        if (invocation.rateGiven && !juce::approximatelyEqual (fileRate, options.sampleRate))
            return usageError ("--rate " + number (options.sampleRate, 0) + " differs from the input's " +
                               number (fileRate, 0) + " Hz; this host does not resample");
        // From here on this is the one rate for loading, rendering and writing, so it has to be
        // settled before loadPlugin is called.
        options.sampleRate = fileRate;

        // 0 means that no channel count was given. A mono file then stays mono and everything else
        // becomes stereo, so a six-channel file is brought to 2, as loadPlugin accepts only 1 or
        // 2.
        const auto channels =
            invocation.channels != 0 ? invocation.channels : (input.getNumChannels() == 1 ? 1 : 2);
        input = hlvdhost::withChannels (input, channels);
    }
    else
    {
        // The demo signal gets the same rate, tempo and start time as the render, and is stereo
        // unless a channel count was given.
        input =
            hlvdhost::makeDemoSignal (options.sampleRate, invocation.channels != 0 ? invocation.channels : 2,
                                      options.bpm, invocation.demoSeconds, options.startSeconds);
    }

    // The state goes into the settings rather than straight into the plug-in. applySettings sets
    // it first, so a program or parameter given on the command line overrides what the file holds.
    if (invocation.loadPath.isNotEmpty())
        if (const auto loaded =
                hlvdhost::loadState (cwd.getChildFile (invocation.loadPath), invocation.settings.state);
            loaded.failed())
            return failure (loaded.getErrorMessage());

    juce::String error;
    auto plugin = hlvdhost::loadPlugin (invocation.bundlePath, options.sampleRate, options.blockSize,
                                        input.getNumChannels(), error);
    if (plugin == nullptr)
        return failure (error);

    // A setting that does not fit the plug-in counts as a usage error, and the settings applied
    // before it are not listed.
    const auto applied = hlvdhost::applySettings (*plugin, invocation.settings);
    if (!applied.ok)
        return usageError (applied.message);
    printApplied (applied);

    // Starts at -1 so that 0% is printed too. The callback holds a reference to this local, so it
    // may only be called while this function runs.
    int lastPercent = -1;
    options.onProgress = [&lastPercent] (double done)
    {
        // The cast drops the fraction, so 0.427 gives 42, and a line is written only when the
        // whole number changes, however many blocks there are.
        const auto percent = (int) (done * 100.0);
        if (percent != lastPercent)
        {
            lastPercent = percent;
            std::cerr << "\rrendering " << percent << "%" << std::flush;
        }
    };

    juce::AudioBuffer<float> output;
    const auto rendered = hlvdhost::render (*plugin, input, options, output);
    // The progress text rewrites one line and has no line end of its own; this ends it before a
    // result or an error message follows.
    std::cerr << "\n";
    if (!rendered.ok)
        return failure (rendered.message);

    const auto outputFile = cwd.getChildFile (invocation.outputPath);
    if (const auto written = hlvdhost::writeWav (outputFile, output, options.sampleRate, invocation.bitDepth);
        written.failed())
        return failure (written.getErrorMessage());

    // The largest magnitude over all channels, with 0 standing in for an output without samples.
    // It is printed with a floor of -200 dB, so silence shows as -200.0 and a peak of 0.5 as -6.0.
    const auto peak = output.getNumSamples() > 0 ? output.getMagnitude (0, output.getNumSamples()) : 0.0f;
    std::cout << "rendered "
              << (invocation.inputPath.isEmpty() ? juce::String ("the demo signal")
                                                 : juce::String ("\"" + invocation.inputPath + "\""))
              << ": " << number (output.getNumSamples() / options.sampleRate, 2) << " s, "
              << hlvdhost::layoutName (output.getNumChannels()) << ", " << number (options.sampleRate, 0)
              << " Hz, " << juce::String (rendered.blocks) << " blocks of "
              << juce::String (options.blockSize) << ", " << number (options.bpm, 2) << " BPM "
              << (options.playing ? "playing" : "stopped") << " from " << number (options.startSeconds, 3)
              << " s, " << juce::String (rendered.noteEvents) << " note events\n"
              << "output peak " << number (juce::Decibels::gainToDecibels (peak, -200.0f), 1) << " dBFS\n"
              << "wrote " << outputFile.getFullPathName() << " ("
              << (invocation.bitDepth == 32 ? "32-bit float" : "24-bit") << ")\n";
    return 0;
}

// Takes the invocation by value because a loaded state is written into its settings. The settings
// are applied before the round trip, so the state under test already contains them.
int runState (hlvdhost::Invocation invocation)
{
    const auto& options = invocation.render;
    const auto channels = invocation.channels != 0 ? invocation.channels : 2;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (invocation.loadPath.isNotEmpty())
        if (const auto loaded =
                hlvdhost::loadState (cwd.getChildFile (invocation.loadPath), invocation.settings.state);
            loaded.failed())
            return failure (loaded.getErrorMessage());

    juce::String error;
    auto plugin =
        hlvdhost::loadPlugin (invocation.bundlePath, options.sampleRate, options.blockSize, channels, error);
    if (plugin == nullptr)
        return failure (error);

    const auto applied = hlvdhost::applySettings (*plugin, invocation.settings);
    if (!applied.ok)
        return usageError (applied.message);
    printApplied (applied);

    const auto trip = hlvdhost::roundTripState (*plugin, invocation.bundlePath, options.sampleRate,
                                                options.blockSize, channels);
    if (!trip.ok)
        return failure (trip.message);

    std::cout << "state:                 " << juce::String ((int) trip.first.getSize()) << " bytes\n"
              << "after the round trip:  " << juce::String ((int) trip.second.getSize()) << " bytes\n"
              << "bytes match:           " << (trip.bytesMatch ? "yes" : "no") << "\n"
              << "parameter values match: " << (trip.valuesMatch ? "yes" : "no") << " ("
              << juce::String (trip.parametersCompared) << " compared)\n";
    for (const auto& m : trip.mismatches)
        std::cout << "  " << m.name << ": " << m.beforeText << " (" << number (m.before, 6) << ") became "
                  << m.afterText << " (" << number (m.after, 6) << ")\n";

    // Writes the state from before the round trip, and does so even when values did not match; the
    // exit code still reports the mismatch.
    if (invocation.savePath.isNotEmpty())
    {
        const auto file = cwd.getChildFile (invocation.savePath);
        if (const auto saved = hlvdhost::saveState (file, trip.first); saved.failed())
            return failure (saved.getErrorMessage());
        std::cout << "saved the state to " << file.getFullPathName() << "\n";
    }

    // Only the parameter values decide. States whose bytes differ but whose values agree still
    // count as success.
    return trip.valuesMatch ? 0 : failureExitCode;
}

// Expects the display and JUCE to be up already, which runScreenshot sees to. The plug-in is a
// local here, so it is gone before the caller takes JUCE and the display down.
int captureToFile (const hlvdhost::Invocation& invocation)
{
    auto settings = invocation.settings;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (invocation.loadPath.isNotEmpty())
        if (const auto loaded = hlvdhost::loadState (cwd.getChildFile (invocation.loadPath), settings.state);
            loaded.failed())
            return failure (loaded.getErrorMessage());

    const auto& audio = invocation.render;
    juce::String error;
    auto plugin = hlvdhost::loadPlugin (invocation.bundlePath, audio.sampleRate, audio.blockSize,
                                        invocation.channels != 0 ? invocation.channels : 2, error);
    if (plugin == nullptr)
        return failure (error);

    const auto applied = hlvdhost::applySettings (*plugin, settings);
    if (!applied.ok)
        return usageError (applied.message);
    printApplied (applied);

    // The screenshot options carry audio settings of their own, which are replaced by the render
    // options so that rate, block size and tempo match those the plug-in was loaded with.
    auto options = invocation.screenshot;
    options.audio = audio;
    const auto shot = hlvdhost::takeScreenshot (*plugin, options);
    if (!shot.ok)
        return failure (shot.message);

    const auto file = cwd.getChildFile (invocation.outputPath);
    if (const auto written = hlvdhost::writePng (file, shot.image); written.failed())
        return failure (written.getErrorMessage());

    if (options.playAudio)
        std::cout << "played " << juce::String (shot.blocksPlayed) << " blocks of "
                  << juce::String (audio.blockSize) << " at " << number (audio.sampleRate, 0) << " Hz, "
                  << number (audio.bpm, 2) << " BPM, output peak "
                  << number (juce::Decibels::gainToDecibels (shot.outputPeak, -200.0f), 1) << " dBFS\n";
    std::cout << "wrote " << file.getFullPathName() << " (" << juce::String (shot.image.getWidth()) << " x "
              << juce::String (shot.image.getHeight()) << ")\n";
    return 0;
}

int runScreenshot (const hlvdhost::Invocation& invocation)
{
    // JUCE opens its display as it starts, so the display comes first and goes last.
    std::unique_ptr<hlvdhost::VirtualDisplay> display;
    // With a display already named in the environment none is started, and `display` stays null.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        // Room for the largest window the plug-in allows and the size asked for. The window opens
        // centred at the plug-in's own size and grows to the right and down from there, so the
        // screen pictured around it needs about twice the room.
        const auto& shot = invocation.screenshot;
        // Takes the largest of three sizes. A window of 1400 with 100 around it needs 2 * 1500 +
        // 64 = 3064, which beats both the 2560 minimum and 1464. With nothing around it the third
        // term is 0 and the minimum of 2560 holds.
        const auto side = [&] (int least, int window)
        { return juce::jmax (least, window + 64, shot.around > 0 ? 2 * (window + shot.around) + 64 : 0); };
        juce::String error;
        display = hlvdhost::VirtualDisplay::start (side (2560, shot.windowWidth),
                                                   side (1600, shot.windowHeight), error);
        if (display == nullptr)
            return failure (error);
        std::cout << "started Xvfb on " << display->getName() << " (pid "
                  << juce::String (display->getServerProcess()) << ") and matchbox-window-manager (pid "
                  << juce::String (display->getWindowManagerProcess()) << ")\n";
    }

    // Locals are destroyed in reverse order: JUCE shuts down first, then the temporary home goes,
    // and the display last. Moving these declarations would break that.
    const hlvdhost::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return captureToFile (invocation);
}
} // namespace

int main (int argc, char* argv[])
{
    hlvdhost::XDisplay::forgiveErrors();

    juce::StringArray args;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto invocation = hlvdhost::parseCommandLine (args);

    if (!invocation.ok)
        return usageError (invocation.error);

    if (invocation.command == hlvdhost::Command::help)
    {
        std::cout << hlvdhost::usageText();
        return 0;
    }

    // Has to branch off before the initialiser below, because runScreenshot may still need to
    // start a display and then starts JUCE itself.
    if (invocation.command == hlvdhost::Command::screenshot)
        return runScreenshot (invocation);

    // The VST3 hosting and the plug-in's parameter tree need a message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    switch (invocation.command)
    {
        case hlvdhost::Command::info:
            return runInfo (invocation);
        case hlvdhost::Command::render:
            return runRender (invocation);
        case hlvdhost::Command::state:
            return runState (invocation);
        // Both have returned above; they are listed so that the switch names them without a
        // default.
        case hlvdhost::Command::screenshot:
        case hlvdhost::Command::help:
            break;
    }
    return 0;
}
