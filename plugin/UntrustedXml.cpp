#include "plugin/UntrustedXml.h"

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
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") ||
        nestsDeeperThan (text.getCharPointer(), maxUntrustedXmlDepth))
        return {};
    return juce::parseXML (text);
}
} // namespace hlvd
