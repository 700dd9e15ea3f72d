// The built bundle as another desktop meets it: what its module needs from the system to load,
// what it shows the host's process, how it runs where libcurl is missing, and what
// `cmake --install` makes of it.
#include "host/HostTestSupport.h"
#include "host/SharedObject.h"
#include "support/WithoutLibcurl.h"
#include "tools/hlvd-host/HostKit.h"

#include <gtest/gtest.h>

namespace
{
using hlvdtest::runProgram;
using hosttest::bundlePath;
using hosttest::hostToolWindowless;
using hosttest::hostToolWithoutDisplay;
using hosttest::panelShare;
using hosttest::SharedObject;

// The newest versions of the C and C++ runtime the README promises the bundle runs with.
const juce::String newestGlibc{"GLIBC_2.35"}, newestGlibcxx{"GLIBCXX_3.4.30"}, newestCxxAbi{"CXXABI_1.3.13"};

SharedObject builtModule()
{
    const auto module = hosttest::moduleOfBundle (juce::File (bundlePath));
    auto so = SharedObject::read (module);
    EXPECT_TRUE (so.ok) << module.getFullPathName() << ": " << so.error;
    return so;
}

// "GLIBC_2.35" -> {2, 35}
juce::Array<int> versionNumbers (const juce::String& version)
{
    juce::Array<int> numbers;
    for (const auto& part :
         juce::StringArray::fromTokens (version.fromFirstOccurrenceOf ("_", false, false), ".", {}))
        numbers.add (part.getIntValue());
    return numbers;
}

bool newerThan (const juce::String& version, const juce::String& limit)
{
    const auto a = versionNumbers (version), b = versionNumbers (limit);
    for (int i = 0; i < std::max (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return false;
}

float peakOf (const juce::File& wav)
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    if (hlvdhost::readWav (wav, audio, rate).failed() || audio.getNumSamples() == 0)
        return -1.0f;
    return audio.getMagnitude (0, audio.getNumSamples());
}

/** A folder of the test's own under this run's HOME, removed at the end. */
struct Scratch
{
    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }
    const juce::File dir = juce::File ("~").getNonexistentChildFile ("bundle", "");
};
} // namespace

TEST (Bundle, NeedsNoLibraryBeyondTheRuntimeAndWhatEveryX11DesktopHas)
{
    const juce::StringArray desktop{"libc.so.6", "libm.so.6",      "libstdc++.so.6", "libgcc_s.so.1",
                                    "libz.so.1", "libpng16.so.16", "libjpeg.so.62",  "libfreetype.so.6"};
    // A sanitizer build's module needs the sanitizers' runtimes too (-DHLVD_SANITIZE=address,undefined).
    juce::StringArray sanitizers;
    for (const auto& name : juce::StringArray::fromTokens (HLVD_TEST_SANITIZERS, ",", {}))
        sanitizers.add (name == "undefined" ? juce::String ("libubsan")
                                            : "lib" + name.substring (0, 1) + "san");

    const auto so = builtModule();
    ASSERT_TRUE (so.ok);
    EXPECT_TRUE (so.needed.contains ("libc.so.6")) << "the reader found no needs at all";
    for (const auto& library : so.needed)
        EXPECT_TRUE (desktop.contains (library) || library.startsWith ("ld-linux") ||
                     sanitizers.contains (library.upToFirstOccurrenceOf (".so", false, false)))
            << library << " is needed to load, and a desktop may not have it";
}

TEST (Bundle, NeedsNoNewerCOrCxxRuntimeThanTheReadmeStates)
{
    const auto so = builtModule();
    ASSERT_TRUE (so.ok);
    ASSERT_TRUE (so.versionsNeeded.count ("libc.so.6"));
    for (const auto& [library, versions] : so.versionsNeeded)
        for (const auto& version : versions)
            for (const auto& limit : {newestGlibc, newestGlibcxx, newestCxxAbi})
            {
                if (version.upToFirstOccurrenceOf ("_", false, false) ==
                    limit.upToFirstOccurrenceOf ("_", false, false))
                {
                    EXPECT_FALSE (newerThan (version, limit))
                        << library << " is needed at " << version << ", newer than " << limit;
                }
            }
}

TEST (Bundle, ShowsTheHostOnlyTheThreeVst3EntryPoints)
{
    auto so = builtModule();
    ASSERT_TRUE (so.ok);
    so.exported.sort (false);
    EXPECT_EQ (so.exported.joinIntoString (" "), "GetPluginFactory ModuleEntry ModuleExit");
}

