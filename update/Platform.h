#pragma once

#include "update/UpdateList.h"

namespace brevmoor::update
{
/** This build's key in the update list: "mac-universal", "win-x64" or, on the Linux development
    build, "linux-x64". */
juce::String thisPlatformKey();

/** The system's name in texts for a platform key: "macOS", "Linux" or "Windows". */
juce::String platformName (const juce::String& platformKey);

/** How an installer's file name ends for a platform key: ".pkg", ".tar.gz" or "-Setup.exe". */
juce::String installerSuffix (const juce::String& platformKey);

/** The version in a system name such as "Mac OSX 14.2" or "Windows 8.1": the last word that
    begins with a digit, parsed; none when no word does or it is not a version. */
std::optional<Version> osVersionFromName (const juce::String& systemName);

/** The running system's version as the framework names the system; may be unknown. */
std::optional<Version> thisOsVersion();

/** Makes `folder` if it is missing, for this user alone, and tells whether downloads may be kept in
    it and deleted from it: a real folder, not a link, that belongs to this user and that no one else
    may write into (others' write access to a folder of ours is taken away). On Linux the temporary
    folder is shared, and another user may have put a link or a folder of their own there first. */
bool ensurePrivateFolder (const juce::File& folder);

/** Whether the framework's web streams can work here. On Linux they use libcurl, which the
    framework opens at the first request and which a desktop may lack; elsewhere the system's own
    HTTP client, always there. Not on the message thread: the first call opens the library. */
bool httpsLibraryLoads();

/** Hands a verified installer to the system: the macOS installer application, the Windows shell's
    default action, or on Linux the file manager on the installer's folder (the file itself is
    never run). An error text for the user, empty on success. Message thread. */
juce::String launchInstaller (const juce::File& file);

/** Opens an https page in the default web browser. Message thread. */
void openWebPage (const juce::String& url);
} // namespace brevmoor::update
