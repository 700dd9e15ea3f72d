#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace hlvd
{
/** What reading a file from outside gave. */
struct UntrustedFileRead
{
    enum class Outcome
    {
        read,       // `data` holds the whole file
        missing,    // nothing at that path
        notRegular, // a folder, a FIFO, a device or a socket: never opened for reading
        tooLarge,   // more bytes than the reader takes
        unreadable  // a regular file that could not be opened or read
    };

    Outcome outcome = Outcome::missing;
    juce::MemoryBlock data;
};

/** Reads a whole file that came from outside (a preset, the settings file), when it is a regular file
    (links followed) of at most `maxBytes`. Anything else is refused without being opened for reading,
    so that a FIFO or a device at the path never makes the caller wait; a file that grows past the
    limit while it is read is refused too. `path` is the system's own bytes for the file. */
UntrustedFileRead readUntrustedFile (const std::string& path, size_t maxBytes);

/** The system's bytes for a file the framework names. */
std::string systemPath (const juce::File& file);

/** A name the system gave (any bytes) as text: valid UTF-8 is kept as it is, and every byte that is
    not part of a valid UTF-8 sequence (broken, overlong, a surrogate, beyond U+10FFFF) becomes
    U+FFFD. The framework's strings must never be made from such bytes: they misread them, and an
    overlong sequence makes them write past their buffer. */
juce::String shownName (std::string_view bytes);

/** A regular file found in a folder: its path as the system spells it, and its name as shown. */
struct FolderEntry
{
    std::string path;
    juce::String name;
};

/** The regular files (links followed) directly in `folder` whose names end with `suffix`, ASCII case
    ignored, in the order the system lists them. Names are taken as bytes, so that a name that is not
    UTF-8 is listed too. Nothing when the folder cannot be read. */
std::vector<FolderEntry> regularFilesIn (const std::string& folder, std::string_view suffix);
} // namespace hlvd
