// Drives the built VST3 through Ardour's headless Lua session tool: scan, insert, automate through
// the host's normalised values, export, save, reload in a fresh process and export again.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

namespace
{
const juce::File ardourLua{"/usr/bin/ardour7-lua"};
const juce::File vst3Scanner{"/usr/lib/ardour7/ardour-vst3-scanner"};
constexpr int sampleRate = 48000;
constexpr int exportSeconds = 10;

// A factory program whose cuts are clean silence (no line damage, no noise), so gaps can be counted.
const char* const programName = "Signal / Clean Cuts";
constexpr float programChance = 0.35f;
constexpr int seedValue = 77;

// Set through the host on top of the program, as normalised values.
const std::vector<std::pair<int, double>> settings = {
    {6, 0.0},                      // grid off
    {8, (seedValue - 1) / 9998.0}, // seed
};

bool ardourAvailable()
{
    return ardourLua.existsAsFile() && vst3Scanner.existsAsFile();
}

struct RunResult
{
    int exitCode = -1;
    int attempts = 0;
    juce::String output;
};

RunResult run (const juce::StringArray& args, int timeoutMs)
{
    juce::ChildProcess child;
    RunResult r;
    if (!child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        r.output = "could not start " + args[0];
        return r;
    }
    r.output = child.readAllProcessOutput();
    if (!child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        r.output << "\n(timed out)";
        return r;
    }
    r.exitCode = (int) child.getExitCode();
    return r;
}

/** Lines the scripts print as "HLVD <key>|<a>|<b>...". */
std::vector<juce::StringArray> reported (const juce::String& output, const juce::String& key)
{
    std::vector<juce::StringArray> rows;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("HLVD " + key + "|"))
        {
            auto fields =
                juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("|", false, false), "|", "");
            rows.push_back (fields);
        }
    return rows;
}

std::map<int, double> reportedValues (const juce::String& output)
{
    std::map<int, double> values;
    for (const auto& row : reported (output, "value"))
        values[row[0].getIntValue()] = row[1].getDoubleValue();
    return values;
}

struct Audio
{
    juce::AudioBuffer<float> buffer;
    bool ok = false;
};

Audio readWav (const juce::File& file)
{
    Audio a;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return a;
    a.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    a.ok = reader->read (&a.buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return a;
}

void expectIdentical (const Audio& a, const Audio& b)
{
    ASSERT_EQ (a.buffer.getNumChannels(), b.buffer.getNumChannels());
    ASSERT_EQ (a.buffer.getNumSamples(), b.buffer.getNumSamples());
    for (int ch = 0; ch < a.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < a.buffer.getNumSamples(); ++i)
            ASSERT_EQ (a.buffer.getSample (ch, i), b.buffer.getSample (ch, i))
                << "channel " << ch << " sample " << i;
}

/** Counts gaps of at least a millisecond in one channel of a steady signal. */
int countGaps (const juce::AudioBuffer<float>& b, int channel, float openLevel)
{
    const float threshold = openLevel * 0.1f;
    const int minRun = sampleRate / 1000;
    int gaps = 0, run = 0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        if (std::abs (b.getSample (channel, i)) < threshold)
        {
            if (++run == minRun)
                ++gaps;
        }
        else
        {
            run = 0;
        }
    }
    return gaps;
}

// Ardour's own WAV preset dithers, which would make two takes differ; this format and preset write
// plain 32-bit float WAV as it is.
const char* const floatFormatId = "3c1f2a9e-6b0d-4e5f-9a8c-7d2e1b4f6a30";
const char* const floatPresetId = "5e0b4c0e-8d3f-4a59-9a57-2f1f6c1e7a01";

