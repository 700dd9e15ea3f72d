#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel
{
/** A typeface made from the bytes of a TrueType or OpenType file held in memory, such as the
    window's embedded fonts; null when the bytes are no usable font.

    On Linux the typeface reads the bytes with FreeType itself: the framework's own typeface from
    memory would first have it look through every font file installed on the system (once per
    process, about 0.13 M instructions a file), which a window drawing only its own fonts never
    needs. Elsewhere the framework makes it. */
juce::Typeface::Ptr makeEmbeddedTypeface (const void* data, size_t size);
} // namespace tessel
