// Drives the built VST3 through Ardour's headless Lua session tool: scan, insert, automate through
// the host's normalised values, export, save, reload in a fresh process and export again.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
const juce::File ardourLua { "/usr/bin/ardour7-lua" };
const juce::File vst3Scanner { "/usr/lib/ardour7/ardour-vst3-scanner" };
constexpr int sampleRate = 48000;
constexpr int exportSeconds = 10;

// A factory program whose cuts are clean silence (no line damage, no noise), so gaps can be counted.
const char* const programName = "Signal / Clean Cuts";
constexpr float programChance = 0.35f;
constexpr int seedValue = 77;

// Set through the host on top of the program, as normalised values.
const std::vector<std::pair<int, double>> settings = {
    { 6, 0.0 },                             // grid off
    { 8, (seedValue - 1) / 9998.0 },        // seed
};

bool ardourAvailable()
{
    return ardourLua.existsAsFile() && vst3Scanner.existsAsFile();
}

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult run (const juce::StringArray& args, int timeoutMs)
{
    juce::ChildProcess child;
    RunResult r;
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        r.output = "could not start " + args[0];
        return r;
    }
    r.output = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (timeoutMs))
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
            auto fields = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("|", false, false), "|", "");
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
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return a;
    a.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    a.ok = reader->read (&a.buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return a;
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

// Ardour's own WAV preset dithers, which would make two takes differ; this one writes floats as they are.
const char* const floatPresetId = "5e0b4c0e-8d3f-4a59-9a57-2f1f6c1e7a01";

void writeFloatExportPreset (const juce::File& home)
{
    const auto file = home.getChildFile (".config/ardour7/export/hlvd-float.preset");
    file.getParentDirectory().createDirectory();
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          << "<ExportPreset id=\"" << floatPresetId << "\" name=\"Float WAV\">\n"
                          // Ardour's "BWAV 32float Export" format: 32-bit float, no dither.
                          << "  <ExportFormat id=\"20b4ab09-6452-4cb3-bd66-b921cdbd2942\"/>\n"
                          << "  <ExportFilename>\n"
                          << "    <Folder relative=\"1\" path=\"export\"/>\n"
                          << "    <Field name=\"timespan\" enabled=\"1\"/>\n"
                          << "  </ExportFilename>\n"
                          << "</ExportPreset>\n";
    file.replaceWithText (xml);
}

juce::String luaPrelude (const juce::File& sessionDir)
{
    juce::String s;
    s << "local backend = AudioEngine:set_backend(\"None (Dummy)\", \"\", \"\")\n"
      << "assert(backend, 'no dummy backend')\n"
      << "assert(backend:set_device_name(\"DC -6dBFS (+.5)\") == 0, 'no steady input')\n"
      << "local SESSION_DIR = " << sessionDir.getFullPathName().quoted() << "\n"
      << "local OUT_DIR = " << sessionDir.getSiblingFile ("exports").getFullPathName().quoted() << "\n"
      << "local function export(name)\n"
      << "  local e = Session:simple_export()\n"
      << "  assert(e:set_preset(\"" << floatPresetId << "\"), 'no float WAV preset')\n"
      << "  e:set_folder(OUT_DIR)\n"
      << "  e:set_name(name)\n"
      << "  e:set_range(0, " << sampleRate * exportSeconds << ")\n"
      << "  assert(e:run_export(), 'export failed: ' .. name)\n"
      << "  print('HLVD exported|' .. name)\n"
      // Ardour 7.3 frees an export's profile wrongly when Lua collects it while the session
      // closes; collect it now, while the session still stands.
      << "  e = nil\n"
      << "  collectgarbage()\n"
      << "end\n"
      // The host hands parameter changes to the plug-in with the next processed block.
      << "local function settle() os.execute('sleep 0.5') end\n"
      << "local function finish(what)\n"
      << "  collectgarbage()\n"
      << "  close_session()\n"
      << "  print('HLVD done|' .. what)\n"
      << "  quit()\n"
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
      << "      print(string.format('HLVD value|%d|%.9f', i, v))\n"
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
      << "track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)\n"
      << "proc = ARDOUR.LuaAPI.new_plugin(Session, \"Halvane Dropout Effect\", ARDOUR.PluginType.VST3, \"\")\n"
      << "assert(not proc:isnil(), 'plug-in not found')\n"
      << "assert(track:add_processor_by_index(proc, 0, nil, true) == 0, 'insert failed')\n"
      // Ardour 7.3 crashes when a VST3 is inserted after an export, so the dry take is exported
      // with the inserted plug-in deactivated (the host passes the signal around it).
      << "proc:deactivate()\n"
      << "export('dry')\n"
      << "proc:activate()\n"
      << "local plug = proc:to_insert():plugin(0)\n"
      << "local program = plug:preset_by_label(\"" << programName << "\")\n"
      << "assert(program, 'the factory program is not offered')\n"
      << "assert(plug:load_preset(program), 'the program did not load')\n"
      << "settle()\n";
    for (const auto& [index, value] : settings)
        s << "assert(ARDOUR.LuaAPI.set_processor_param(proc, " << index << ", " << juce::String (value, 9) << "))\n";
    s << "assert(ARDOUR.LuaAPI.set_processor_param(proc, 11, 1.0))\n"
      << "settle()\n"
      << "export('bypassed')\n"
      << "assert(ARDOUR.LuaAPI.set_processor_param(proc, 11, 0.0))\n"
      << "settle()\n"
      << "export('wet')\n"
      << "export('wet-again')\n"
      << "report(proc)\n"
      << "assert(Session:save_state(\"\", false, false, false, false, false) == 0, 'save failed')\n"
      << "tl, track, proc = nil, nil, nil\n"
      << "finish('create')\n";
    return s;
}

juce::String reloadScript (const juce::File& sessionDir)
{
    juce::String s = luaPrelude (sessionDir);
    s << "assert(load_session(SESSION_DIR, \"halvane\"), 'could not load the session')\n"
      << "route = Session:route_by_name(\"Line\")\n"
      << "assert(not route:isnil(), 'track missing')\n"
      << "proc = route:nth_plugin(0)\n"
      << "assert(not proc:isnil(), 'plug-in missing after reload')\n"
      << "report(proc)\n"
      << "export('reloaded')\n"
      << "route, proc = nil, nil\n"
      << "finish('reload')\n";
    return s;
}

/** One Ardour round for the whole suite: every test reads what it left behind. */
class ArdourSession : public ::testing::Test
{
protected:
    static inline std::unique_ptr<juce::TemporaryFile> root;
    static inline juce::File home, sessionDir, exportsDir;
    static inline RunResult scan, create, reload;

    static void SetUpTestSuite()
    {
        if (! ardourAvailable())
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
        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (past);

        writeFloatExportPreset (home);
        const juce::String env = "HOME=" + home.getFullPathName();
        scan = run ({ "/usr/bin/env", env, "LD_LIBRARY_PATH=/usr/lib/ardour7", vst3Scanner.getFullPathName(),
                      bundle.getFullPathName() },
                    120000);

        const auto createLua = dir.getChildFile ("create.lua");
        createLua.replaceWithText (createScript (sessionDir));
        create = run ({ "/usr/bin/env", env, ardourLua.getFullPathName(), createLua.getFullPathName() }, 300000);

        const auto reloadLua = dir.getChildFile ("reload.lua");
        reloadLua.replaceWithText (reloadScript (sessionDir));
        reload = run ({ "/usr/bin/env", env, ardourLua.getFullPathName(), reloadLua.getFullPathName() }, 300000);
    }

    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override
    {
        if (! ardourAvailable())
        {
            if (juce::SystemStats::getEnvironmentVariable ("HLVD_REQUIRE_ARDOUR", {}).isNotEmpty())
                FAIL() << "Ardour 7 is required here but " << ardourLua.getFullPathName() << " is missing";
            GTEST_SKIP() << "Ardour 7 is not installed (package ardour): the DAW test does not run here";
        }
        ASSERT_TRUE (scan.output.contains ("Found Plugin: Halvane Dropout Effect")) << scan.output;
        ASSERT_TRUE (create.output.contains ("HLVD done|create")) << create.output;
    }

    static Audio exported (const juce::String& name) { return readWav (exportsDir.getChildFile (name + ".wav")); }
};
} // namespace

