#include "TestSigning.h"
#include "update/Platform.h"
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevmoor::update;

TEST (Platform, NamesAndSuffixesFollowTheKey)
{
    const struct
    {
        const char *key, *name, *file;
    } cases[] = {
        {"mac-universal", "macOS", "HalvaneDropout-1.2.0.pkg"},
        {"win-x64", "Windows", "HalvaneDropout-1.2.0-Setup.exe"},
        {"linux-x64", "Linux", "HalvaneDropout-1.2.0.tar.gz"},
        {"win-arm64", "Windows", "HalvaneDropout-1.2.0-Setup.exe"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_EQ (platformName (c.key), c.name);
        EXPECT_EQ (installerFileName ("HalvaneDropout", *Version::parse ("01.2.0"), c.key), c.file);
    }
    EXPECT_EQ (thisPlatformKey(), "linux-x64");
}

TEST (Platform, ReadsTheSystemVersionFromItsName)
{
    const struct
    {
        const char* name;
        const char* version; // null: unknown
    } cases[] = {
        {"Mac OSX 14.2", "14.2"},      {"Windows 10", "10"},       {"Windows 8.1", "8.1"},
        {"Windows", nullptr},          {"Linux", nullptr},         {"", nullptr},
        {"Mac OSX 14.2 beta", "14.2"}, {"Windows 10 1a", nullptr}, // the last word that begins with a digit
                                                                   // decides, and it is no version
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto v = osVersionFromName (c.name);
        ASSERT_EQ (v.has_value(), c.version != nullptr);
        if (v)
        {
            EXPECT_EQ (v->toString(), c.version);
        }
    }
}

TEST (Platform, ManifestAddressMustBeHttpsOnItsOwnHost)
{
    EXPECT_TRUE (
        UpdateChecker::urlAllowedForManifest ("https://download.brevmoor.com/updates/manifest.json", false));
    EXPECT_TRUE (UpdateChecker::urlAllowedForManifest (
        "https://Download.Brevmoor.com:443/updates/manifest.json", false));
    EXPECT_FALSE (
        UpdateChecker::urlAllowedForManifest ("http://download.brevmoor.com/updates/manifest.json", false));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest (
        "https://download.brevmoor.com:8443/updates/manifest.json", false));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest (
        "https://u@download.brevmoor.com/updates/manifest.json", false));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest ("http://127.0.0.1:9/updates/manifest.json", false));
    EXPECT_TRUE (UpdateChecker::urlAllowedForManifest ("http://127.0.0.1:9/updates/manifest.json", true));
    EXPECT_TRUE (UpdateChecker::Service::standard().listAddress.endsWith ("/updates/manifest.json"));
    EXPECT_TRUE (
        UpdateChecker::urlAllowedForManifest (UpdateChecker::Service::standard().listAddress, false));
}

TEST (Platform, Sha256IsStreamedOverTheWholeFile)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sha");
    dir.createDirectory();
    const auto abc = dir.getChildFile ("abc");
    abc.replaceWithText ("abc");
    EXPECT_EQ (sha256Of (abc), updatetest::kDigestOfAbc);

    // Larger than one read, with a tail, so every piece counts.
    juce::MemoryBlock big (3 * 65536 + 17);
    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) (i * 7 + 3);
    const auto bigFile = dir.getChildFile ("big");
    bigFile.replaceWithData (big.getData(), big.getSize());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, static_cast<const unsigned char*> (big.getData()), big.getSize());
    EXPECT_EQ (sha256Of (bigFile), juce::String::toHexString (digest, sizeof (digest), 0));

    EXPECT_EQ (sha256Of (dir.getChildFile ("missing")), "");

    // A worker that was asked to stop gives up: an installer of a few GiB takes a while to hash.
    EXPECT_EQ (sha256Of (bigFile, [] { return true; }), "");
    struct Worker : juce::Thread
    {
        explicit Worker (const juce::File& f)
            : juce::Thread ("hash")
            , file (f)
        {
        }
        void run() override
        {
            signalThreadShouldExit();
            digest = sha256Of (file);
        }
        juce::File file;
        juce::String digest{"not run"};
    } worker (bigFile);
    ASSERT_TRUE (worker.startThread());
    ASSERT_TRUE (worker.waitForThreadToExit (10000));
    EXPECT_EQ (worker.digest, "");
    dir.deleteRecursively();
}