void writeFloatExportPreset (const juce::File& home)
{
    const auto folder = home.getChildFile (".config/ardour7/export");
    folder.createDirectory();

    // Ardour's own plain WAV format, turned into 32-bit float without dither or tags.
    auto format = juce::parseXML (juce::File ("/usr/share/ardour7/export/WAV (tagged).format"));
    if (format == nullptr)
        return;
    format->setAttribute ("id", floatFormatId);
    format->setAttribute ("name", "Float WAV");
    format->setAttribute ("analyse", "0");
    const std::map<juce::String, juce::String> options{{"sample-format", "SF_Float"},
                                                       {"dithering", "D_None"},
                                                       {"tag-metadata", "false"},
                                                       {"tag-support", "false"},
                                                       {"broadcast-info", "false"}};
    if (auto* encoding = format->getChildByName ("EncodingOptions"))
        for (auto* option : encoding->getChildIterator())
            if (const auto found = options.find (option->getStringAttribute ("name")); found != options.end())
                option->setAttribute ("value", found->second);
    format->writeTo (folder.getChildFile ("hlvd-float.format"));

    juce::String preset;
    preset << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<ExportPreset id=\"" << floatPresetId << "\" name=\"Float WAV\">\n"
           << "  <ExportFormat id=\"" << floatFormatId << "\"/>\n"
           << "  <ExportFilename>\n"
           << "    <Folder relative=\"1\" path=\"export\"/>\n"
           << "    <Field name=\"timespan\" enabled=\"1\"/>\n"
           << "  </ExportFilename>\n"
           << "</ExportPreset>\n";
    folder.getChildFile ("hlvd-float.preset").replaceWithText (preset);
}

juce::String luaPrelude (const juce::File& sessionDir)
{
    juce::String s;
    s << "io.stdout:setvbuf('line')\n"
      << "local backend = AudioEngine:set_backend(\"None (Dummy)\", \"\", \"\")\n"
      << "assert(backend, 'no dummy backend')\n"
      << "assert(backend:set_device_name(\"DC -6dBFS (+.5)\") == 0, 'no steady input')\n"
      << "local SESSION_DIR = " << sessionDir.getFullPathName().quoted() << "\n"
      << "local OUT_DIR = " << sessionDir.getSiblingFile ("exports").getFullPathName().quoted()
      << "\n"
      // Ardour 7.3 corrupts its heap when an export object goes, so the script keeps it and leaves
      // with os.exit once its work is done, without closing the session or tearing Lua down.
      << "local exporters = {}\n"
      << "local function export(name)\n"
      << "  local e = Session:simple_export()\n"
      << "  exporters[#exporters + 1] = e\n"
      << "  assert(e:set_preset(\"" << floatPresetId << "\"), 'no float WAV preset')\n"
      << "  e:set_folder(OUT_DIR)\n"
      << "  e:set_name(name)\n"
      << "  e:set_range(0, " << sampleRate * exportSeconds << ")\n"
      << "  assert(e:run_export(), 'export failed: ' .. name)\n"
      << "  print('HLVD exported|' .. name)\n"
      << "end\n"
      // The host hands parameter changes to the plug-in with the next processed block.
      << "local function settle() ARDOUR.LuaAPI.usleep(500000) end\n"
      << "local function finish(what)\n"
      << "  print('HLVD done|' .. what)\n"
      << "  io.stdout:flush()\n"
      << "  os.exit(0)\n"
      << "end\n"
      << "local function report(proc)\n"
      << "  local plug = proc:to_insert():plugin(0)\n"
      << "  print('HLVD plugin|' .. plug:name() .. '|' .. plug:maker())\n"
      << "  local last = plug:last_preset()\n"
      << "  print('HLVD program|' .. (last.valid and last.label or ''))\n"
      << "  for i = 0, plug:parameter_count() - 1 do\n"
      << "    if plug:parameter_is_input(i) then\n"
      << "      local v = ARDOUR.LuaAPI.get_processor_param(proc, i)\n"
      << "      print('HLVD param|' .. i .. '|' .. plug:parameter_label(i))\n"
      << "      print(string.format('HLVD value|%d|%.17g', i, v))\n"
      << "    end\n"
      << "  end\n"
      << "end\n";
    return s;
}

