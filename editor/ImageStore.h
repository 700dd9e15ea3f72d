#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <utility>

namespace tessel
{
/** The editor's pictures, decoded once per process from the embedded resource bytes and shared by
    every window of every instance (a juce::Image shares its pixels; nothing draws into these).

    It holds no timer and no thread of its own, and is deleted with JUCE's other shutdown objects,
    when the plug-in's last instance goes (or the application's JUCE ends): by then no window
    uses the pictures. A window keeps its own references, so a picture outlives the store as long
    as a window still shows it. Message thread only. */
class ImageStore : private juce::DeletedAtShutdown
{
public:
    ~ImageStore() override;

    /** The picture of these bytes, decoded on their first use; null when they are no image.
        The bytes are told apart by where they are, so they must stay unchanged for the life of the
        process, as embedded resources do. */
    juce::Image get (const char* data, int size);

    /** How many pictures this store has decoded. */
    int decodes() const noexcept { return decodeCount; }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ImageStore)

private:
    ImageStore() = default;

    std::map<std::pair<const char*, int>, juce::Image> decoded;
    int decodeCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageStore)
};
} // namespace tessel
