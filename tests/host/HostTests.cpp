// Loads the built VST3 through the harness's own hosting code, as a host would.
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::String bundlePath{HLVD_TEST_VST3_BUNDLE};
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> load (int channels = 2, int block = blockSize)
{
    juce::String error;
    auto plugin = hlvdhost::loadPlugin (bundlePath, rate, block, channels, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

hlvdhost::ParameterSetting byText (const char* key, const char* text)
{
    return {key, text, std::nullopt};
}

hlvdhost::ParameterSetting normalised (const char* key, float value)
{
    return {key, {}, value};
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}
} // namespace

TEST (HostedPlugin, ReportsItselfBusesAndLayouts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto report = hlvdhost::describe (*plugin);

    EXPECT_EQ (report.name, "Halvane Dropout Effect");
    EXPECT_EQ (report.manufacturer, "Brevmoor");
    EXPECT_EQ (report.version, HLVD_PROJECT_VERSION);
    EXPECT_EQ (report.format, "VST3");
    EXPECT_TRUE (report.acceptsMidi);
    EXPECT_FALSE (report.producesMidi);
    EXPECT_EQ (report.latencySamples, 0);

    ASSERT_EQ (report.buses.size(), 2u);
    EXPECT_TRUE (report.buses[0].isInput);
    EXPECT_EQ (report.buses[0].name, "Input");
    EXPECT_EQ (report.buses[0].channels, 2);
    EXPECT_FALSE (report.buses[1].isInput);
    EXPECT_EQ (report.buses[1].name, "Output");
    EXPECT_EQ (report.buses[1].channels, 2);

    struct Case
    {
        int in, out;
        bool supported;
    };
    const Case cases[] = {{1, 1, true}, {2, 2, true}, {1, 2, false}, {2, 1, false}};
    ASSERT_EQ (report.layouts.size(), std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (hlvdhost::layoutName (cases[i].in) + " in, " + hlvdhost::layoutName (cases[i].out) +
                      " out");
        EXPECT_EQ (report.layouts[i].inputChannels, cases[i].in);
        EXPECT_EQ (report.layouts[i].outputChannels, cases[i].out);
        EXPECT_EQ (report.layouts[i].supported, cases[i].supported);
    }

    auto mono = load (1);
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono->getTotalNumInputChannels(), 1);
    EXPECT_EQ (mono->getTotalNumOutputChannels(), 1);
}

TEST (HostedPlugin, ListsItsOwnThirteenParametersInOrderWithTheirTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto report = hlvdhost::describe (*plugin);

    struct Expected
    {
        const char* name;
        const char* label;
        const char* defaultText;
    };
    const Expected expected[] = {
        {"Chance", "%", "35 %"},   {"Length", "ms", "100 ms"}, {"Damage", "%", "40 %"},
        {"Mix", "%", "100 %"},     {"Type", "", "Silence"},    {"Trigger", "", "Off"},
        {"Grid", "", "Off"},       {"Stereo", "", "Off"},      {"Seed", "", "1"},
        {"Input", "dB", "0.0 dB"}, {"Output", "dB", "0.0 dB"}, {"Bypass", "", "Off"},
        {"Noise", "%", "50 %"},
    };

    ASSERT_EQ (report.parameters.size(), std::size (expected));
    juce::StringArray ids;
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& p = report.parameters[i];
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (p.index, (int) i);
        EXPECT_EQ (p.name, expected[i].name);
        EXPECT_EQ (p.label, expected[i].label);
        EXPECT_EQ (p.defaultText, expected[i].defaultText);
        EXPECT_EQ (p.valueText, expected[i].defaultText);
        EXPECT_FLOAT_EQ (p.value, p.defaultValue);
        EXPECT_TRUE (p.id.isNotEmpty());
        ids.addIfNotAlreadyThere (p.id);
    }
    EXPECT_EQ (ids.size(), (int) std::size (expected)) << "parameter IDs are not unique";

    // The host's bypass switch is the plug-in's own parameter, not one the wrapper adds.
    const auto own = hlvdhost::ownParameters (*plugin);
    EXPECT_EQ (plugin->getBypassParameter(), own[11]);
}