TEST (Platform, DownloadFoldersAreNewAndDistinct)
{
    const auto a = makeDownloadFolder ("HalvaneDropout");
    const auto b = makeDownloadFolder ("HalvaneDropout");
    EXPECT_NE (a, b);
    for (const auto& f : {a, b})
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_TRUE (f.isDirectory());
        EXPECT_EQ (f.getParentDirectory(), updatesFolder());
        EXPECT_TRUE (f.getFileName().startsWith ("HalvaneDropout-"));
        EXPECT_TRUE (
            f.getFileName().fromFirstOccurrenceOf ("-", false, false).containsOnly ("0123456789abcdef"));
        EXPECT_EQ (f.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
    EXPECT_EQ (updatesFolder().getFileName(), "Brevmoor Updates");
    EXPECT_TRUE (updatesFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    a.deleteRecursively();
    b.deleteRecursively();
}

TEST (Platform, OnlyAFolderOfThisUsersOwnIsPrivate)
{
    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("private");
    const auto folder = tmp.getChildFile ("Brevmoor Updates");
    const auto target = tmp.getChildFile ("target");
    const auto chmodTo = [] (const juce::File& f, mode_t m)
    { return ::chmod (f.getFullPathName().toRawUTF8(), m) == 0; };

    const struct
    {
        const char* what;
        std::function<bool()> make; // false when this user cannot make it
        bool isPrivate;
        int modeAfter; // 0: not looked at
    } cases[] = {
        {"missing", [] { return true; }, true, 0700},
        {"ours, writable by others", [&] { return folder.createDirectory() && chmodTo (folder, 0777); }, true,
         0700},
        {"a link to a folder of ours",
         [&] { return target.createDirectory() && target.createSymbolicLink (folder, false); }, false, 0},
        {"a file", [&] { return folder.create(); }, false, 0},
        {"someone else's",
         [&] {
             return folder.createDirectory() &&
                    ::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
         },
         false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (tmp.createDirectory());
        if (c.make())
        {
            EXPECT_EQ (ensurePrivateFolder (folder), c.isPrivate);
            if (c.modeAfter != 0)
            {
                struct stat info;
                ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
                EXPECT_EQ ((int) (info.st_mode & 0777), c.modeAfter);
            }
        }
        else
        {
            EXPECT_NE (::geteuid(), 0u) << "only a user other than root may be unable to make it";
        }
        tmp.deleteRecursively();
    }
}

namespace
{
/** The processes, running or ended, whose parent is this process. */
int childrenOfThisProcess()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        if (!juce::String (entry.path().filename().string()).containsOnly ("0123456789"))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, the rest does not.
        std::ifstream in (entry.path() / "stat");
        const std::string stat ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        const auto fields = juce::StringArray::fromTokens (
            juce::String (stat).fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid())
            ++n;
    }
    return n;
}

/** Waits up to 5 s for every child of this process to be gone; false if one stays. */
bool noChildLeft()
{
    for (int i = 0; i < 500; ++i)
    {
        if (childrenOfThisProcess() == 0)
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}

/** A stand-in xdg-open in a folder of its own, which records the number of its arguments, its
    first argument and then what `moreLines` (shell commands) print, one line each. */
class FakeXdgOpen
{
public:
    explicit FakeXdgOpen (const juce::String& moreLines = {})
    {
        bin.createDirectory();
        record.deleteFile();
        const auto path = record.getFullPathName();
        bin.getChildFile ("xdg-open")
            .replaceWithText ("#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$1\"\n" + moreLines + "\n} > '" + path +
                                  ".part'\nmv '" + path + ".part' '" + path + "'\n",
                              false, false, "\n");
        bin.getChildFile ("xdg-open").setExecutePermission (true);
    }

    ~FakeXdgOpen()
    {
        bin.deleteRecursively();
        record.deleteFile();
    }

    /** Runs `fn` with the stand-in first on PATH. */
    template <typename Fn>
    auto onPath (Fn&& fn) const
    {
        const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        auto result = fn();
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        return result;
    }

    /** What the stand-in recorded, waiting up to 5 s for it; then ready for the next run. */
    juce::StringArray recorded() const
    {
        for (int i = 0; i < 5000 && !record.existsAsFile(); i += 10)
            juce::Thread::sleep (10);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        record.deleteFile();
        return lines;
    }

private:
    const juce::File tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::File bin = tmp.getChildFile ("fake-bin");
    const juce::File record = tmp.getChildFile ("xdg-open-args");
};

/** A folder holding an installer that would leave a mark if it ever ran. */
struct InstallerFolder
{
    InstallerFolder()
    {
        folder.createDirectory();
        installer.replaceWithText ("#!/bin/sh\ntouch '" + ran.getFullPathName() + "'\n", false, false, "\n");
        installer.setExecutePermission (true);
    }
    ~InstallerFolder() { folder.deleteRecursively(); }

    const juce::File tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::File folder = tmp.getChildFile ("a folder; $(touch pwned)");
    const juce::File installer = folder.getChildFile ("HalvaneDropout-1.2.0.tar.gz");
    const juce::File ran = tmp.getChildFile ("ran");
};
} // namespace

// The Linux hand-off opens the folder through xdg-open, passed as one argument and never through a
// shell; a stand-in xdg-open on PATH records what it was given. Once it has ended it is not left
// as a dead child of the host: the framework's child process is never reaped.
TEST (Platform, LinuxHandOffRevealsTheFolderAndNeverRunsTheFile)
{
    ASSERT_EQ (childrenOfThisProcess(), 0);
    const FakeXdgOpen xdgOpen;
    const InstallerFolder downloaded;

    EXPECT_EQ (xdgOpen.onPath ([&] { return launchInstaller (downloaded.installer); }), "");
    auto lines = xdgOpen.recorded();
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], downloaded.folder.getFullPathName());
    EXPECT_FALSE (downloaded.ran.exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_TRUE (noChildLeft());

    // Web pages go the same way.
    xdgOpen.onPath (
        []
        {
            openWebPage ("https://www.brevmoor.com/a page");
            return 0;
        });
    lines = xdgOpen.recorded();
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], "https://www.brevmoor.com/a page");
    EXPECT_TRUE (noChildLeft());

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", downloaded.tmp.getChildFile ("empty-path").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (launchInstaller (downloaded.installer), "Linux would not open the download folder");
    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

