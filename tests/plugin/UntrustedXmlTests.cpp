/*
 * Checks the reader that turns outside bytes into a juce::XmlElement tree, and the binary state
 * format around it. The parser returns null for what it refuses, so the table of refusals asks
 * just whether a tree came back. Small builders make documents that sit on a limit or one past it.
 * The last tests write a state and read it back, then vary its header and length to find where
 * reading stops.
 */
#include "plugin/UntrustedXml.h"

#include "PluginTestSupport.h"

using plugintest::repeated;

namespace
{
// Passes the length along, so a zero byte inside the string reaches the parser instead of ending
// the input.
std::unique_ptr<juce::XmlElement> parse (const std::string& bytes)
{
    return hlvd::parseUntrustedXml (bytes.data(), bytes.size());
}

/** Elements nested `depth` deep, the outermost included. */
std::string nested (int depth)
{
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

// Names count up from first: withAttributes (2, 5) gives an element a with the empty attributes a5
// and a6.
std::string withAttributes (int count, int first = 0)
{
    std::string element = "<a";
    for (int i = first; i < first + count; ++i)
        element += " a" + std::to_string (i) + "=\"\"";
    return element + "/>";
}

/** A document with `count` different names: the element name and attribute names. */
std::string withNames (int count)
{
    std::string document = "<a>";
    // The element name takes one of the count, leaving count - 1 for attributes. They are spread
    // over several elements so that the attribute limit is not hit before the name limit, and
    // first moves on by a whole batch so that no name comes twice.
    for (int first = 0; first < count - 1; first += hlvd::maxUntrustedXmlAttributes)
        document += withAttributes (std::min (hlvd::maxUntrustedXmlAttributes, count - 1 - first), first);
    return document + "</a>";
}
} // namespace

TEST (UntrustedXml, AWellFormedDocumentIsBuiltInDocumentOrderWithoutItsText)
{
    // The closing tag inside CDATA must not end the root. The references &#233; and &#x20AC; come
    // out as the UTF-8 bytes c3 a9 and e2 82 ac.
    const auto document =
        parse ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<!-- saved by hand --><HalvaneDropout program=\"3\" name=\"&lt;&amp;&#233;&#x20AC;&quot;\">"
               "text<![CDATA[</HalvaneDropout>]]>"
               "<PARAM id=\"chance\" value=\"0.5\"/><OTHER><P id=\"a\"/><P id=\"b\"/></OTHER>"
               "<PARAM id=\"mix\" value=\"1\"/></HalvaneDropout>\r\n<!-- after -->\r\n");
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "HalvaneDropout");
    EXPECT_EQ (document->getStringAttribute ("program"), "3");
    EXPECT_EQ (document->getStringAttribute ("name"), juce::String::fromUTF8 ("<&\xc3\xa9\xe2\x82\xac\""));

    ASSERT_EQ (document->getNumChildElements(), 3);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("id"), "chance");
    EXPECT_TRUE (document->getChildElement (1)->hasTagName ("OTHER"));
    EXPECT_EQ (document->getChildElement (1)->getChildElement (1)->getStringAttribute ("id"), "b");
    EXPECT_EQ (document->getChildElement (2)->getStringAttribute ("id"), "mix");
    for (const auto* child : document->getChildIterator())
        EXPECT_FALSE (child->isTextElement());
}

TEST (UntrustedXml, RefusesWhatIsNotPlainWellFormedXml)
{
    // A depth count made on raw text would sink by 40 at the closing marks hidden in a comment or
    // CDATA, and so miss the 40 real levels after them. With the outer element these make 41, past
    // the limit.
    const struct
    {
        const char* what;
        // A std::string with its own length, since the last case holds a zero byte: 3 + 1 + 4 = 8
        // bytes, which a plain literal would cut at 3.
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"nested to the limit", nested (hlvd::maxUntrustedXmlDepth), true},
        {"nested one deeper", nested (hlvd::maxUntrustedXmlDepth + 1), false},
        {"closing tags hidden in a comment", "<a><!--" + repeated ("</", 40) + "-->" + nested (40) + "</a>",
         false},
        {"closing tags hidden in CDATA", "<a><![CDATA[" + repeated ("</", 40) + "]]>" + nested (40) + "</a>",
         false},
        {"attributes to the limit", withAttributes (hlvd::maxUntrustedXmlAttributes), true},
        {"one attribute more", withAttributes (hlvd::maxUntrustedXmlAttributes + 1), false},
        {"names to the limit", withNames (hlvd::maxUntrustedXmlNames), true},
        {"one name more", withNames (hlvd::maxUntrustedXmlNames + 1), false},
        {"a repeated attribute", "<a b=\"1\" b=\"2\"/>", false},
        {"a document type", "<!DOCTYPE a><a/>", false},
        {"a document type with an entity", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a b=\"&e;\"/>", false},
        {"an undefined entity", "<a b=\"&e;\"/>", false},
        {"a processing instruction before the root", "<?xml version=\"1.0\"?><?x y?><a/>", false},
        {"a processing instruction inside", "<a><?x?>text</a>", false},
        {"a tag left open", "<a><b></a>", false},
        {"a second root", "<a/><a/>", false},
        {"text after the root", "<a/>text", false},
        {"nothing", "", false},
        {"two, three and four byte UTF-8", "<a b=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b\"/>", true},
        {"a lone continuation byte", "<a b=\"\xb5\"/>", false},
        {"a lead byte at the very end", "<a/>\xf0", false},
        {"an overlong slash", "<a b=\"\xc0\xaf\"/>", false},
        {"an overlong two-byte form", "<a b=\"" + repeated ("\xc1\xbf", 16) + "\"/>", false},
        {"an overlong three-byte form", "<a b=\"\xe0\x80\xaf\"/>", false},
        {"a surrogate", "<a b=\"\xed\xa0\x80\"/>", false},
        {"above U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>", false},
        {"broken UTF-8 in a comment", "<a><!-- \xc1\xbf --></a>", false},
        {"Latin-1 declared, which is read as UTF-8 all the same",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xe9\"/>", false},
        {"a zero byte", std::string ("<a>\0</a>", 8), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (parse (c.bytes) != nullptr, c.accepted);
    }
}