TEST (HostedPlugin, TakesSettingsThroughItsOwnTextParsing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        hlvdhost::ParameterSetting setting;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {byText ("chance", "80"), "Chance", "80 %"},       {byText ("Chance", "12 %"), "Chance", "12 %"},
        {normalised ("chance", 0.355f), "Chance", "36 %"}, {byText ("length", "250"), "Length", "250 ms"},
        {normalised ("length", 0.5f), "Length", "141 ms"}, {normalised ("length", 1.0f), "Length", "1000 ms"},
        {byText ("type", "Crush"), "Type", "Crush"},       {byText ("grid", "1/16"), "Grid", "1/16"},
        {byText ("stereo", "on"), "Stereo", "On"},         {byText ("seed", "1234"), "Seed", "1234"},
        {byText ("input", "-6"), "Input", "-6.0 dB"},      {byText ("output", "+3 dB"), "Output", "+3.0 dB"},
        {normalised ("input", 0.0f), "Input", "-24.0 dB"}, {byText ("NOISE", "0"), "Noise", "0 %"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting.key + " = " +
                      (c.setting.normalised ? juce::String (*c.setting.normalised) : c.setting.text));
        hlvdhost::PluginSettings settings;
        settings.parameters.push_back (c.setting);
        const auto result = hlvdhost::applySettings (*plugin, settings);

        ASSERT_TRUE (result.ok) << result.message;
        ASSERT_EQ (result.applied.size(), 1u);
        EXPECT_EQ (result.applied[0].name, c.name);
        EXPECT_EQ (result.applied[0].text, c.shown);
        EXPECT_EQ (hlvdhost::findParameter (*plugin, c.name)->getCurrentValueAsText(), c.shown);
    }

    // An ID as info prints it addresses the same parameter as its name.
    const auto* seed = hlvdhost::findParameter (*plugin, "Seed");
    ASSERT_NE (seed, nullptr);
    EXPECT_EQ (hlvdhost::findParameter (*plugin, hlvdhost::parameterId (*seed)), seed);

    struct Refusal
    {
        hlvdhost::PluginSettings settings;
        const char* mentions;
    };
    const Refusal refusals[] = {
        {{{}, -1, {byText ("chanse", "50")}}, "chanse"},
        {{{}, -1, {normalised ("mix", 1.5f)}}, "0..1"},
        {{{}, -1, {byText ("MIDI CC 0|1", "1")}}, "MIDI CC"},
        {{{}, plugin->getNumPrograms(), {}}, "program"},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE (r.mentions);
        const auto result = hlvdhost::applySettings (*plugin, r.settings);
        EXPECT_FALSE (result.ok);
        EXPECT_TRUE (result.message.contains (r.mentions)) << result.message;
    }
}