// The file manager may live on long after the host: it must not keep the host's files, sockets
// or devices open, as it would with every descriptor the host left inheritable.
TEST (Platform, TheStartedProgramHoldsNoneOfTheHostsFiles)
{
    const int hostsFile = ::open ("/dev/null", O_RDONLY); // inheritable, as many libraries leave theirs
    ASSERT_GE (hostsFile, 3);
    const FakeXdgOpen xdgOpen ("[ -e /proc/$$/fd/" + juce::String (hostsFile) +
                               " ] && echo held || echo closed");
    const InstallerFolder downloaded;

    EXPECT_EQ (xdgOpen.onPath ([&] { return launchInstaller (downloaded.installer); }), "");
    EXPECT_EQ (xdgOpen.recorded()[2], "closed");
    ::close (hostsFile);
}

// A host that leaves its children to the system (SIGCHLD ignored) or reaps them all itself takes
// the go-between before the hand-off can: the folder still opens, and the card says so.
TEST (Platform, TheHandOffSucceedsWhenTheHostReapsItsOwnChildren)
{
    const FakeXdgOpen xdgOpen;
    const InstallerFolder downloaded;

    const auto previous = std::signal (SIGCHLD, SIG_IGN);
    const auto error = xdgOpen.onPath ([&] { return launchInstaller (downloaded.installer); });
    std::signal (SIGCHLD, previous);
    EXPECT_EQ (error, "");
    EXPECT_EQ (xdgOpen.recorded()[1], downloaded.folder.getFullPathName());
}
