#include "update/Platform.h"

#include "update/ModulePin.h"

#if JUCE_WINDOWS
// shellapi.h uses the types of windows.h without including it.
#include "update/WindowsHeaders.h"

#include <shellapi.h>
#else
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>
#endif

namespace brevmoor::update
{
namespace
{
#if !JUCE_WINDOWS
/** The program's file in the first folder of PATH that has it; none when no folder does. */
[[maybe_unused]] juce::File findOnPath (const juce::String& program)
{
    for (const auto& dir :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (dir.isNotEmpty() && juce::File (dir).getChildFile (program).existsAsFile())
            return juce::File (dir).getChildFile (program);
    return {};
}

/** Closes every descriptor above the standard streams, below `limit` where the system cannot do
    it in one call. In the child of a fork: only calls that a signal handler may make. */
void closeInheritedDescriptors (int limit)
{
#if defined(__linux__)
    if (::close_range (3, ~0u, 0) == 0)
        return;
#endif
    for (int fd = 3; fd < limit; ++fd)
        ::close (fd);
}

/** Starts the program at the full path `arguments[0]` with its arguments as they are (no shell
    reads them). A go-between child starts it and ends at once, and is reaped here, so the program
    belongs to the system from its start and never lingers as a dead child of the host (the
    framework's child process is never reaped). The wait is for the go-between's fork only. */
[[maybe_unused]] bool startDetached (const juce::StringArray& arguments)
{
    // Everything the children use is made before the fork: in the copy of a process with many
    // threads, only what a signal handler may call is safe until the exec.
    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back (t.data());
    argv.push_back (nullptr);
    const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    // The program may outlive the host (a file manager does): it gets none of the host's files,
    // sockets or devices that were left inheritable.
    const auto openMax = ::sysconf (_SC_OPEN_MAX);
    const int descriptorLimit = openMax > 0 && openMax < INT_MAX ? (int) openMax : 65536;

    const pid_t goBetween = ::fork();
    if (goBetween == 0)
    {
        const pid_t program = ::fork();
        if (program == 0)
        {
            if (devNull >= 0)
                for (const int stdStream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    ::dup2 (devNull, stdStream);
            closeInheritedDescriptors (descriptorLimit);
            sigset_t none;
            sigemptyset (&none);
            sigprocmask (SIG_SETMASK, &none, nullptr); // the host's threads may block signals
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }
        ::_exit (program < 0 ? 1 : 0);
    }
    if (devNull >= 0)
        ::close (devNull);
    if (goBetween < 0)
        return false;

    int status = 0;
    while (::waitpid (goBetween, &status, 0) < 0)
    {
        // A host that ignores SIGCHLD, or reaps every child itself, took the go-between first;
        // it was started, and that is all its status would have said.
        if (errno == ECHILD)
            return true;
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif
} // namespace

juce::String thisPlatformKey()
{
#if JUCE_MAC
    return "mac-universal";
#elif JUCE_WINDOWS
    return "win-x64";
#else
    return "linux-x64";
#endif
}

juce::String platformName (const juce::String& platformKey)
{
    if (platformKey.startsWith ("mac"))
        return "macOS";
    if (platformKey.startsWith ("linux"))
        return "Linux";
    return "Windows";
}

juce::String installerSuffix (const juce::String& platformKey)
{
    if (platformKey.startsWith ("mac"))
        return ".pkg";
    if (platformKey.startsWith ("linux"))
        return ".tar.gz";
    return "-Setup.exe";
}

std::optional<Version> osVersionFromName (const juce::String& systemName)
{
    const auto words = juce::StringArray::fromTokens (systemName, " ", {});
    for (int i = words.size(); --i >= 0;)
        if (juce::CharacterFunctions::isDigit (words[i][0]))
            return Version::parse (words[i]);
    return std::nullopt;
}

std::optional<Version> thisOsVersion()
{
    return osVersionFromName (juce::SystemStats::getOperatingSystemName());
}

bool ensurePrivateFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    // The temporary folder is the user's own here.
    folder.createDirectory();
    return folder.isDirectory() && !folder.isSymbolicLink();
#else
    const auto fullPath = folder.getFullPathName();
    const auto* path = fullPath.toRawUTF8();
    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat (path, &info) != 0 || !S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || ::chmod (path, info.st_mode & 0700) == 0;
#endif
}

bool httpsLibraryLoads()
{
#if JUCE_LINUX || JUCE_BSD
    // The names the framework tries, in its order, and every function it takes from the first that
    // opens: with one missing, it would make its stream from a table it never filled.
    juce::DynamicLibrary libcurl;
    for (const auto* name : {"libcurl.so", "libcurl.so.4", "libcurl.so.3"})
        if (libcurl.open (name))
            break;
    if (libcurl.getNativeHandle() == nullptr)
        return false;
    for (const auto* function :
         {"curl_easy_init", "curl_easy_setopt", "curl_easy_cleanup", "curl_easy_getinfo",
          "curl_multi_add_handle", "curl_multi_cleanup", "curl_multi_fdset", "curl_multi_info_read",
          "curl_multi_init", "curl_multi_perform", "curl_multi_remove_handle", "curl_multi_timeout",
          "curl_slist_append", "curl_slist_free_all", "curl_version_info"})
        if (libcurl.getFunction (function) == nullptr)
            return false;
    // The framework closes its own handle of the library as the process ends, when a worker left
    // behind may still be inside it.
    static const bool kept = keepModuleLoaded (libcurl.getFunction ("curl_easy_init"));
    (void) kept;
#endif
    return true;
}

juce::String launchInstaller (const juce::File& file)
{
#if JUCE_MAC
    if (!startDetached ({"/usr/bin/open", "-b", "com.apple.installer", file.getFullPathName()}))
        return "macOS would not open the installer";
    return {};
#elif JUCE_WINDOWS
    const auto path = file.getFullPathName();
    if (path.isEmpty() || GetFileAttributesW (path.toWideCharPointer()) == INVALID_FILE_ATTRIBUTES)
        return "Windows would not start the installer";
    const auto result = reinterpret_cast<INT_PTR> (
        ShellExecuteW (nullptr, nullptr, path.toWideCharPointer(), L"", nullptr, SW_SHOWDEFAULT));
    if (result <= 32)
        return "Windows would not start the installer";
    return {};
#else
    // Linux is a development platform: show the verified download, never run it.
    const auto xdgOpen = findOnPath ("xdg-open");
    if (xdgOpen == juce::File() ||
        !startDetached ({xdgOpen.getFullPathName(), file.getParentDirectory().getFullPathName()}))
        return "Linux would not open the download folder";
    return {};
#endif
}

void openWebPage (const juce::String& url)
{
#if JUCE_MAC || JUCE_WINDOWS
    juce::URL (url).launchInBrowserWithDefaultBrowser();
#else
    // The framework hands the address to a shell on Linux; an argument list keeps the page's
    // characters out of any command.
    if (const auto xdgOpen = findOnPath ("xdg-open"); xdgOpen != juce::File())
        startDetached ({xdgOpen.getFullPathName(), url});
#endif
}
} // namespace brevmoor::update