TEST (HostedPlugin, RendersAudioWithNotesAndPassesItUnchangedWhenBypassed)
{
    struct Case
    {
        int channels;
        int block;
        bool playing;
    };
    const Case cases[] = {{2, 512, true}, {1, 64, true}, {2, 1000, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (hlvdhost::layoutName (c.channels) + ", blocks of " + juce::String (c.block));
        // 1.01 s, so the last block is a short one with every block size here.
        const auto input = hlvdhost::makeDemoSignal (rate, c.channels, 120.0, 1.01);

        hlvdhost::RenderOptions options;
        options.sampleRate = rate;
        options.blockSize = c.block;
        options.playing = c.playing;
        // The second note is still held at the end; the third starts after it.
        options.notes = {{0.1, 0.2, 60}, {0.5, 2.0, 64}, {1.5, 0.1, 67}};

        for (const bool bypass : {false, true})
        {
            SCOPED_TRACE (bypass ? "bypassed" : "active");
            auto plugin = load (c.channels, c.block);
            ASSERT_NE (plugin, nullptr);

            hlvdhost::PluginSettings settings;
            settings.parameters = {byText ("chance", "100"), byText ("bypass", bypass ? "On" : "Off")};
            ASSERT_TRUE (hlvdhost::applySettings (*plugin, settings).ok);

            juce::AudioBuffer<float> output;
            const auto result = hlvdhost::render (*plugin, input, options, output);

            ASSERT_TRUE (result.ok) << result.message;
            EXPECT_EQ (result.blocks, (input.getNumSamples() + c.block - 1) / c.block);
            EXPECT_EQ (result.noteEvents, 3);
            ASSERT_EQ (output.getNumChannels(), c.channels);
            ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
            EXPECT_TRUE (allFinite (output));

            if (bypass)
                EXPECT_LE (largestDifference (output, input), 1.0e-6f);
            else
                EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.0f);
        }
    }
}

TEST (HostedPlugin, RefusesARenderTheInstanceCannotTake)
{
    auto plugin = load (1);
    ASSERT_NE (plugin, nullptr);
    const auto stereo = hlvdhost::makeDemoSignal (rate, 2, 120.0, 1.0);
    juce::AudioBuffer<float> output;

    const auto wrongChannels = hlvdhost::render (*plugin, stereo, {}, output);
    EXPECT_FALSE (wrongChannels.ok);
    EXPECT_TRUE (wrongChannels.message.contains ("channels")) << wrongChannels.message;

    hlvdhost::RenderOptions badNote;
    badNote.notes = {{0.0, 1.0, 128}};
    EXPECT_FALSE (
        hlvdhost::render (*plugin, hlvdhost::makeDemoSignal (rate, 1, 120.0, 1.0), badNote, output).ok);

    juce::String error;
    EXPECT_EQ (hlvdhost::loadPlugin (bundlePath, rate, blockSize, 3, error), nullptr);
    EXPECT_TRUE (error.contains ("3 channels")) << error;
    EXPECT_EQ (hlvdhost::loadPlugin (bundlePath + "-missing", rate, blockSize, 2, error), nullptr);
    EXPECT_TRUE (error.contains ("no such file")) << error;
}

TEST (HostedPlugin, RestoresItsStateOnAFreshInstance)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    hlvdhost::PluginSettings settings;
    settings.parameters = {byText ("chance", "80"), byText ("length", "250"), byText ("type", "Warble"),
                           byText ("grid", "1/8"),  byText ("stereo", "On"),  byText ("seed", "4321"),
                           byText ("input", "-6"),  byText ("noise", "10")};
    const auto applied = hlvdhost::applySettings (*plugin, settings);
    ASSERT_TRUE (applied.ok) << applied.message;

    const auto trip = hlvdhost::roundTripState (*plugin, bundlePath, rate, blockSize, 2);
    ASSERT_TRUE (trip.ok) << trip.message;
    EXPECT_EQ (trip.parametersCompared, 13);
    EXPECT_TRUE (trip.valuesMatch);
    for (const auto& m : trip.mismatches)
        ADD_FAILURE() << m.name << ": " << m.beforeText << " became " << m.afterText;
    EXPECT_TRUE (trip.bytesMatch) << trip.first.getSize() << " bytes became " << trip.second.getSize();

    // A state file read back into a fresh instance gives the settings, not the defaults.
    const juce::TemporaryFile file (".state");
    ASSERT_TRUE (hlvdhost::saveState (file.getFile(), trip.first).wasOk());
    hlvdhost::PluginSettings restore;
    ASSERT_TRUE (hlvdhost::loadState (file.getFile(), restore.state).wasOk());
    EXPECT_EQ (restore.state, trip.first);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (hlvdhost::applySettings (*fresh, restore).ok);
    for (const auto& a : applied.applied)
    {
        SCOPED_TRACE (a.name);
        EXPECT_EQ (hlvdhost::findParameter (*fresh, a.name)->getCurrentValueAsText(), a.text);
    }

    ASSERT_TRUE (file.getFile().replaceWithData ("", 0));
    juce::MemoryBlock empty;
    EXPECT_TRUE (hlvdhost::loadState (file.getFile(), empty).failed());
}