TEST_F (ArdourSession, ReportsTheNameMakerAndParametersInOrder)
{
    const auto plugin = reported (create.output, "plugin");
    ASSERT_EQ (plugin.size(), 1u);
    EXPECT_EQ (plugin[0][0], "Halvane Dropout Effect");
    EXPECT_EQ (plugin[0][1], "Brevmoor");

    const juce::StringArray expected { "Chance", "Length", "Damage", "Mix",    "Type",   "Trigger", "Grid",
                                       "Stereo", "Seed",   "Input",  "Output", "Bypass", "Noise" };
    juce::StringArray names;
    for (const auto& row : reported (create.output, "param"))
        names.add (row[1]);
    // Ardour may list the host-only controller parameters after ours; ours come first, in order.
    ASSERT_GE (names.size(), expected.size()) << create.output;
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
    EXPECT_NEAR (reportedValues (create.output).at (0), programChance, 1e-6);

    // Free-running starts average 4 x chance per second while the line is open, and each 100 ms
    // event (on average) keeps it closed; the band leaves room for about two standard deviations.
    const double rate = 4.0 * programChance;
    const double expected = exportSeconds * rate / (1.0 + rate * 0.1);
    const int gaps = countGaps (wet.buffer, 0, level);
    EXPECT_GE (gaps, (int) (0.4 * expected)) << gaps << " gaps";
    EXPECT_LE (gaps, (int) (1.6 * expected)) << gaps << " gaps";
    EXPECT_EQ (countGaps (wet.buffer, 1, level), gaps) << "stereo is off: both channels drop together";
}

