#pragma once

#include <juce_core/juce_core.h>

namespace hlvdtest
{
/** A saved state as JUCE 7.0.5's VST3 wrapper hands it to a host: the plug-in's own bytes, then
    zero, the wrapper's private data (none while the plug-in has a bypass parameter of its own), the
    private data's size and the marker "JUCEPrivateData". A forged size makes the wrapper pass the
    plug-in a length beyond the block. */
inline juce::MemoryBlock withVst3WrapperTrailer (juce::MemoryBlock state, juce::int64 privateDataSize = 0)
{
    juce::MemoryOutputStream out (state, true);
    out.writeInt64 (0);
    out.writeInt64 (privateDataSize);
    out << "JUCEPrivateData";
    out.flush();
    return state;
}
} // namespace hlvdtest
