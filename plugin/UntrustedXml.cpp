#include "plugin/UntrustedXml.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace hlvd
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// The last bytes of every state that JUCE's VST3 wrapper stores.
constexpr char wrapperMarker[] = "JUCEPrivateData";
constexpr size_t wrapperMarkerLength = sizeof (wrapperMarker) - 1;

/** Builds the element tree from expat's events. Each open element keeps its finished children until
    it closes; they are then put in front one by one, which costs the same for every child (appending
    walks the whole list). */
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p)
        : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::start, &TreeBuilder::end);
        // Refused where they begin: a DOCTYPE before its internal subset (and any entity in it) is read.
        XML_SetStartDoctypeDeclHandler (
            parser, [] (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
            { static_cast<TreeBuilder*> (self)->refuse(); });
        XML_SetProcessingInstructionHandler (parser, [] (void* self, const XML_Char*, const XML_Char*)
                                             { static_cast<TreeBuilder*> (self)->refuse(); });
    }

    /** The document, when the parser reached its end and nothing was refused. */
    std::unique_ptr<juce::XmlElement> takeDocument() { return stopped ? nullptr : std::move (root); }

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static void XMLCALL start (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = *static_cast<TreeBuilder*> (self);
        try
        {
            builder.open (name, attributes);
        }
        catch (const std::bad_alloc&)
        {
            builder.refuse();
        }
    }

    static void XMLCALL end (void* self, const XML_Char*)
    {
        auto& builder = *static_cast<TreeBuilder*> (self);
        try
        {
            builder.close();
        }
        catch (const std::bad_alloc&)
        {
            builder.refuse();
        }
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (stopped)
            return;
        int count = 0;
        while (attributes[2 * count] != nullptr)
            ++count;
        bool namesKnown = isKnownName (name);
        for (int i = 0; i < count; ++i)
            namesKnown = namesKnown && isKnownName (attributes[2 * i]);
        if ((int) stack.size() >= maxUntrustedXmlDepth || count > maxUntrustedXmlAttributes || !namesKnown)
        {
            refuse();
            return;
        }

        // expat hands over names and values as UTF-8 that it has checked.
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; i < count; ++i)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));
        stack.push_back ({std::move (element), {}});
    }

    void close()
    {
        // expat still reports the end of an empty element whose start was refused.
        if (stopped || stack.empty())
            return;
        auto finished = std::move (stack.back());
        stack.pop_back();
        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (child->release());

        if (stack.empty())
            root = std::move (finished.element);
        else
            stack.back().children.push_back (std::move (finished.element));
    }

    /** Counts a name in; false once the document has more different names than we take. */
    bool isKnownName (const XML_Char* name)
    {
        names.emplace (name);
        return (int) names.size() <= maxUntrustedXmlNames;
    }

    void refuse()
    {
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    std::vector<Open> stack;
    std::unique_ptr<juce::XmlElement> root;
    std::unordered_set<std::string> names;
    bool stopped = false;
};

enum class Outcome
{
    parsed,
    refused,
    unholdableReference
};

Outcome parseWithExpat (const char* data, size_t numBytes, std::unique_ptr<juce::XmlElement>& result)
{
    // The bytes are UTF-8 whatever the document declares, as the framework has always read them.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (
        XML_ParserCreate ("UTF-8"), &XML_ParserFree);
    if (parser == nullptr)
        return Outcome::refused;

    TreeBuilder builder (parser.get());
    if (XML_Parse (parser.get(), data, (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return XML_GetErrorCode (parser.get()) == XML_ERROR_BAD_CHAR_REF ? Outcome::unholdableReference
                                                                         : Outcome::refused;
    result = builder.takeDocument();
    return result != nullptr ? Outcome::parsed : Outcome::refused;
}

bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= 0x10ffff);
}

/** The bytes without the numeric character references to characters that XML cannot hold, those
    beyond U+10FFFF included: the framework's strings hold such values when made from bytes that are
    not UTF-8 (a file name on Linux), and its writer puts them out as references. Anything else stays
    for the parser to judge. */
std::string withoutUnholdableReferences (const char* data, size_t numBytes)
{
    std::string kept;
    kept.reserve (numBytes);
    for (size_t i = 0; i < numBytes;)
    {
        if (data[i] == '&' && i + 2 < numBytes && data[i + 1] == '#')
        {
            size_t j = i + 2;
            const bool hex = data[j] == 'x';
            j += hex ? 1 : 0;
            const auto digits = j;
            juce::uint32 code = 0;
            for (; j < numBytes; ++j)
            {
                const int digit =
                    hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) data[j])
                        : (data[j] >= '0' && data[j] <= '9' ? data[j] - '0' : -1);
                if (digit < 0)
                    break;
                code = juce::jmin (code * (hex ? 16u : 10u) + (juce::uint32) digit, 0x110000u);
            }
            if (j > digits && j < numBytes && data[j] == ';' && !isXmlCharacter (code))
            {
                i = j + 1;
                continue;
            }
        }
        kept += data[i++];
    }
    return kept;
}

/** Where a state's text ends: at `limit`, the first zero byte or the wrapper's marker. Compares byte
    by byte, so that nothing past the first whole marker is ever read. */
size_t stateTextLength (const char* text, size_t limit)
{
    for (size_t i = 0; i < limit; ++i)
    {
        if (text[i] == 0)
            return i;
        size_t matched = 0;
        while (matched < wrapperMarkerLength && i + matched < limit &&
               text[i + matched] == wrapperMarker[matched])
            ++matched;
        if (matched == wrapperMarkerLength)
            return i;
    }
    return limit;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    std::unique_ptr<juce::XmlElement> document;
    if (parseWithExpat (data, numBytes, document) == Outcome::unholdableReference)
    {
        const auto kept = withoutUnholdableReferences (data, numBytes);
        parseWithExpat (kept.data(), kept.size(), document);
    }
    return document;
}

std::unique_ptr<juce::XmlElement> parseUntrustedState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    // The framework's reader takes the length as a signed int: a larger one has never been valid.
    const auto declared = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared == 0 || declared > (juce::uint32) std::numeric_limits<int>::max())
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto limit = juce::jmin ((size_t) sizeInBytes - 8, (size_t) declared);
    return parseUntrustedXml (text, stateTextLength (text, limit));
}

void writeStateXml (const juce::XmlElement& document, juce::MemoryBlock& block)
{
    const auto text = document.toString (juce::XmlElement::TextFormat().singleLine())
                          .replace (wrapperMarker, "JUCEPrivateDat&#97;");
    const auto numBytes = text.getNumBytesAsUTF8();

    block.reset();
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) numBytes);
    out.write (text.toRawUTF8(), numBytes);
    out.writeByte (0);
}
} // namespace hlvd
