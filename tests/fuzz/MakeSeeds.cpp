// Writes the seed corpora: real saved states (the framework's binary envelope around our XML), the
// same states as JUCE's VST3 wrapper hands them to a host, and real preset files, from a few
// processors set up the ways users set them up; then variants of one document with what a hand
// or another program may add: comments, CDATA, entities and character references, many
// attributes, deep nesting.
#include "FuzzSupport.h"

#include "../support/Vst3WrapperTrailer.h"
#include "plugin/PresetFile.h"
#include "plugin/UntrustedXml.h"

namespace
{
void set (HLVDProcessor& p, const char* id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void learn (HLVDProcessor& p, int channel, int cc, const char* id)
{
    auto& manager = p.getMidiLearn();
    manager.startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 0), 0);
    manager.processMidi (midi);
    manager.timerCallback();
    manager.completeLearn (id);
}

/** The framework's envelope around any text. */
juce::MemoryBlock envelope (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}

/** `document` with `extra` put right after the root's start tag, or, when `extra` starts with a
    space (attributes), into it. */
juce::String inserted (const juce::String& document, const juce::String& extra)
{
    const auto tagEnd = document.indexOf (document.indexOf ("<HalvaneDropout"), ">");
    const auto at = extra.startsWith (" ") ? tagEnd : tagEnd + 1;
    return document.substring (0, at) + extra + document.substring (at);
}

juce::String attributes (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << " extra" << i << "=\"" << i << "\"";
    return text;
}

/** Hand-made variants of a document, each named. */
std::vector<std::pair<juce::String, juce::String>> variants (const juce::String& document)
{
    const auto deep = juce::String::repeatedString ("<MAP>", hlvd::maxUntrustedXmlDepth - 2) +
                      juce::String::repeatedString ("</MAP>", hlvd::maxUntrustedXmlDepth - 2);
    return {
        {"comments-cdata", inserted (document, "<!-- edited by hand: </HalvaneDropout> -->"
                                               "<![CDATA[ <PARAM id=\"chance\" value=\"1\"/> ]]>")},
        {"entities", inserted (document, " note=\"&lt;&amp;&gt;&quot;&apos; &#233;&#x20AC; &#1;&#x1f;\"")},
        {"attributes-at-limit", inserted (document, attributes (hlvd::maxUntrustedXmlAttributes - 8))},
        {"attributes-beyond", inserted (document, attributes (hlvd::maxUntrustedXmlAttributes + 1))},
        {"deep-mappings", inserted (document, "<MIDI_MAPPINGS>" + deep + "</MIDI_MAPPINGS>")},
        {"other-children",
         inserted (document, "<X id=\"chance\" value=\"nan\"/><param id=\"mix\" value=\"1e4294967297\"/>")},
        // Large ones, for the mutations that only matter at a size: hidden closing tags, many elements.
        {"closings-in-comment",
         inserted (document, "<!--" + juce::String::repeatedString ("</", 20000) + "-->")},
        {"many-params",
         inserted (document, juce::String::repeatedString ("<PARAM id=\"x\" value=\"1\"/>", 4000))},
    };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: hlvd_fuzz_seeds <state folder> <VST3 state folder> <preset folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = [&] (int i)
    {
        const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        dir.createDirectory();
        return dir;
    };
    const auto stateDir = folder (1), vst3Dir = folder (2), presetDir = folder (3);

    int written = 0;
    const auto keepState = [&] (const juce::String& name, const juce::MemoryBlock& state)
    {
        stateDir.getChildFile (name + ".state").replaceWithData (state.getData(), state.getSize());
        const auto wrapped = hlvdtest::withVst3WrapperTrailer (state);
        vst3Dir.getChildFile (name + ".vst3state").replaceWithData (wrapped.getData(), wrapped.getSize());
        ++written;
    };
    const auto keep = [&] (HLVDProcessor& p, const juce::String& name)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        keepState (name, state);
        HLVDPresetFile::save (p, presetDir.getChildFile (name));
    };

    {
        HLVDProcessor p;
        keep (p, "defaults");
    }
    for (int program : {5, 9, 16})
    {
        HLVDProcessor p;
        p.setCurrentProgram (program);
        set (p, "seed", (float) (program * 111));
        keep (p, "program-" + juce::String (program));
    }
    {
        HLVDProcessor p;
        learn (p, 1, 7, "mix");
        learn (p, 3, 74, "damage");
        learn (p, 16, 1, "chance");
        set (p, "bypass", 1.0f);
        keep (p, "mappings");
    }
    HLVDProcessor busy;
    busy.setCurrentProgram (11);
    busy.selectCompareSlot (HLVDProcessor::Slot::B);
    set (busy, "length", 750.0f);
    set (busy, "output", -12.5f);
    learn (busy, 2, 20, "noise");
    keep (busy, "compare-b");
    busy.selectCompareSlot (HLVDProcessor::Slot::A);
    keep (busy, "compare-a");

    juce::MemoryBlock busyState;
    busy.getStateInformation (busyState);
    const auto stateText =
        juce::AudioProcessor::getXmlFromBinary (busyState.getData(), (int) busyState.getSize())
            ->toString (juce::XmlElement::TextFormat().singleLine());
    const auto presetText = presetDir.getChildFile ("compare-a.halvanepreset").loadFileAsString();
    for (const auto& [name, text] : variants (stateText))
        keepState (name, envelope (text));
    for (const auto& [name, text] : variants (presetText))
        presetDir.getChildFile (name + ".halvanepreset").replaceWithText (text, false, false, nullptr);

    // A forged trailer: the wrapper then hands the plug-in a length a mebibyte beyond the block,
    // whose envelope declares a length beyond it too.
    auto forged = busyState;
    static_cast<juce::uint32*> (forged.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffff00u);
    forged = hlvdtest::withVst3WrapperTrailer (forged, -(1 << 20));
    vst3Dir.getChildFile ("forged-trailer.vst3state").replaceWithData (forged.getData(), forged.getSize());

    std::printf ("wrote %d states to %s and %s, and as many presets to %s\n", written,
                 stateDir.getFullPathName().toRawUTF8(), vst3Dir.getFullPathName().toRawUTF8(),
                 presetDir.getFullPathName().toRawUTF8());
    return 0;
}
