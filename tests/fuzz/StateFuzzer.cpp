// Feeds arbitrary blocks to setStateInformation, as a host hands back a stored project.
// Whatever is accepted must leave sane settings, and saving it must be a fixed point: the saved
// block, restored into a fresh instance and saved again, gives the same document. Numbers may move
// in their last float digits: a plain value that the parameter's mapping does not carry back to
// itself exactly settles after a few reloads, which is the framework storing plain values.
#include "FuzzSupport.h"

namespace
{
bool sameNumberOrText (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;
    const auto isNumber = [] (const juce::String& t)
    { return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE"); };
    if (!isNumber (a) || !isNumber (b))
        return false;
    const double x = a.getDoubleValue(), y = b.getDoubleValue();
    return std::abs (x - y) <= 1.0e-5 * std::max (1.0, std::max (std::abs (x), std::abs (y)));
}

bool sameDocument (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes() ||
        a.getNumChildElements() != b.getNumChildElements())
        return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) ||
            !sameNumberOrText (a.getAttributeValue (i), b.getAttributeValue (i)))
            return false;
    for (int i = 0; i < a.getNumChildElements(); ++i)
        if (!sameDocument (*a.getChildElement (i), *b.getChildElement (i)))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    hlvdfuzz::initialiseJuce();

    HLVDProcessor processor;
    processor.setStateInformation (data, (int) size);
    hlvdfuzz::requireSaneSettings (processor);

    juce::MemoryBlock first;
    processor.getStateInformation (first);

    HLVDProcessor again;
    again.setStateInformation (first.getData(), (int) first.getSize());
    hlvdfuzz::requireSaneSettings (again);
    juce::MemoryBlock second;
    again.getStateInformation (second);

    const auto firstXml = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
    const auto secondXml = juce::AudioProcessor::getXmlFromBinary (second.getData(), (int) second.getSize());
    if (firstXml == nullptr || secondXml == nullptr || !sameDocument (*firstXml, *secondXml))
    {
        std::fprintf (stderr, "a saved state does not survive its own round trip\n%s\n%s\n",
                      first.toString().toRawUTF8() + 8, second.toString().toRawUTF8() + 8);
        std::abort();
    }
    return 0;
}
