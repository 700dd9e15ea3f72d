#include "update/Platform.h"

#if JUCE_WINDOWS
// shellapi.h uses the types of windows.h without including it.
#include <windows.h>

#include <shellapi.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brevmoor::update
{
namespace
{
[[maybe_unused]] bool onPath (const juce::String& program)
{
    for (const auto& dir :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (dir.isNotEmpty() && juce::File (dir).getChildFile (program).existsAsFile())
            return true;
    return false;
}

/** Starts `program` with its arguments as they are (no shell reads them); nothing waits for it. */
[[maybe_unused]] bool startDetached (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    return process.start (arguments, 0);
}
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
    if (!onPath ("xdg-open") || !startDetached ({"xdg-open", file.getParentDirectory().getFullPathName()}))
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
    if (onPath ("xdg-open"))
        startDetached ({"xdg-open", url});
#endif
}
} // namespace brevmoor::update