TEST (UntrustedXml, ReferencesToCharactersXmlCannotHoldAreDropped)
{
    // What the framework writes for a control character, a noncharacter or a value beyond U+10FFFF
    // (a string made of bytes that are not UTF-8) in a name.
    const auto document = parse ("<a b=\"x&#1;y&#x1f;z&#65534;!&#1114112;&#x1FFFFF;&#99999999999;\" "
                                 "c=\"&#9;&#10;\"><!-- &#2; --></a>");
    // Tab and newline survive because XML allows them, while 65534 and 1114112, one past U+10FFFF,
    // leave nothing behind.
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("b"), "xyz!");
    EXPECT_EQ (document->getStringAttribute ("c"), "\t\n");

    // Dropping applies to attribute values; in a tag name such a reference fails the document.
    EXPECT_EQ (parse ("<a&#1;/>"), nullptr);
    EXPECT_EQ (parse ("<a b=\"&#1114112\"/>"), nullptr) << "a reference without its end";
}

TEST (UntrustedXml, StatesTravelInTheFrameworksEnvelope)
{
    juce::XmlElement document ("HalvaneDropout");
    document.setAttribute ("name", "user:Caf\xc3\xa9");
    juce::MemoryBlock ours, framework;
    hlvd::writeStateXml (document, ours);
    juce::AudioProcessor::copyXmlToBinary (document, framework);
    EXPECT_EQ (ours, framework);

    const auto read = hlvd::parseUntrustedState (ours.getData(), (int) ours.getSize());
    ASSERT_NE (read, nullptr);
    // Passing false makes the order of attributes count as well.
    EXPECT_TRUE (read->isEquivalentTo (&document, false));

    // The wrapper's marker in a name is written so that the reader does not stop at it.
    document.setAttribute ("name", "user:JUCEPrivateData");
    hlvd::writeStateXml (document, ours);
    EXPECT_FALSE (ours.toString().contains ("JUCEPrivateData"));
    const auto marked = hlvd::parseUntrustedState (ours.getData(), (int) ours.getSize());
    ASSERT_NE (marked, nullptr);
    EXPECT_EQ (marked->getStringAttribute ("name"), "user:JUCEPrivateData");
}

TEST (UntrustedXml, AStateEndsAtItsLengthItsZeroByteOrTheWrappersMarker)
{
    // Builds a state by hand: two 32-bit numbers, the second being the declared text length, then
    // the text. The declared length need not match the bytes that follow.
    const auto block = [] (juce::uint32 declared, const std::string& bytes)
    {
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) declared);
        out.write (bytes.data(), bytes.size());
        return b;
    };
    const auto read = [] (const juce::MemoryBlock& b, int size)
    { return hlvd::parseUntrustedState (b.getData(), size) != nullptr; };

    const std::string text = "<HalvaneDropout/>";
    const auto n = (juce::uint32) text.size();
    EXPECT_TRUE (read (block (n, text), 8 + (int) n));
    EXPECT_FALSE (read (block (n, text), 8 + (int) n - 1)) << "fewer bytes given than declared";
    EXPECT_FALSE (read (block (n - 1, text), 8 + (int) n)) << "declared shorter";
    // Declaring 100 bytes too many does not matter, since the text ends earlier. The 5 extra bytes
    // are the zero byte and junk; the 20 in the next case are the 15-letter marker and 5 more.
    EXPECT_TRUE (read (block (n + 100, text + std::string (1, '\0') + "junk"), 8 + (int) n + 5));
    EXPECT_TRUE (read (block (n + 100, text + "JUCEPrivateData<junk"), 8 + (int) n + 20));
    // The marker cuts even inside an attribute value, leaving an open tag, which is why the writer
    // must not let it through as it stands. The whole text is 37 bytes long.
    EXPECT_FALSE (read (block (n + 100, "<HalvaneDropout a=\"JUCEPrivateData\"/>"), 8 + 37));
    EXPECT_FALSE (read (block (0, text), 8 + (int) n));
    EXPECT_FALSE (read (block (0x80000000u, text), 8 + (int) n)) << "the framework reads a negative length";
    // Eight bytes are the header alone, with no text.
    EXPECT_FALSE (read (block (n, text), 8));
}
