#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brevmoor::update
{
/** One job's folder in the updates folder, marked in use for as long as this object lives, so
    that the clean-up of another download, by this instance or by one in another process, leaves
    it alone. The mark is the operating system's: it goes when the process ends, however it ends. */
class DownloadFolder
{
public:
    /** A new folder for `productKey` (makeDownloadFolder), marked in use. When no folder could be
        made or marked, the object still names one, unmarked, and writing into it fails later. */
    static std::shared_ptr<DownloadFolder> make (const juce::String& productKey);

    /** Deletes every folder of `productKey` (its name matches `productKey` + "-*") in the updates
        folder that no live job marks in use and that belongs to this user; never descends into
        links. */
    static void removeUnused (const juce::String& productKey);

    /** Takes the mark away; the folder stays. */
    ~DownloadFolder();

    const juce::File& getFolder() const { return folder; }
    /** Whether the folder is marked in use by this object. */
    bool isMarked() const;

    /** Deletes the folder with its contents, and the mark with it. */
    void remove();

private:
    DownloadFolder (juce::File made, intptr_t markTaken);
    void unmark();

    juce::File folder;
    // The open folder that carries the mark: a file descriptor (POSIX) or a handle (Windows,
    // whose invalid handle is also -1); -1 when unmarked.
    intptr_t mark = -1;

    JUCE_DECLARE_NON_COPYABLE (DownloadFolder)
};
} // namespace brevmoor::update