juce::String createScript (const juce::File& sessionDir)
{
    juce::String s = luaPrelude (sessionDir);
    s << "assert(create_session(SESSION_DIR, \"halvane\", " << sampleRate << "), 'no session')\n"
      << "tl = Session:new_audio_track(2, 2, nil, 1, \"Line\", ARDOUR.PresentationInfo.max_order,"
         " ARDOUR.TrackMode.Normal, true, false)\n"
      << "track = tl:front()\n"
      << "track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, "
         "PBD.GroupControlDisposition.NoGroup)\n"
      << "proc = ARDOUR.LuaAPI.new_plugin(Session, \"Halvane Dropout Effect\", ARDOUR.PluginType.VST3, "
         "\"\")\n"
      << "assert(not proc:isnil(), 'plug-in not found')\n"
      << "assert(track:add_processor_by_index(proc, 0, nil, true) == 0, 'insert failed')\n"
      << "plug = proc:to_insert():plugin(0)\n"
      << "program = plug:preset_by_label(\"" << programName << "\")\n"
      << "assert(program, 'the factory program is not offered')\n"
      << "assert(plug:load_preset(program), 'the program did not load')\n"
      << "settle()\n";
    for (const auto& [index, value] : settings)
        s << "assert(ARDOUR.LuaAPI.set_processor_param(proc, " << index << ", " << juce::String (value, 9)
          << "))\n";
    s << "settle()\n"
      << "export('wet')\n"
      << "report(proc)\n"
      << "assert(Session:save_state(\"\", false, false, false, false, false) == 0, 'save failed')\n"
      << "finish('create')\n";
    return s;
}

/** A fresh process loads the saved session and exports one take; `setup` prepares the take. */
juce::String takeScript (const juce::File& sessionDir, const juce::String& take, const juce::String& setup)
{
    juce::String s = luaPrelude (sessionDir);
    s << "assert(load_session(SESSION_DIR, \"halvane\"), 'could not load the session')\n"
      << "route = Session:route_by_name(\"Line\")\n"
      << "assert(not route:isnil(), 'track missing')\n"
      << "proc = route:nth_plugin(0)\n"
      << "assert(not proc:isnil(), 'plug-in missing after reload')\n"
      << "report(proc)\n"
      << setup << "settle()\n"
      << "export('" << take << "')\n"
      << "finish('" << take << "')\n";
    return s;
}

/** One Ardour round for the whole suite: every test reads what it left behind. */
class ArdourSession : public ::testing::Test
{
protected:
    static inline std::unique_ptr<juce::TemporaryFile> root;
    static inline juce::File home, sessionDir, exportsDir;
    static constexpr int maxAttempts = 5;
    static inline RunResult scan, createRun, reloadRun, bypassedRun, dryRun, damagedRuns[2];