TEST (HostedPlugin, ShowsTheValuesOfAProgramTheHostSelects)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 20);

    for (const int program : {1, 3, 19})
    {
        SCOPED_TRACE ("program " + juce::String (program));
        hlvdhost::PluginSettings settings;
        settings.program = program;
        ASSERT_TRUE (hlvdhost::applySettings (*plugin, settings).ok);
        EXPECT_EQ (plugin->getCurrentProgram(), program);

        // What the host shows must be what the plug-in holds, which its state carries.
        const auto trip = hlvdhost::roundTripState (*plugin, bundlePath, rate, blockSize, 2);
        ASSERT_TRUE (trip.ok) << trip.message;
        for (const auto& m : trip.mismatches)
            ADD_FAILURE() << m.name << ": the host shows " << m.beforeText << ", the plug-in holds "
                          << m.afterText;

        int changed = 0;
        for (auto* p : hlvdhost::ownParameters (*plugin))
            changed += std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-6f ? 1 : 0;
        EXPECT_GT (changed, 0) << "a factory program shows only default values";
    }
}

TEST (HostPlayHead, ReportsTempoAndAdvancesOnlyWhilePlaying)
{
    for (const bool playing : {true, false})
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        hlvdhost::HostPlayHead head (rate, 90.0, playing, 2.0);
        for (int i = 0; i < 3; ++i)
            head.advance (blockSize);

        const auto position = head.getPosition();
        ASSERT_TRUE (position.hasValue());
        const auto samples = 96000 + (playing ? 3 * blockSize : 0);

        EXPECT_EQ (position->getIsPlaying(), playing);
        EXPECT_DOUBLE_EQ (*position->getBpm(), 90.0);
        EXPECT_EQ (*position->getTimeInSamples(), samples);
        EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), samples / rate);
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), samples / rate * 90.0 / 60.0);
        EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), 0.0);
    }
}

TEST (DemoSignal, IsRepeatableLevelledAndLockedToTheTimeline)
{
    const auto stereo = hlvdhost::makeDemoSignal (rate, 2, 120.0, 3.0);
    ASSERT_EQ (stereo.getNumChannels(), 2);
    ASSERT_EQ (stereo.getNumSamples(), 144000);
    EXPECT_TRUE (allFinite (stereo));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (stereo.getMagnitude (0, stereo.getNumSamples())), -6.0f,
                 0.01f);
    EXPECT_EQ (largestDifference (stereo, hlvdhost::makeDemoSignal (rate, 2, 120.0, 3.0)), 0.0f);
    EXPECT_GT (largestDifference (stereo, hlvdhost::makeDemoSignal (rate, 2, 100.0, 3.0)), 0.1f);
    EXPECT_EQ (hlvdhost::makeDemoSignal (rate, 1, 120.0, 0.5).getNumChannels(), 1);

    // Started one second into the timeline, the loop is the same music one second on, up to the
    // level (each signal is normalised on its own) and away from the fades.
    const auto whole = hlvdhost::makeDemoSignal (rate, 1, 120.0, 3.0);
    const auto later = hlvdhost::makeDemoSignal (rate, 1, 120.0, 2.0, 1.0);
    double cross = 0.0, power = 0.0;
    for (int i = 4800; i < 91200; ++i)
    {
        cross += (double) whole.getSample (0, i + 48000) * later.getSample (0, i);
        power += (double) whole.getSample (0, i + 48000) * whole.getSample (0, i + 48000);
    }
    const auto gain = (float) (cross / power);
    float residual = 0.0f;
    for (int i = 4800; i < 91200; ++i)
        residual =
            std::max (residual, std::abs (later.getSample (0, i) - gain * whole.getSample (0, i + 48000)));
    EXPECT_LT (residual, 1.0e-4f);
}

