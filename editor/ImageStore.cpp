#include "editor/ImageStore.h"

namespace tessel
{
JUCE_IMPLEMENT_SINGLETON (ImageStore)

ImageStore::~ImageStore()
{
    clearSingletonInstance();
}

juce::Image ImageStore::get (const char* data, int size)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (data == nullptr || size <= 0)
        return {};

    const auto key = std::make_pair (data, size);
    if (const auto found = decoded.find (key); found != decoded.end())
        return found->second;

    // Not through juce::ImageCache: its timer would outlive the windows, and the host destroys it at
    // unload on its own thread while the plug-in's message thread may still call it.
    ++decodeCount;
    auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    decoded.emplace (key, image);
    return image;
}
} // namespace tessel
