#include "update/DownloadFolder.h"

#include "update/UpdateChecker.h"

#if JUCE_WINDOWS
#include "update/WindowsHeaders.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brevmoor::update
{
namespace
{
constexpr intptr_t kUnmarked = -1;
constexpr int kAttempts = 8;

#if JUCE_WINDOWS
// A job holds its folder open sharing reading and writing but not deletion, so nobody can delete
// or rename it meanwhile. A clean-up's probe shares nothing, so it opens only a folder that no
// one holds.
intptr_t openFolder (const juce::File& folder, DWORD share, bool& busy)
{
    const auto handle =
        CreateFileW (folder.getFullPathName().toWideCharPointer(), GENERIC_READ, share, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        busy = error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND ||
               error == ERROR_PATH_NOT_FOUND;
        return kUnmarked;
    }
    return reinterpret_cast<intptr_t> (handle);
}

void closeMark (intptr_t mark)
{
    CloseHandle (reinterpret_cast<HANDLE> (mark));
}

intptr_t takeMark (const juce::File& folder, bool& busy)
{
    return openFolder (folder, FILE_SHARE_READ | FILE_SHARE_WRITE, busy);
}

/** The probe must be closed before the deletion, which it would block itself. */
bool removeIfUnused (const juce::File& folder)
{
    bool busy = false;
    const auto probe = openFolder (folder, 0, busy);
    if (probe == kUnmarked)
        return false;
    closeMark (probe);
    return folder.deleteRecursively();
}
#else
/** The folder itself (never a link) opened and locked for this open file alone, without waiting.
    An flock lock belongs to the open file, so it keeps apart two instances in one process as well
    as two processes. `busy` tells a folder that is gone or held by someone else. */
intptr_t takeMark (const juce::File& folder, bool& busy)
{
    const auto& fullPath = folder.getFullPathName();
    const auto* path = fullPath.toRawUTF8();
    const int fd = ::open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        busy = errno == ENOENT;
        return kUnmarked;
    }
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        busy = errno == EWOULDBLOCK;
        ::close (fd);
        return kUnmarked;
    }
    // A clean-up may have deleted the folder between the open and the lock; the lock then holds a
    // folder that no longer has this name.
    struct stat held
    {
    }, named{};
    if (::fstat (fd, &held) != 0 || ::lstat (path, &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
    {
        busy = true;
        ::close (fd);
        return kUnmarked;
    }
    return fd;
}

void closeMark (intptr_t mark)
{
    ::close ((int) mark);
}

/** Deleted while the clean-up holds the mark, so no job can take the folder meanwhile. Another
    user's folder, from before the updates folder was made private, stays: its owner can still
    change what is inside (through a folder they hold open) while the clean-up walks it, and swap a
    folder for a link to one of ours. */
bool removeIfUnused (const juce::File& folder)
{
    bool busy = false;
    const auto mark = takeMark (folder, busy);
    if (mark == kUnmarked)
        return false;
    struct stat held
    {
    };
    const bool ours = ::fstat ((int) mark, &held) == 0 && held.st_uid == ::geteuid();
    const bool removed = ours && folder.deleteRecursively();
    closeMark (mark);
    return removed;
}
#endif

/** Deletes a folder of ours, and nothing outside the updates folder. */
void deleteDownloadFolder (const juce::File& folder)
{
    if (folder.isAChildOf (updatesFolder()))
        folder.deleteRecursively();
}
} // namespace

std::shared_ptr<DownloadFolder> DownloadFolder::make (const juce::String& productKey)
{
    juce::File folder;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        folder = makeDownloadFolder (productKey);
        bool busy = false;
        if (const auto mark = takeMark (folder, busy); mark != kUnmarked)
            return std::shared_ptr<DownloadFolder> (new DownloadFolder (folder, mark));
        // Only another download's clean-up, which took the new folder before it was marked, is
        // worth another folder; otherwise marks do not work here.
        if (!busy)
            break;
    }
    return std::shared_ptr<DownloadFolder> (new DownloadFolder (folder, kUnmarked));
}

void DownloadFolder::removeUnused (const juce::String& productKey)
{
    for (const auto& old :
         updatesFolder().findChildFiles (juce::File::findDirectories, false, productKey + "-*"))
    {
        // A link is nobody's folder: it goes, and what it points to stays.
        if (old.isSymbolicLink())
            old.deleteFile();
        else
            removeIfUnused (old);
    }
}

DownloadFolder::DownloadFolder (juce::File made, intptr_t markTaken)
    : folder (std::move (made))
    , mark (markTaken)
{
}

DownloadFolder::~DownloadFolder()
{
    unmark();
}

bool DownloadFolder::isMarked() const
{
    return mark != kUnmarked;
}

void DownloadFolder::remove()
{
#if JUCE_WINDOWS
    // The mark itself keeps the folder from being deleted here.
    unmark();
    deleteDownloadFolder (folder);
#else
    deleteDownloadFolder (folder);
    unmark();
#endif
}

void DownloadFolder::unmark()
{
    if (mark != kUnmarked)
        closeMark (mark);
    mark = kUnmarked;
}
} // namespace brevmoor::update
