#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace hlvd
{
/** Deepest element nesting accepted from outside; our own documents nest three levels. */
inline constexpr int maxUntrustedXmlDepth = 32;

/** Parses XML that came from outside the plug-in (a host's state, a preset file).

    Refuses (returns null) a text with a document type declaration, whose entities the framework's
    parser would expand without any limit (a self-referring entity recurses until the stack runs out),
    and a text nested deeper than `maxUntrustedXmlDepth`, which the recursive parser, the element's
    destructor and the value-tree conversion would otherwise follow to a stack overflow. Also refuses
    a processing instruction after the XML declaration, on which that parser can loop forever, and an
    element that repeats an attribute, which is not well-formed. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** Whether `size` bytes (up to the first zero byte, as the framework reads them) are UTF-8 in its
    shortest form, as RFC 3629 has it. The framework's own check lets overlong forms and surrogates
    through, which its strings then decode one way and encode another. */
bool isStrictUtf8 (const char* data, int size);
} // namespace hlvd