TEST (CommandLine, ReadsAFullRenderRequest)
{
    const auto parsed = hlvdhost::parseCommandLine (juce::StringArray{
        "render",     "fx.vst3",    "-o",     "out.wav", "--param", "length=250",     "--param-norm",
        "chance=0.8", "--program",  "3",      "--bpm",   "96",      "--stopped",      "--start",
        "2.5",        "--note",     "1:0.5",  "--note",  "2:1:64",  "--block",        "256",
        "--rate",     "44100",      "--mono", "--bits",  "32",      "--demo-seconds", "20",
        "--state",    "saved.state"});

    ASSERT_TRUE (parsed.ok) << parsed.error;
    EXPECT_EQ (parsed.command, hlvdhost::Command::render);
    EXPECT_EQ (parsed.bundlePath, "fx.vst3");
    EXPECT_EQ (parsed.outputPath, "out.wav");
    ASSERT_EQ (parsed.settings.parameters.size(), 2u);
    EXPECT_EQ (parsed.settings.parameters[0].key, "length");
    EXPECT_EQ (parsed.settings.parameters[0].text, "250");
    EXPECT_FALSE (parsed.settings.parameters[0].normalised.has_value());
    EXPECT_FLOAT_EQ (parsed.settings.parameters[1].normalised.value_or (-1.0f), 0.8f);
    EXPECT_EQ (parsed.settings.program, 3);
    EXPECT_DOUBLE_EQ (parsed.render.bpm, 96.0);
    EXPECT_FALSE (parsed.render.playing);
    EXPECT_DOUBLE_EQ (parsed.render.startSeconds, 2.5);
    ASSERT_EQ (parsed.render.notes.size(), 2u);
    EXPECT_DOUBLE_EQ (parsed.render.notes[0].lengthSeconds, 0.5);
    EXPECT_EQ (parsed.render.notes[0].note, 60);
    EXPECT_EQ (parsed.render.notes[1].note, 64);
    EXPECT_EQ (parsed.render.blockSize, 256);
    EXPECT_DOUBLE_EQ (parsed.render.sampleRate, 44100.0);
    EXPECT_TRUE (parsed.rateGiven);
    EXPECT_EQ (parsed.channels, 1);
    EXPECT_EQ (parsed.bitDepth, 32);
    EXPECT_DOUBLE_EQ (parsed.demoSeconds, 20.0);
    EXPECT_EQ (parsed.loadPath, "saved.state");

    for (const auto& help :
         {juce::StringArray{"--help"}, juce::StringArray{"help"}, juce::StringArray{"render", "-h"}})
    {
        const auto h = hlvdhost::parseCommandLine (help);
        EXPECT_TRUE (h.ok);
        EXPECT_EQ (h.command, hlvdhost::Command::help);
    }
}