TEST_F (ArdourSession, RepeatedExportIsIdentical)
{
    const auto a = exported ("wet");
    const auto b = exported ("wet-again");
    ASSERT_TRUE (a.ok && b.ok);
    ASSERT_EQ (a.buffer.getNumSamples(), b.buffer.getNumSamples());
    for (int ch = 0; ch < a.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < a.buffer.getNumSamples(); ++i)
            ASSERT_EQ (a.buffer.getSample (ch, i), b.buffer.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (ArdourSession, BypassedExportEqualsTheDrySignal)
{
    const auto dry = exported ("dry");
    const auto bypassed = exported ("bypassed");
    ASSERT_TRUE (dry.ok && bypassed.ok);
    ASSERT_EQ (dry.buffer.getNumSamples(), bypassed.buffer.getNumSamples());
    for (int ch = 0; ch < dry.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < dry.buffer.getNumSamples(); ++i)
            ASSERT_EQ (dry.buffer.getSample (ch, i), bypassed.buffer.getSample (ch, i))
                << "channel " << ch << " sample " << i;
}

TEST_F (ArdourSession, ReloadedSessionRestoresParametersAndSound)
{
    ASSERT_TRUE (reload.output.contains ("HLVD done|reload")) << reload.output;

    EXPECT_EQ (reported (create.output, "program").at (0)[0], programName);
    EXPECT_EQ (reported (reload.output, "program").at (0)[0], programName);

    const auto before = reportedValues (create.output);
    const auto after = reportedValues (reload.output);
    ASSERT_EQ (before.size(), after.size());
    for (const auto& [index, value] : before)
        EXPECT_NEAR (after.at (index), value, 1e-6) << "parameter " << index;
    for (const auto& [index, value] : settings)
        EXPECT_NEAR (after.at (index), value, 1e-6) << "parameter " << index;

    const auto first = exported ("wet");
    const auto second = exported ("reloaded");
    ASSERT_TRUE (first.ok && second.ok);
    ASSERT_EQ (first.buffer.getNumSamples(), second.buffer.getNumSamples());
    for (int ch = 0; ch < first.buffer.getNumChannels(); ++ch)
        for (int i = 0; i < first.buffer.getNumSamples(); ++i)
            ASSERT_EQ (first.buffer.getSample (ch, i), second.buffer.getSample (ch, i))
                << "channel " << ch << " sample " << i;
}
