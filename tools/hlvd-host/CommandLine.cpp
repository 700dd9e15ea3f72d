/*
 * Turns an argument list into an Invocation, or into a refusal with its reason in words. parse()
 * takes the command from the first argument, looks up each option in one table, checks that it
 * belongs to the command and passes it to apply(), which checks the value and stores it. Rules
 * that involve several options are tested after the loop, because options may come in any order.
 * The first failure ends the parse; what was stored before it stays in the Invocation, so callers
 * must look at ok first.
 */
#include "tools/hlvd-host/CommandLine.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace hlvdhost
{
namespace
{
// One bit for each command, so that a table row can name several with |. scopeOf() gives the bit
// of the chosen command, and an option is accepted if the two share it.
enum Scope : unsigned
{
    scopeInfo = 1,
    scopeRender = 2,
    scopeState = 4,
    scopeScreenshot = 8
};

struct Option
{
    const char* name;
    // Null where there is no short form; findOption() tests for that before comparing.
    const char* alias;
    // If true, parse() takes the following argument as the value. If false, apply() receives an
    // empty string.
    bool takesValue;
    unsigned scope;
};

// A new row also needs a branch in apply(), which otherwise refuses the option as unhandled, and a
// line in usageText(). The table decides just the spelling, whether a value follows and which
// commands accept it; ranges are checked in apply().
constexpr Option options[] = {
    {"--rate", nullptr, true, scopeInfo | scopeRender | scopeState | scopeScreenshot},
    {"--block", nullptr, true, scopeInfo | scopeRender | scopeState | scopeScreenshot},
    {"--channels", nullptr, true, scopeRender | scopeState | scopeScreenshot},
    {"--mono", nullptr, false, scopeRender | scopeState | scopeScreenshot},
    {"--stereo", nullptr, false, scopeRender | scopeState | scopeScreenshot},
    {"--param", nullptr, true, scopeRender | scopeState | scopeScreenshot},
    {"--param-norm", nullptr, true, scopeRender | scopeState | scopeScreenshot},
    {"--program", nullptr, true, scopeRender | scopeState | scopeScreenshot},
    {"--input", "-i", true, scopeRender},
    {"--output", "-o", true, scopeRender | scopeScreenshot},
    {"--bits", nullptr, true, scopeRender},
    {"--demo-seconds", nullptr, true, scopeRender},
    {"--bpm", nullptr, true, scopeRender | scopeScreenshot},
    {"--stopped", nullptr, false, scopeRender | scopeScreenshot},
    {"--playing", nullptr, false, scopeRender | scopeScreenshot},
    {"--start", nullptr, true, scopeRender | scopeScreenshot},
    {"--note", nullptr, true, scopeRender | scopeScreenshot},
    {"--state", nullptr, true, scopeRender | scopeScreenshot},
    {"--load", nullptr, true, scopeState},
    {"--save", nullptr, true, scopeState},
    {"--size", nullptr, true, scopeScreenshot},
    {"--scale", nullptr, true, scopeScreenshot},
    {"--settle", nullptr, true, scopeScreenshot},
    {"--around", nullptr, true, scopeScreenshot},
    {"--audio", nullptr, false, scopeScreenshot},
    {"--click", nullptr, true, scopeScreenshot},
    {"--click-canvas", nullptr, true, scopeScreenshot},
    {"--right-click", nullptr, true, scopeScreenshot},
    {"--right-click-canvas", nullptr, true, scopeScreenshot},
    {"--key", nullptr, true, scopeScreenshot},
};

// Options that shape the audio of a screenshot, which plays only with --audio.
constexpr const char* playbackOptions[] = {"--bpm", "--stopped", "--playing", "--start", "--note"};

// Limits the sides given to --size and the coordinates of clicks in window pixels.
constexpr int largestWindowSide = 4096;

// Matches the full name or the short form and returns the table row, or null if there is none. The
// row lives as long as the program, so the pointer may be kept.
const Option* findOption (const juce::String& arg)
{
    for (const auto& option : options)
        if (arg == option.name || (option.alias != nullptr && arg == option.alias))
            return &option;
    return nullptr;
}

const char* commandName (Command command)
{
    switch (command)
    {
        case Command::info:
            return "info";
        case Command::render:
            return "render";
        case Command::state:
            return "state";
        case Command::screenshot:
            return "screenshot";
        case Command::help:
            break;
    }
    return "help";
}

// Help has no options, so it gets 0, which shares no bit with a table row. parse() returns before
// asking for it.
unsigned scopeOf (Command command)
{
    switch (command)
    {
        case Command::info:
            return scopeInfo;
        case Command::render:
            return scopeRender;
        case Command::state:
            return scopeState;
        case Command::screenshot:
            return scopeScreenshot;
        case Command::help:
            break;
    }
    return 0;
}

// The whole text must be the number: "12abc" and "" are refused, unlike String::getDoubleValue.
std::optional<double> toDouble (const juce::String& text)
{
    // The text is kept in a local because end points into it below. from_chars ignores the locale,
    // so the decimal sign is a point everywhere, and it refuses a leading plus such as "+6".
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);

    // Reading stops at the first character that does not fit, so end tells whether something is
    // left over. "1e400" fails through the error code, while "inf" and "nan" are read without an
    // error and need the test for finite values.
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> toInt (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);

    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// State of a single parse. The flags hold what the Invocation cannot tell afterwards: whether a
// value was typed or is still the default.
struct Parser
{
    // A reference, so the Invocation must outlive the Parser; results are written straight into
    // it.
    Invocation& out;
    bool demoSecondsGiven = false;
    bool sizeGiven = false;
    // Name of the first playback option of a screenshot, empty if there was none. It is kept so
    // that the check at the end can name it.
    juce::String playbackOptionGiven;

    // Returns false so that a check can store its message and leave in one statement, as in return
    // fail (...).
    bool fail (const juce::String& message)
    {
        out.error = message;
        return false;
    }

    // Both limits are allowed values. The target is written after the checks, so a refused value
    // leaves the default in place.
    bool number (const juce::String& name, const juce::String& text, double low, double high, double& target)
    {
        const auto value = toDouble (text);

        if (!value || *value < low || *value > high)
            return fail (name + " takes a number from " + juce::String (low) + " to " + juce::String (high) +
                         ", not \"" + text + "\"");
        target = *value;
        return true;
    }

    bool integer (const juce::String& name, const juce::String& text, int low, int high, int& target)
    {
        const auto value = toInt (text);

        if (!value || *value < low || *value > high)
            return fail (name + " takes a whole number from " + juce::String (low) + " to " +
                         juce::String (high) + ", not \"" + text + "\"");
        target = *value;
        return true;
    }

    // Splits at the first '=', so a later one belongs to the value: "name=a=b" gives the key
    // "name" and the text "a=b". The key is not looked up here, just checked for being there.
    bool parameter (const juce::String& name, const juce::String& text, bool normalised)
    {
        const auto split = text.indexOfChar ('=');
        // indexOfChar() gives -1 if there is no '='. jmax turns that into an empty key, and the
        // test below then refuses it.
        const auto key = text.substring (0, juce::jmax (0, split)).trim();

        // Both tests are needed: split <= 0 catches a missing '=' or one at the very start, and
        // the empty key catches " =5", where just blanks come first.
        if (split <= 0 || key.isEmpty())
            return fail (name + " takes KEY=" + (normalised ? "VALUE" : "TEXT") + ", not \"" + text + "\"");

        ParameterSetting setting{key, text.substring (split + 1).trim(), std::nullopt};

        if (normalised)
        {
            // Goes through number() for the range 0..1 and puts the key into the message, so that
            // it is clear which of several --param-norm options was wrong.
            double value = 0.0;
            if (!number (name + " " + key, setting.text, 0.0, 1.0, value))
                return false;
            setting.normalised = (float) value;
        }
        else if (setting.text.isEmpty())
        {
            return fail (name + " " + key + " has no text after '='");
        }

        // Added at the end, so the settings keep the order of the command line and a repeated key
        // stays in the list twice.
        out.settings.parameters.push_back (setting);
        return true;
    }

    bool note (const juce::String& text)
    {
        juce::StringArray fields;
        fields.addTokens (text, ":", {});

        NoteEvent event;
        const auto start = toDouble (fields[0]);
        std::optional<double> length;
        if (fields.size() > 1)
            length = toDouble (fields[1]);
        // Starts at 60 so that a missing third field passes the check below. A third field that is
        // there but malformed replaces it with no value and is refused.
        std::optional<int> number = 60;
        if (fields.size() > 2)
            number = toInt (fields[2]);

        // The count is tested too, since a fourth field would otherwise be ignored in silence. A
        // length of 0 is refused, a start of 0 is allowed.
        if (fields.size() < 2 || fields.size() > 3 || !start || !length || !number || *start < 0.0 ||
            *length <= 0.0 || *number < 0 || *number > 127)
            return fail (
                "--note takes START:LENGTH[:NOTE] with START 0 or more and LENGTH above 0 (seconds) and"
                " NOTE 0..127, not \"" +
                text + "\"");

        event.startSeconds = *start;
        event.lengthSeconds = *length;
        event.note = *number;
        out.render.notes.push_back (event);
        return true;
    }

    bool windowSize (const juce::String& text)
    {
        juce::StringArray sides;
        // The separator is a small x, so "800X600" stays one piece and is refused. "800x600x1"
        // fails on the count of sides.
        sides.addTokens (text, "x", {});
        const auto width = toInt (sides[0]);
        const auto height = toInt (sides[1]);

        if (sides.size() != 2 || !width || !height || *width < 1 || *height < 1 ||
            *width > largestWindowSide || *height > largestWindowSide)
            return fail ("--size takes WIDTHxHEIGHT in pixels, each 1 to " +
                         juce::String (largestWindowSide) + ", not \"" + text + "\"");
        out.screenshot.windowWidth = *width;
        out.screenshot.windowHeight = *height;
        return true;
    }

    // "X,Y": two numbers from 0 up to the given bounds.
    std::optional<juce::Point<double>> point (const juce::String& name, const juce::String& text, double maxX,
                                              double maxY)
    {
        juce::StringArray coordinates;
        coordinates.addTokens (text, ",", {});
        const auto x = toDouble (coordinates[0]);
        const auto y = toDouble (coordinates[1]);

        if (coordinates.size() != 2 || !x || !y || *x < 0.0 || *y < 0.0 || *x > maxX || *y > maxY)
        {
            // Stores the message here, so a caller that gets no point just has to return false.
            fail (name + " takes X,Y with X 0 to " + juce::String (maxX) + " and Y 0 to " +
                  juce::String (maxY) + ", not \"" + text + "\"");
            return std::nullopt;
        }
        return juce::Point<double> (*x, *y);
    }

    bool action (const juce::String& name, const juce::String& value)
    {
        // Clicks and keys go into one list in the order given, which keeps a sequence such as a
        // click followed by a key intact.
        auto& actions = out.screenshot.actions;
        if (name == "--key")
        {
            if (!XDisplay::isKeyName (value))
                return fail (
                    "--key takes an X key name such as Down, Return, Escape or z, after ctrl+, shift+ or"
                    " alt+, not \"" +
                    value + "\"");
            actions.push_back (typeKey (value));
            return true;
        }

        // The option name itself carries both choices: the ending picks canvas or window
        // coordinates, the beginning picks the button. "--right-click-canvas" is a right click on
        // the canvas. A new click option has to follow the same pattern.
        const auto canvas = name.endsWith ("-canvas");
        const auto button = name.startsWith ("--right-") ? MouseButton::right : MouseButton::left;
        const auto at = canvas ? point (name, value, canvasWidth, canvasHeight)
                               : point (name, value, largestWindowSide, largestWindowSide);
        if (!at)
            return false;
        // Canvas points may have fractions, because they are scaled to the window later. Window
        // points name real pixels, so "12.5,3" is refused instead of being rounded.
        if (canvas)
            actions.push_back (clickAtCanvas (at->toFloat(), button));
        else if (at->x != std::floor (at->x) || at->y != std::floor (at->y))
            return fail (name + " takes whole window pixels, not \"" + value + "\"");
        else
            actions.push_back (clickAt (at->roundToInt(), button));
        return true;
    }

    bool windowScale (const juce::String& text)
    {
        double scale = 0.0;
        if (!number ("--scale", text, 0.25, 4.0, scale))
            return false;

        // Rounded to the nearest pixel, ties to even, as the plug-in sizes its own window.
        out.screenshot.windowWidth = (int) std::nearbyint (canvasWidth * scale);
        // A scale of 0.4375 makes the 600 rows of the canvas into 262.5, which becomes 262;
        // std::round would give 263.
        out.screenshot.windowHeight = (int) std::nearbyint (canvasHeight * scale);
        return true;
    }

    // Stores one option whose name and command parse() has already checked. Returns false after
    // fail(), which ends the whole parse.
    bool apply (const Option& option, const juce::String& value)
    {
        // Takes the name from the table, not from the command line, so "-i" arrives here as
        // "--input" and the comparisons below need no short forms.
        const juce::String name (option.name);
        auto& r = out.render;

        // Nothing is refused yet, because --audio may still follow further along the command line.
        if (out.command == Command::screenshot && playbackOptionGiven.isEmpty())
            for (const auto* playback : playbackOptions)
                if (name == playback)
                    playbackOptionGiven = name;

        if (name == "--size" || name == "--scale")
        {
            // exchange() returns the old value and sets the flag in one step. The first size
            // passes; a second is refused, whether it repeats the same option or uses the other
            // one.
            if (std::exchange (sizeGiven, true))
                return fail ("give the window one size: --size or --scale, once");
            return name == "--size" ? windowSize (value) : windowScale (value);
        }
        if (name == "--settle")
            return number (name, value, 0.0, 60.0, out.screenshot.settleSeconds);
        if (name == "--around")
            return integer (name, value, 0, 1000, out.screenshot.around);
        // The assignment is also the result, so this sets the flag and reports success.
        if (name == "--audio")
            return out.screenshot.playAudio = true;
        if (name == "--click" || name == "--click-canvas" || name == "--right-click" ||
            name == "--right-click-canvas" || name == "--key")
            return action (name, value);

        if (name == "--rate")
        {
            // Lets later code tell a typed rate from the default, even if both are the same
            // number.
            out.rateGiven = true;
            return number (name, value, 8000.0, 384000.0, r.sampleRate);
        }
        if (name == "--block")
            return integer (name, value, 1, 65536, r.blockSize);
        if (name == "--channels")
            return integer (name, value, 1, 2, out.channels);
        if (name == "--mono" || name == "--stereo")
        {
            // Writes the same field as --channels, so the last of these options wins.
            out.channels = name == "--mono" ? 1 : 2;
            return true;
        }
        if (name == "--param" || name == "--param-norm")
            return parameter (name, value, name == "--param-norm");
        if (name == "--program")
            return integer (name, value, 0, 100000, out.settings.program);
        // The assignment returns the stored string, which is then tested: an empty file name is
        // refused here instead of failing later when the file is opened.
        if (name == "--input")
            return (out.inputPath = value).isNotEmpty() || fail ("--input needs a file name");
        if (name == "--output")
            return (out.outputPath = value).isNotEmpty() || fail ("--output needs a file name");
        if (name == "--bits")
        {
            // Compared as text before the conversion, because getIntValue() would read "24abc" as
            // 24.
            if (value != "24" && value != "32")
                return fail ("--bits takes 24 (integer) or 32 (float), not \"" + value + "\"");
            out.bitDepth = value.getIntValue();
            return true;
        }
        // Sets the flag first and then checks the number. The flag is needed because demoSeconds
        // alone does not show whether it was typed.
        if (name == "--demo-seconds")
            return (demoSecondsGiven = true) && number (name, value, 1.0, 60.0, out.demoSeconds);
        if (name == "--bpm")
            return number (name, value, 20.0, 999.0, r.bpm);
        if (name == "--stopped" || name == "--playing")
        {
            r.playing = name == "--playing";
            return true;
        }
        if (name == "--start")
            return number (name, value, 0.0, 86400.0, r.startSeconds);
        if (name == "--note")
            return note (value);
        // Both options fill the same field. They cannot meet in one call, because --load belongs
        // to state while --state belongs to render and screenshot.
        if (name == "--state" || name == "--load")
            return (out.loadPath = value).isNotEmpty() || fail (name + " needs a file name");
        if (name == "--save")
            return (out.savePath = value).isNotEmpty() || fail ("--save needs a file name");
        // Reached if a row of the table has no branch above.
        return fail ("unhandled option " + name);
    }

    bool parse (const juce::StringArray& args)
    {
        // Help wins wherever it stands, even among arguments that would be refused. args[0] may
        // come before the test for an empty list, since a StringArray gives an empty string for an
        // index outside it.
        if (args.contains ("--help") || args.contains ("-h") || args[0] == "help")
        {
            out.command = Command::help;
            return true;
        }

        if (args.isEmpty())
            return fail ("no command given");

        if (args[0] == "info")
            out.command = Command::info;
        else if (args[0] == "render")
            out.command = Command::render;
        else if (args[0] == "state")
            out.command = Command::state;
        else if (args[0] == "screenshot")
            out.command = Command::screenshot;
        else
            return fail ("unknown command \"" + args[0] + "\"");

        for (int i = 1; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            // A single "-" does not count as an option and is treated as a path.
            if (arg.startsWith ("-") && arg.length() > 1)
            {
                const auto* option = findOption (arg);

                if (option == nullptr)
                    return fail ("unknown option " + arg);
                // "state" with "--bits" compares the bit 2 of render with the bit 4 of state, gets
                // 0 and is refused.
                if ((option->scope & scopeOf (out.command)) == 0)
                    return fail (arg + " is not an option of " + commandName (out.command));

                juce::String value;
                if (option->takesValue)
                {
                    if (i + 1 >= args.size())
                        return fail (arg + " needs a value");
                    // Steps over the value so that the loop does not read it as an argument of its
                    // own. It is taken as it stands, even if it starts with a dash.
                    value = args[++i];
                }
                if (!apply (*option, value))
                    return false;
            }
            else if (out.bundlePath.isEmpty())
            {
                // The first argument that is not an option is the bundle, so it may stand before,
                // between or after the options.
                out.bundlePath = arg;
            }
            else
            {
                return fail ("unexpected argument \"" + arg + "\" (the bundle is \"" + out.bundlePath +
                             "\")");
            }
        }

        if (out.bundlePath.isEmpty())
            return fail (juce::String (commandName (out.command)) + " needs the path of a .vst3 bundle");
        if (out.command == Command::render && out.outputPath.isEmpty())
            return fail ("render needs -o OUT.wav");
        // Covers a missing output as well, since an empty path does not end in .png.
        if (out.command == Command::screenshot && !out.outputPath.endsWithIgnoreCase (".png"))
            return fail ("screenshot needs -o OUT.png");
        // "--bpm 90" without --audio would have no effect on a screenshot, so it is refused
        // instead of being ignored.
        if (playbackOptionGiven.isNotEmpty() && !out.screenshot.playAudio)
            return fail (playbackOptionGiven +
                         " shapes the audio of a screenshot, which plays only with --audio");
        if (out.inputPath.isNotEmpty() && demoSecondsGiven)
            return fail ("--demo-seconds sets the length of the demo signal, which --input replaces");
        if (out.inputPath.isNotEmpty() && out.inputPath == out.outputPath)
            return fail ("the input and the output are the same file");
        return true;
    }
};
} // namespace

// ok is the result of parse(). If it is false, error holds the sentence for the user; if it is
// true, the command may still be help, which comes without a bundle path.
Invocation parseCommandLine (const juce::StringArray& args)
{
    Invocation invocation;
    invocation.ok = Parser{invocation}.parse (args);
    return invocation;
}

juce::String usageText()
{
    // A raw string, so line breaks and blanks are printed as they stand here. The ranges repeat
    // those that apply() checks, such as 20 to 999 for --bpm, and have to be changed in both
    // places.
    return R"(usage: hlvd-host info   <bundle.vst3> [--rate HZ] [--block N]
       hlvd-host render <bundle.vst3> -o OUT.wav [options]
       hlvd-host state  <bundle.vst3> [options] [--load FILE] [--save FILE]
       hlvd-host screenshot <bundle.vst3> -o OUT.png [options]
       hlvd-host --help

Loads a VST3 plug-in by path through JUCE's VST3 hosting, as a host does.
  info    prints name, manufacturer, version, buses and layouts, the plug-in's own parameters
          (index, ID, name, label, default and current value with the plug-in's texts), programs
  render  runs a WAV file, or a demo drum loop with a pad at the host tempo, through the plug-in
  state   gets the state, restores it on a fresh instance, gets it again, and compares bytes
          and parameter values
  screenshot
          opens the plug-in's editor in a window, lets it settle and writes a PNG of the window as
          the X server shows it; without a DISPLAY it starts Xvfb and matchbox-window-manager of
          its own and ends them after. The plug-in runs with HOME in a fresh temporary folder, so
          it neither reads nor changes the user's settings and presets

Options of render, state and screenshot:
  --param KEY=TEXT         set a parameter from a text the plug-in parses itself, e.g.
                           length=250, type=Crush, input=-6, chance=80, bypass=on; repeatable
  --param-norm KEY=VALUE   set a parameter's normalised value 0..1; repeatable
                           (KEY: the name in any case, or the ID that info prints)
  --program N              select program N (from 0) before the parameters are set
  --channels 1|2, --mono, --stereo
                           main-bus layout, in = out (render: default the input file's, else 2)
  --rate HZ                sample rate (default 48000; with --input, the file's rate)
  --block N                block size in samples (default 512)
Render only:
  -i, --input FILE.wav     input audio; without it the demo signal is rendered
  -o, --output FILE.wav    output file (required)
  --bits 24|32             24-bit integer or 32-bit float WAV (default 24)
  --demo-seconds S         length of the demo signal, 1 to 60 (default 8)
  --bpm X                  host tempo, 20 to 999 (default 120)
  --stopped, --playing     host transport (default playing)
  --start S                timeline position of the first sample, in seconds (default 0)
  --note START:LENGTH[:NOTE]
                           hold MIDI note NOTE (default 60) from START for LENGTH seconds,
                           counted from the first sample; repeatable
  --state FILE             restore a state written by state --save before the settings
State only:
  --load FILE              restore this state into the first instance before the settings
  --save FILE              write the first instance's state to FILE
Screenshot only:
  -o, --output FILE.png    the picture (required)
  --size WxH               ask for a window of W x H pixels (the plug-in may keep to its limits)
  --scale S                ask for S times the 960 x 600 canvas, 0.25 to 4 (default: the
                           plug-in's own size)
  --settle S               seconds to let the window settle before the capture, 0 to 60
                           (default 2)
  --audio                  play the demo signal through the plug-in on an audio thread at
                           real-time pace all along, so meters and animation move; with it
                           --bpm, --stopped, --playing, --start and --note as for render
  --state FILE             restore a state written by state --save before the settings
  --around N               picture N pixels of the screen on each side of the window too, where
                           menus reach past it (default 0); the window then starts at N,N
  --click X,Y              click at a point of the window in its pixels (those of the picture
                           without --around), through the X server, before the capture; repeatable
  --click-canvas X,Y       the same at a point of the plug-in's 960 x 600 canvas, which its
                           window shows scaled to its width
  --right-click X,Y, --right-click-canvas X,Y
                           the same with the right button
  --key KEYS               type a key into the window with the keyboard focus: an X key name
                           (Down, Return, Escape, z, F1), after ctrl+, shift+ or alt+ as in
                           ctrl+z; repeatable. Clicks and keys run in the order given, each
                           followed by a quarter of a second, then --settle

Settings are applied in the order state, program, parameters.
Exit status: 0 success; 1 failure (loading, files, a state that does not survive the round
trip, no display or no picture); 2 bad arguments.
)";
}
} // namespace hlvdhost