    static void SetUpTestSuite()
    {
        if (!ardourAvailable())
            return;

        // HLVD_DAW_KEEP=<folder> keeps the session, scripts and exports for a person to look at.
        const auto keep = juce::SystemStats::getEnvironmentVariable ("HLVD_DAW_KEEP", {});
        root = std::make_unique<juce::TemporaryFile> ("hlvd-ardour");
        const auto dir = keep.isNotEmpty() ? juce::File (keep) : root->getFile();
        dir.deleteRecursively();
        dir.createDirectory();
        home = dir.getChildFile ("home");
        sessionDir = dir.getChildFile ("session");
        exportsDir = dir.getChildFile ("exports");
        exportsDir.createDirectory();

        // Ardour finds VST3 bundles in ~/.vst3 and trusts a scan only if it is newer than the bundle.
        const juce::File source (HLVD_TEST_VST3_BUNDLE);
        const auto bundle = home.getChildFile (".vst3").getChildFile (source.getFileName());
        bundle.getParentDirectory().createDirectory();
        source.copyDirectoryTo (bundle);
        const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
        for (const auto& entry :
             juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (past);

        writeFloatExportPreset (home);
        scan = ardour (
            {"LD_LIBRARY_PATH=/usr/lib/ardour7", vst3Scanner.getFullPathName(), bundle.getFullPathName()});

        createRun = runScript ("create", createScript (sessionDir), [] { sessionDir.deleteRecursively(); });
        reloadRun = runScript ("reloaded", takeScript (sessionDir, "reloaded", {}));
        bypassedRun =
            runScript ("bypassed", takeScript (sessionDir, "bypassed",
                                               "assert(ARDOUR.LuaAPI.set_processor_param(proc, 11, 1.0))\n"));
        // The host passes the signal around a deactivated plug-in: the dry take of the same track.
        dryRun = runScript ("dry", takeScript (sessionDir, "dry", "proc:deactivate()\n"));

        // Damage and noise bring every effect, filter and noise source into the sound.
        const juce::String damage = "assert(ARDOUR.LuaAPI.set_processor_param(proc, 2, 0.6))\n"
                                    "assert(ARDOUR.LuaAPI.set_processor_param(proc, 12, 0.8))\n";
        for (int i = 0; i < 2; ++i)
            damagedRuns[i] = runScript ("damaged" + juce::String (i),
                                        takeScript (sessionDir, "damaged" + juce::String (i), damage));

        std::cout << "Ardour runs needed: create " << createRun.attempts << ", reloaded "
                  << reloadRun.attempts << ", bypassed " << bypassedRun.attempts << ", dry "
                  << dryRun.attempts << std::endl;
    }

    /** Runs a command with the suite's home folder and no display: the session tool is headless. */
    static RunResult ardour (juce::StringArray command)
    {
        // Not merely unset: the plug-in's framework then tries ":0", which another test's private
        // X server may hold for a moment, and Ardour dies when that server goes away. A name no X
        // server can have keeps the plug-in headless.
        juce::StringArray full{"/usr/bin/env", "DISPLAY=:hlvd-headless", "HOME=" + home.getFullPathName()};
        full.addArray (command);
        return run (full, 300000);
    }

    /** Ardour 7.3's session tool dies now and then inside its own export code, also with no
        plug-in loaded at all, so a step that died before it reported its end is run again. */
    static RunResult runScript (
        const juce::String& step, const juce::String& script, std::function<void()> beforeEachTry = [] {})
    {
        const auto file = home.getSiblingFile (step + ".lua");
        file.replaceWithText (script);
        RunResult r;
        for (int attempt = 1; attempt <= maxAttempts; ++attempt)
        {
            beforeEachTry();
            exportsDir.getChildFile (step + ".wav").deleteFile();
            r = ardour ({ardourLua.getFullPathName(), file.getFullPathName()});
            r.attempts = attempt;
            if (r.output.contains ("HLVD done|" + step))
                break;
        }
        return r;
    }

    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override
    {
        if (!ardourAvailable())
        {
            if (juce::SystemStats::getEnvironmentVariable ("HLVD_REQUIRE_ARDOUR", {}).isNotEmpty())
                FAIL() << "Ardour 7 is required here but " << ardourLua.getFullPathName() << " is missing";
            GTEST_SKIP() << "Ardour 7 is not installed (package ardour): the DAW test does not run here";
        }
        ASSERT_TRUE (scan.output.contains ("Found Plugin: Halvane Dropout Effect")) << scan.output;
        for (const auto* step :
             {&createRun, &reloadRun, &bypassedRun, &dryRun, &damagedRuns[0], &damagedRuns[1]})
            ASSERT_TRUE (step->output.contains ("HLVD done|")) << step->output;
    }

    static Audio exported (const juce::String& name)
    {
        return readWav (exportsDir.getChildFile (name + ".wav"));
    }
};
} // namespace

