#pragma once

#include <juce_core/juce_core.h>

namespace brevmoor::update
{
/** The file a download is streamed into, through a buffer of its own. Unlike the framework's file
    stream it reports every failure, the last flush, the sync and the close included: a disk that
    fills up while the last bytes wait in the buffer shows as a failed write, never as a file that
    is merely shorter than it should be. One thread at a time. */
class DownloadFile
{
public:
    /** Creates `file`, or empties it when it exists; see `openedOk`. */
    DownloadFile (const juce::File& file, size_t bufferBytes);
    /** Closes the file if `finish` did not, without a word about how that went. */
    ~DownloadFile();

    bool openedOk() const;

    /** Appends the bytes; false when they, or anything written before, failed to reach the file. */
    bool write (const void* data, size_t size);

    /** Writes out the buffer, syncs the file to the disk and closes it: true only when that and
        every earlier write succeeded. Nothing can be written afterwards. */
    bool finish();

private:
    bool flushBuffer();
    bool writeThrough (const char* data, size_t size);
    bool close();

#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int fd = -1;
#endif
    juce::HeapBlock<char> buffer;
    size_t capacity = 0;
    size_t used = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (DownloadFile)
};
} // namespace brevmoor::update
