#include "plugin/UntrustedFile.h"

#include <memory>

#if !JUCE_WINDOWS
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hlvd
{
namespace
{
using Outcome = UntrustedFileRead::Outcome;

UntrustedFileRead outcome (Outcome o)
{
    UntrustedFileRead result;
    result.outcome = o;
    return result;
}

/** The length of the valid UTF-8 sequence at the start of `b` (RFC 3629: no overlong forms, no
    surrogates, nothing beyond U+10FFFF), or 0 when it does not start with one. A zero byte counts as
    invalid: no name holds one, and the framework's strings end there. */
size_t validSequenceLength (const unsigned char* b, size_t n)
{
    const auto c = b[0];
    const auto continues = [&] (size_t i, unsigned char low = 0x80, unsigned char high = 0xbf)
    { return i < n && b[i] >= low && b[i] <= high; };

    if (c == 0)
        return 0;
    if (c < 0x80)
        return 1;
    if (c < 0xc2)
        return 0;
    if (c < 0xe0)
        return continues (1) ? 2 : 0;
    if (c < 0xf0)
        return continues (1, c == 0xe0 ? 0xa0 : 0x80, c == 0xed ? 0x9f : 0xbf) && continues (2) ? 3 : 0;
    if (c < 0xf5)
        return continues (1, c == 0xf0 ? 0x90 : 0x80, c == 0xf4 ? 0x8f : 0xbf) && continues (2) &&
                       continues (3)
                   ? 4
                   : 0;
    return 0;
}

bool endsWithIgnoringCase (std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const auto tail = name.substr (name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
    {
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
        if (lower (tail[i]) != lower (suffix[i]))
            return false;
    }
    return true;
}

#if !JUCE_WINDOWS
/** Closes a descriptor on every way out. */
struct Descriptor
{
    explicit Descriptor (int d)
        : fd (d)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd;
};

Outcome judge (const struct stat& info, size_t maxBytes)
{
    if (!S_ISREG (info.st_mode))
        return Outcome::notRegular;
    if (info.st_size < 0 || (unsigned long long) info.st_size > (unsigned long long) maxBytes)
        return Outcome::tooLarge;
    return Outcome::read;
}
#endif
} // namespace

UntrustedFileRead readUntrustedFile (const std::string& path, size_t maxBytes)
{
    if (path.empty() || path.find ('\0') != std::string::npos)
        return outcome (Outcome::missing);

#if JUCE_WINDOWS
    const juce::File file (juce::String::fromUTF8 (path.data(), (int) path.size()));
    if (!file.exists())
        return outcome (Outcome::missing);
    if (file.isDirectory())
        return outcome (Outcome::notRegular);
    if (file.getSize() > (juce::int64) maxBytes)
        return outcome (Outcome::tooLarge);
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return outcome (Outcome::unreadable);
    UntrustedFileRead result;
    in.readIntoMemoryBlock (result.data, (ssize_t) maxBytes + 1);
    result.outcome = result.data.getSize() > maxBytes ? Outcome::tooLarge : Outcome::read;
    if (result.outcome != Outcome::read)
        result.data.reset();
    return result;
#else
    // A look first, so that nothing but a regular file is ever opened: opening a FIFO for reading
    // waits for a writer, and opening a device may act on it.
    struct stat info;
    if (::stat (path.c_str(), &info) != 0)
        return outcome (errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::unreadable);
    if (const auto o = judge (info, maxBytes); o != Outcome::read)
        return outcome (o);

    // The path may name something else by now: never wait in open, and look again at what opened.
    const Descriptor file (::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0)
        return outcome (errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::unreadable);
    if (::fstat (file.fd, &info) != 0)
        return outcome (Outcome::unreadable);
    if (const auto o = judge (info, maxBytes); o != Outcome::read)
        return outcome (o);

    UntrustedFileRead result;
    // One byte more than allowed, so that a file grown since the look is caught.
    result.data.setSize ((size_t) info.st_size + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == result.data.getSize())
        {
            if (filled > maxBytes)
                return outcome (Outcome::tooLarge);
            result.data.setSize (juce::jmin (maxBytes + 1, filled * 2 + 1));
        }
        const auto got = ::read (file.fd, static_cast<char*> (result.data.getData()) + filled,
                                 result.data.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return outcome (Outcome::unreadable);
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    if (filled > maxBytes)
        return outcome (Outcome::tooLarge);
    result.data.setSize (filled);
    result.outcome = Outcome::read;
    return result;
#endif
}

std::string systemPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::String shownName (std::string_view bytes)
{
    std::string text;
    text.reserve (bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*> (bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto length = validSequenceLength (b + i, bytes.size() - i); length > 0)
        {
            text.append (bytes.data() + i, length);
            i += length;
        }
        else
        {
            text += "\xef\xbf\xbd";
            ++i;
        }
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::vector<FolderEntry> regularFilesIn (const std::string& folder, std::string_view suffix)
{
    std::vector<FolderEntry> found;
#if JUCE_WINDOWS
    // Windows names are UTF-16, which the framework's strings hold faithfully.
    const juce::File dir (juce::String::fromUTF8 (folder.data(), (int) folder.size()));
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName().toStdString();
        if (endsWithIgnoringCase (name, suffix))
            found.push_back ({systemPath (entry.getFile()), entry.getFile().getFileName()});
    }
#else
    if (folder.empty() || folder.find ('\0') != std::string::npos)
        return found;
    struct Closer
    {
        void operator() (DIR* d) const { ::closedir (d); }
    };
    const std::unique_ptr<DIR, Closer> dir (::opendir (folder.c_str()));
    if (dir == nullptr)
        return found;
    const auto prefix = folder.back() == '/' ? folder : folder + "/";
    while (const auto* entry = ::readdir (dir.get()))
    {
        const std::string_view name (entry->d_name);
        if (name == "." || name == ".." || !endsWithIgnoringCase (name, suffix))
            continue;
        auto path = prefix + std::string (name);
        // The listing says what most entries are; a link, or a file system that does not say, needs a look.
        auto regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            regular = ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
        }
        if (regular)
            found.push_back ({std::move (path), shownName (name)});
    }
#endif
    return found;
}
} // namespace hlvd