TEST_F (ArdourSession, ReportsTheNameMakerAndParametersInOrder)
{
    const auto plugin = reported (createRun.output, "plugin");
    ASSERT_EQ (plugin.size(), 1u);
    EXPECT_EQ (plugin[0][0], "Halvane Dropout Effect");
    EXPECT_EQ (plugin[0][1], "Brevmoor");

    const juce::StringArray expected{"Chance", "Length", "Damage", "Mix",    "Type",   "Trigger", "Grid",
                                     "Stereo", "Seed",   "Input",  "Output", "Bypass", "Noise"};
    juce::StringArray names;
    for (const auto& row : reported (createRun.output, "param"))
        names.add (row[1]);
    // Ardour may list the host-only controller parameters after ours; ours come first, in order.
    ASSERT_GE (names.size(), expected.size()) << createRun.output;
    names.removeRange (expected.size(), names.size());
    EXPECT_EQ (names, expected);
}

TEST_F (ArdourSession, ExportDropsOutAtTheRateTheChancePromises)
{
    const auto dry = exported ("dry");
    const auto wet = exported ("wet");
    ASSERT_TRUE (dry.ok && wet.ok);
    ASSERT_EQ (wet.buffer.getNumSamples(), sampleRate * exportSeconds);

    const float level = dry.buffer.getSample (0, sampleRate);
    ASSERT_GT (level, 0.1f) << "the dummy input should deliver a steady signal";
    EXPECT_EQ (countGaps (dry.buffer, 0, level), 0);

    // The program's chance came through the host unchanged.
    EXPECT_NEAR (reportedValues (createRun.output).at (0), programChance, 1e-6);

    // Free-running starts average 4 x chance per second while the line is open, and each 100 ms
    // event (on average) keeps it closed; the band leaves room for about two standard deviations.
    const double rate = 4.0 * programChance;
    const double expected = exportSeconds * rate / (1.0 + rate * 0.1);
    const int gaps = countGaps (wet.buffer, 0, level);
    EXPECT_GE (gaps, (int) (0.4 * expected)) << gaps << " gaps";
    EXPECT_LE (gaps, (int) (1.6 * expected)) << gaps << " gaps";
    EXPECT_EQ (countGaps (wet.buffer, 1, level), gaps) << "stereo is off: both channels drop together";
}

TEST_F (ArdourSession, BypassedExportEqualsTheDrySignal)
{
    const auto dry = exported ("dry");
    const auto bypassed = exported ("bypassed");
    ASSERT_TRUE (dry.ok && bypassed.ok);
    expectIdentical (dry, bypassed);
}

TEST_F (ArdourSession, ReloadedSessionRestoresParametersAndSound)
{
    EXPECT_EQ (reported (createRun.output, "program").at (0)[0], programName);
    EXPECT_EQ (reported (reloadRun.output, "program").at (0)[0], programName);

    const auto before = reportedValues (createRun.output);
    const auto after = reportedValues (reloadRun.output);
    ASSERT_EQ (before.size(), after.size());
    // The host gets back the very values it had, to the last bit of the plug-in's float: the seed's
    // host value, seed 77 as the host works it out, once came back one float step off.
    for (const auto& [index, value] : before)
        EXPECT_EQ ((float) after.at (index), (float) value) << "parameter " << index;
    for (const auto& [index, value] : settings)
        EXPECT_NEAR (after.at (index), value, 1e-6) << "parameter " << index;

    // Ardour resets no plug-in before an export and the plug-in runs free while the transport
    // stands, but the transport start restarts its lanes: both takes agree from the first sample.
    const auto first = exported ("wet");
    const auto second = exported ("reloaded");
    ASSERT_TRUE (first.ok && second.ok);
    expectIdentical (first, second);
}

TEST_F (ArdourSession, ADamagedNoisyLineRepeatsFromTheFirstSampleToo)
{
    const auto clean = exported ("reloaded");
    const auto first = exported ("damaged0");
    const auto second = exported ("damaged1");
    ASSERT_TRUE (clean.ok && first.ok && second.ok);

    bool damaged = false;
    for (int i = 0; i < clean.buffer.getNumSamples() && !damaged; ++i)
        damaged = clean.buffer.getSample (0, i) != first.buffer.getSample (0, i);
    ASSERT_TRUE (damaged) << "damage and noise did not reach the take";

    expectIdentical (first, second);
}