TEST (CommandLine, RefusesBadArgumentsWithAReason)
{
    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    const Case cases[] = {
        {{}, "no command"},
        {{"play", "fx.vst3"}, "unknown command"},
        {{"info"}, "needs the path"},
        {{"info", "fx.vst3", "more"}, "unexpected argument"},
        {{"info", "fx.vst3", "--note", "1:1"}, "not an option of info"},
        {{"state", "fx.vst3", "--bpm", "90"}, "not an option of state"},
        {{"render", "fx.vst3"}, "-o"},
        {{"render", "fx.vst3", "-o", "o.wav", "--frobnicate"}, "unknown option --frobnicate"},
        {{"render", "fx.vst3", "-o"}, "-o needs a value"},
        {{"render", "fx.vst3", "-o", "o.wav", "--bpm", "fast"}, "--bpm"},
        {{"render", "fx.vst3", "-o", "o.wav", "--bpm", "0"}, "--bpm"},
        {{"render", "fx.vst3", "-o", "o.wav", "--rate", "12abc"}, "--rate"},
        {{"render", "fx.vst3", "-o", "o.wav", "--block", "0"}, "--block"},
        {{"render", "fx.vst3", "-o", "o.wav", "--block", "1.5"}, "--block"},
        {{"render", "fx.vst3", "-o", "o.wav", "--channels", "3"}, "--channels"},
        {{"render", "fx.vst3", "-o", "o.wav", "--bits", "16"}, "--bits"},
        {{"render", "fx.vst3", "-o", "o.wav", "--start", "-1"}, "--start"},
        {{"render", "fx.vst3", "-o", "o.wav", "--demo-seconds", "0.5"}, "--demo-seconds"},
        {{"render", "fx.vst3", "-o", "o.wav", "-i", "in.wav", "--demo-seconds", "5"}, "--demo-seconds"},
        {{"render", "fx.vst3", "-o", "same.wav", "-i", "same.wav"}, "same file"},
        {{"render", "fx.vst3", "-o", "o.wav", "--note", "1"}, "--note"},
        {{"render", "fx.vst3", "-o", "o.wav", "--note", "1:0"}, "--note"},
        {{"render", "fx.vst3", "-o", "o.wav", "--note", "-1:1"}, "--note"},
        {{"render", "fx.vst3", "-o", "o.wav", "--note", "1:1:128"}, "--note"},
        {{"render", "fx.vst3", "-o", "o.wav", "--note", "1:1:60:9"}, "--note"},
        {{"render", "fx.vst3", "-o", "o.wav", "--param", "chance"}, "KEY=TEXT"},
        {{"render", "fx.vst3", "-o", "o.wav", "--param", "=5"}, "KEY=TEXT"},
        {{"render", "fx.vst3", "-o", "o.wav", "--param", "chance="}, "no text"},
        {{"render", "fx.vst3", "-o", "o.wav", "--param-norm", "chance=1.5"}, "--param-norm chance"},
        {{"render", "fx.vst3", "-o", "o.wav", "--param-norm", "chance=half"}, "--param-norm chance"},
        {{"render", "fx.vst3", "-o", "o.wav", "--program", "-1"}, "--program"},
        {{"state", "fx.vst3", "--save"}, "--save needs a value"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto parsed = hlvdhost::parseCommandLine (c.args);
        EXPECT_FALSE (parsed.ok);
        EXPECT_TRUE (parsed.error.contains (c.mentions)) << parsed.error;
    }
}

TEST (NoteEvents, KeepARepeatedNoteHeld)
{
    // Given out of order: the second note of 60 starts on the sample the first one ends.
    const std::vector<hlvdhost::NoteEvent> notes{
        {0.5, 0.5, 60}, {0.0, 0.5, 60}, {0.25, 0.0, 62}, {0.9, 5.0, 64}};
    const auto events = hlvdhost::noteEvents (notes, 1000.0, 2000);

    struct Expected
    {
        int sample;
        bool on;
        int note;
    };
    const Expected expected[] = {{0, true, 60},   {250, true, 62}, {250, false, 62}, {500, false, 60},
                                 {500, true, 60}, {900, true, 64}, {1000, false, 60}};

    std::vector<Expected> got;
    for (const auto metadata : events)
    {
        const auto m = metadata.getMessage();
        got.push_back ({metadata.samplePosition, m.isNoteOn(), m.getNoteNumber()});
    }
    ASSERT_EQ (got.size(), std::size (expected)) << "the note-off after the end is left out";
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (got[i].sample, expected[i].sample);
        EXPECT_EQ (got[i].on, expected[i].on);
        EXPECT_EQ (got[i].note, expected[i].note);
    }
}
