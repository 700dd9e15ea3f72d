#include "plugin/UntrustedXml.h"

#include <set>

namespace hlvd
{
namespace
{
// An upper bound of the element nesting, found without parsing: every "<name" opens a level and
// every "</" or "/>" closes one. Text that only looks like markup (inside comments or CDATA) can
// raise the count, never lower it, so the bound is safe.
bool nestsDeeperThan (juce::String::CharPointerType p, int limit)
{
    int depth = 0;
    while (!p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;

        const auto next = *p;
        if (next == '/')
        {
            --depth;
            continue;
        }
        if (next == '?' || next == '!')
            continue;

        if (++depth > limit)
            return true;

        // Skip to the end of the tag, stepping over quoted attribute values.
        juce::juce_wchar quote = 0, previous = 0;
        while (!p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (previous == '/')
                    --depth;
                break;
            }
            previous = c;
        }
    }
    return false;
}
// An element that names one attribute twice is not well-formed XML. The framework's parser keeps
// both; a value tree then reads the first while writing keeps the last, so such a document would not
// even survive its own save.
bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    std::set<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (!names.insert (element.getAttributeName (i)).second)
            return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}
// A processing instruction anywhere but the leading XML declaration. Inside an element followed by
// text, the framework's parser skips it, rolls back over it to read the text, and loops forever.
bool hasLaterProcessingInstruction (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith ("<?"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}
} // namespace

bool isStrictUtf8 (const char* data, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    const auto* end = p + juce::jmax (0, size);
    const auto continuation = [&] (int offset, unsigned char low = 0x80, unsigned char high = 0xbf)
    { return p + offset < end && p[offset] >= low && p[offset] <= high; };

    while (p < end && *p != 0)
    {
        const auto b = *p;
        int length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xc2 && b <= 0xdf)
            length = continuation (1) ? 2 : 0;
        else if (b == 0xe0)
            length = continuation (1, 0xa0) && continuation (2) ? 3 : 0;
        else if (b == 0xed) // no surrogates
            length = continuation (1, 0x80, 0x9f) && continuation (2) ? 3 : 0;
        else if (b >= 0xe1 && b <= 0xef)
            length = continuation (1) && continuation (2) ? 3 : 0;
        else if (b == 0xf0)
            length = continuation (1, 0x90) && continuation (2) && continuation (3) ? 4 : 0;
        else if (b >= 0xf1 && b <= 0xf3)
            length = continuation (1) && continuation (2) && continuation (3) ? 4 : 0;
        else if (b == 0xf4) // nothing above U+10FFFF
            length = continuation (1, 0x80, 0x8f) && continuation (2) && continuation (3) ? 4 : 0;

        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || hasLaterProcessingInstruction (text) ||
        nestsDeeperThan (text.getCharPointer(), maxUntrustedXmlDepth))
        return {};
    auto document = juce::parseXML (text);
    if (document != nullptr && hasRepeatedAttribute (*document))
        return {};
    return document;
}
} // namespace hlvd