TEST (BundleWithoutLibcurl, LoadsListsItsThirteenParametersAndRendersAsItDoesWithIt)
{
    const hlvdtest::WithoutLibcurl without;
    HLVD_NEED_A_DESKTOP_WITHOUT_LIBCURL (without)
    const Scratch scratch;

    const auto info = without.run (hostToolWindowless ({"info", bundlePath}));
    ASSERT_EQ (info.exitCode, 0) << info.output;
    EXPECT_TRUE (info.output.contains ("\nParameters: 13 ")) << info.output;

    const juce::StringArray render{"render",     bundlePath, "--demo-seconds", "2", "--param",
                                   "chance=100", "--note",   "0.5:1",          "-o"};
    const auto withoutFile = scratch.dir.getChildFile ("without.wav");
    const auto withFile = scratch.dir.getChildFile ("with.wav");
    auto args = render;
    args.add (withoutFile.getFullPathName());
    const auto rendered = without.run (hostToolWindowless (args));
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    args = render;
    args.add (withFile.getFullPathName());
    const auto renderedWith = runProgram (hostToolWindowless (args));
    ASSERT_EQ (renderedWith.exitCode, 0) << renderedWith.output;

    EXPECT_GT (peakOf (withoutFile), 0.01f);
    juce::MemoryBlock a, b;
    ASSERT_TRUE (withoutFile.loadFileAsData (a) && withFile.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "the render differs from the one made where libcurl is there";
}

TEST (BundleWithoutLibcurl, ChecksForUpdatesToTheNoAnswerCard)
{
    const hlvdtest::WithoutLibcurl without;
    HLVD_NEED_A_DESKTOP_WITHOUT_LIBCURL (without)
    const Scratch scratch;
    const auto png = scratch.dir.getChildFile ("card.png");

    // The preset menu's last item is "Check for updates...".
    const auto run = without.run (
        hostToolWithoutDisplay ({"screenshot", bundlePath, "-o", png.getFullPathName(), "--settle", "1.5",
                                 "--click-canvas", "304,20", "--key", "Up", "--key", "Return"}));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("JUCE Assertion failure")) << run.output;

    // The card's ground beside its text, where the scene shows without it.
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_EQ (image.getWidth(), 960) << run.output;
    EXPECT_GT (panelShare (image, {256, 260, 16, 80}), 0.9f) << "no card";
}

TEST (BundleInstall, LandsUnderTheGivenPrefixOrDestdirStrippedAndLoads)
{
    const Scratch scratch;
    const juce::String cmake{HLVD_TEST_CMAKE}, build{HLVD_TEST_BUILD_DIR};
    const juce::String inBundle =
        juce::String (HLVD_TEST_VST3_INSTALL_DIR) + "/" + juce::File (bundlePath).getFileName() +
        "/Contents/" +
        hosttest::moduleOfBundle (juce::File (bundlePath))
            .getRelativePathFrom (juce::File (bundlePath).getChildFile ("Contents"));

    const auto prefix = scratch.dir.getChildFile ("prefix");
    // A prefix that exists nowhere: DESTDIR must hold everything.
    const juce::String elsewhere = "/" + scratch.dir.getFileName() + "-nowhere";
    const auto stage = scratch.dir.getChildFile ("stage");

    struct Case
    {
        const char* what;
        juce::StringArray command;
        juce::File module;
    };
    const Case cases[] = {
        {"--prefix",
         {cmake, "--install", build, "--component", "vst3", "--prefix", prefix.getFullPathName()},
         prefix.getChildFile (inBundle)},
        {"DESTDIR",
         {"/usr/bin/env", "DESTDIR=" + stage.getFullPathName(), cmake, "--install", build, "--component",
          "vst3", "--prefix", elsewhere},
         stage.getFullPathName() + elsewhere + "/" + inBundle},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto installed = runProgram (c.command);
        ASSERT_EQ (installed.exitCode, 0) << installed.output;
        ASSERT_TRUE (c.module.existsAsFile()) << c.module.getFullPathName() << "\n" << installed.output;

        const auto so = SharedObject::read (c.module);
        ASSERT_TRUE (so.ok) << so.error;
        for (const auto& section : so.sections)
            EXPECT_FALSE (section.startsWith (".debug") || section == ".symtab") << section;

        const auto bundle = c.module.getParentDirectory().getParentDirectory().getParentDirectory();
        const auto info = runProgram (hostToolWindowless ({"info", bundle.getFullPathName()}));
        EXPECT_EQ (info.exitCode, 0) << info.output;
        EXPECT_TRUE (info.output.contains ("\nParameters: 13 ")) << info.output;
    }
    EXPECT_FALSE (juce::File (elsewhere).exists());
}

TEST (BundleInstall, RefusesAnInstallFolderOutsideThePrefix)
{
    const Scratch scratch;
    const auto configured = runProgram ({HLVD_TEST_CMAKE, "-S", HLVD_TEST_SOURCE_DIR, "-B",
                                         scratch.dir.getFullPathName(), "-G", HLVD_TEST_CMAKE_GENERATOR,
                                         "-DHLVD_BUILD_TESTS=OFF", "-DHLVD_VST3_INSTALL_DIR=/opt/vst3"});
    EXPECT_NE (configured.exitCode, 0) << configured.output;
    EXPECT_TRUE (
        configured.output.contains ("HLVD_VST3_INSTALL_DIR is /opt/vst3, but it must be a folder under"))
        << configured.output;
}
