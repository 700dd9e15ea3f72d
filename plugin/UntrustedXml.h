#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace hlvd
{
/** Deepest element nesting accepted from outside; our own documents nest three levels. */
inline constexpr int maxUntrustedXmlDepth = 32;

/** Most attributes accepted on one element from outside; our own elements carry at most five. The
    framework's elements and value trees look attributes up one by one, so thousands of them on one
    element would cost quadratic time. */
inline constexpr int maxUntrustedXmlAttributes = 64;

/** Most different element and attribute names accepted in one document from outside; ours use about
    twenty. The framework keeps every name in one sorted table that grows by insertion, so a hundred
    thousand names would cost seconds. */
inline constexpr int maxUntrustedXmlNames = 256;

/** Parses XML that came from outside the plug-in (a host's state, a preset file) with expat, a
    streaming parser, and builds the framework's element tree from its events without recursion.

    Refuses (returns null) whatever is not well-formed XML 1.0 in UTF-8 (broken, overlong or
    surrogate UTF-8, a repeated attribute, a tag left open, an undefined entity), a document type
    declaration, any processing instruction but the XML declaration, elements nested deeper than
    `maxUntrustedXmlDepth`, elements with more than `maxUntrustedXmlAttributes` attributes and
    documents with more than `maxUntrustedXmlNames` different names.
    A document's own encoding declaration is ignored: the bytes are read as UTF-8.

    The framework writes a character that XML cannot hold (a control character in a preset's file
    name, say) as a numeric reference that no XML parser accepts; such references are dropped, so
    that every document the plug-in wrote reads back. Text, CDATA and comments are not kept: our
    documents have none. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* data, size_t numBytes);

/** The XML inside the framework's envelope of a stored state (magic number, 32-bit text length,
    the text, a zero byte), parsed as `parseUntrustedXml` does.

    The text ends at its declared length, at the end of the bytes given, at the first zero byte or at
    the marker of the trailer that JUCE's VST3 wrapper appends, whichever comes first, and nothing
    beyond that end is read: that wrapper trusts a size stored in its trailer and may hand over a
    length larger than the block that is really there. */
std::unique_ptr<juce::XmlElement> parseUntrustedState (const void* data, int sizeInBytes);

/** Writes a state document in the framework's envelope, as `juce::AudioProcessor::copyXmlToBinary`
    does, except that the VST3 wrapper's marker never appears in the text (a name holding it is
    written with one letter as a character reference), so that `parseUntrustedState` reads all of
    it back. Replaces the block's contents. */
void writeStateXml (const juce::XmlElement& document, juce::MemoryBlock& block);
} // namespace hlvd
