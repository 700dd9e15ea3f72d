#include "PluginTestSupport.h"
#include "plugin/UntrustedXml.h"
#include "support/Vst3WrapperTrailer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>

using namespace plugintest;
using Slot = HLVDProcessor::Slot;

namespace
{
/** The framework's envelope around any bytes, valid UTF-8 or not. */
juce::MemoryBlock envelopeBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return block;
}

juce::MemoryBlock envelope (const juce::String& xmlText)
{
    return envelopeBytes (xmlText.toStdString());
}

/** Bytes that end right where readable memory ends, so that reading one byte past them faults. */
class BytesBeforeAGuardPage
{
public:
    explicit BytesBeforeAGuardPage (const juce::MemoryBlock& bytes)
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        span = (bytes.getSize() / page + 2) * page;
        base = static_cast<char*> (
            mmap (nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE (base, MAP_FAILED);
        auto* guard = base + span - page;
        EXPECT_EQ (mprotect (guard, page, PROT_NONE), 0);
        start = guard - bytes.getSize();
        std::memcpy (start, bytes.getData(), bytes.getSize());
    }
    ~BytesBeforeAGuardPage() { munmap (base, span); }

    const void* data() const noexcept { return start; }

private:
    size_t span = 0;
    char* base = nullptr;
    char* start = nullptr;
};

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** Every parameter away from its default, a program, two mappings, and B visited and different. */
void makeBusy (HLVDProcessor& p)
{
    p.setCurrentProgram (7);
    const std::pair<const char*, float> settings[] = {
        {"chance", 0.61f}, {"length", 333.0f}, {"damage", 0.12f}, {"mix", 0.77f},    {"type", 4.0f},
        {"trigger", 1.0f}, {"grid", 2.0f},     {"stereo", 1.0f},  {"seed", 4242.0f}, {"input", -3.5f},
        {"output", 7.25f}, {"bypass", 1.0f},   {"noise", 0.05f},
    };
    for (const auto& [id, value] : settings)
        edit (p, id, value);

    auto& learn = p.getMidiLearn();
    for (const auto& [cc, id] : {std::pair{21, "mix"}, {22, "chance"}})
    {
        learn.startLearn();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (2, cc, 0), 0);
        learn.processMidi (midi);
        learn.timerCallback();
        learn.completeLearn (id);
    }

    p.selectCompareSlot (Slot::B);
    edit (p, "damage", 0.93f);
    p.setUserPresetName ("On B");
    p.selectCompareSlot (Slot::A);
}

struct StateTest : ::testing::Test
{
    HLVDProcessor processor;
};
} // namespace

TEST_F (StateTest, RoundTripBringsEverythingBackWithEmptyUndoHistories)
{
    makeBusy (processor);
    const auto saved = saveState (processor);

    HLVDProcessor fresh;
    edit (fresh, "chance", 0.2f); // something to forget
    fresh.selectCompareSlot (Slot::B);
    edit (fresh, "chance", 0.3f);
    loadState (fresh, saved);

    EXPECT_EQ (values (fresh), values (processor));
    EXPECT_EQ (fresh.getCurrentProgram(), 7);
    EXPECT_EQ (fresh.getCompareSlot(), Slot::A);
    EXPECT_EQ (fresh.getOtherSlot(), processor.getOtherSlot());
    EXPECT_EQ (fresh.getOtherSlot().tag, "user:On B");

    const auto asTuples = [] (const std::vector<MidiLearnManager::Mapping>& ms)
    {
        std::vector<std::tuple<int, int, juce::String>> t;
        for (const auto& m : ms)
            t.emplace_back (m.cc, m.channel, m.paramID);
        return t;
    };
    EXPECT_EQ (asTuples (fresh.getMidiLearn().getMappings()),
               asTuples (processor.getMidiLearn().getMappings()));
    EXPECT_EQ (fresh.getMidiLearn().getMappings().size(), 2u);

    const auto& stacks = fresh.getHistory().stacks;
    EXPECT_TRUE (stacks.undo.empty() && stacks.redo.empty() && stacks.now.isEmpty());
    const auto other = fresh.getOtherStacks();
    EXPECT_TRUE (other.undo.empty() && other.redo.empty() && other.now.isEmpty());

    fresh.selectCompareSlot (Slot::B);
    EXPECT_FLOAT_EQ (plain (fresh, "damage"), 0.93f);
    EXPECT_EQ (fresh.getUserPresetName(), "On B");
}

TEST_F (StateTest, SavingTheRestoredStateGivesTheSameBytes)
{
    makeBusy (processor);
    const auto first = saveState (processor);

    HLVDProcessor fresh;
    loadState (fresh, first);
    EXPECT_EQ (saveState (fresh), first);

    HLVDProcessor plainDefaults;
    const auto untouched = saveState (plainDefaults);
    HLVDProcessor other;
    loadState (other, untouched);
    EXPECT_EQ (saveState (other), untouched);
}

TEST_F (StateTest, AnAcceptedStateIsSavedSoThatItLoadsAgain)
{
    // Each takes the reader to one of its limits; a save then adds "program" to the root, the
    // parameter tree adds "value" to a PARAM once its parameter moves, and the A/B data brings names
    // of its own.
    const auto mix = juce::String ("<PARAM id=\"mix\" value=\"0.2\"/>");
    juce::String foreignNames;
    for (int i = 0; i < hlvd::maxUntrustedXmlNames - 6; i += 50)
    {
        foreignNames << "<MAP";
        for (int j = i; j < juce::jmin (i + 50, hlvd::maxUntrustedXmlNames - 6); ++j)
            foreignNames << " n" << j << "=\"\"";
        foreignNames << "/>";
    }
    const struct
    {
        const char* what;
        juce::String document;
    } cases[] = {
        {"attributes on the root", "<HalvaneDropout" + manyAttributes (hlvd::maxUntrustedXmlAttributes) +
                                       ">" + mix + "</HalvaneDropout>"},
        {"attributes on a PARAM without a value", "<HalvaneDropout>" + mix + "<PARAM id=\"chance\"" +
                                                      manyAttributes (hlvd::maxUntrustedXmlAttributes - 1) +
                                                      "/></HalvaneDropout>"},
        {"names in the mappings",
         "<HalvaneDropout>" + mix + "<MIDI_MAPPINGS>" + foreignNames + "</MIDI_MAPPINGS></HalvaneDropout>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HLVDProcessor loaded;
        loadState (loaded, envelope (c.document));
        ASSERT_FLOAT_EQ (plain (loaded, "mix"), 0.2f) << "accepted";
        edit (loaded, "chance", 0.9f);

        HLVDProcessor reopened;
        loadState (reopened, saveState (loaded));
        EXPECT_FLOAT_EQ (plain (reopened, "mix"), 0.2f);
        EXPECT_FLOAT_EQ (plain (reopened, "chance"), 0.9f);
        EXPECT_EQ (reopened.getMidiLearn().getMappings().size(), loaded.getMidiLearn().getMappings().size());
    }
}

TEST_F (StateTest, AStateSavedOnBRestoresWithBLive)
{
    edit (processor, "chance", 0.9f);
    processor.selectCompareSlot (Slot::B);
    edit (processor, "chance", 0.1f);
    const auto a = processor.getOtherSlot();

    HLVDProcessor fresh;
    loadState (fresh, saveState (processor));
    EXPECT_EQ (fresh.getCompareSlot(), Slot::B);
    EXPECT_FLOAT_EQ (plain (fresh, "chance"), 0.1f);
    EXPECT_EQ (fresh.getOtherSlot(), a);

    fresh.selectCompareSlot (Slot::A);
    EXPECT_FLOAT_EQ (plain (fresh, "chance"), 0.9f);
}

TEST_F (StateTest, TheStoredDocumentHasProgramParametersMappingsAndCompareLast)
{
    processor.setCurrentProgram (3);
    auto xml = xmlOf (saveState (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "HalvaneDropout");
    EXPECT_EQ (xml->getIntAttribute ("program", -1), 3);
    auto* compare = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (compare->hasTagName ("COMPARE"));
    EXPECT_EQ (compare->getStringAttribute ("active"), "A");
    EXPECT_EQ (compare->getNumChildElements(), 0) << "B never visited";
    EXPECT_EQ (xml->getChildByName ("MIDI_MAPPINGS"), nullptr);

    auto* length = xml->getChildByAttribute ("id", "length");
    ASSERT_NE (length, nullptr);
    EXPECT_NEAR (length->getDoubleAttribute ("value"), 100.0, 1.0e-3) << "plain values";

    processor.selectCompareSlot (Slot::B);
    processor.getMidiLearn().clearAllMappings();
    xml = xmlOf (saveState (processor));
    compare = xml->getChildByName ("COMPARE");
    ASSERT_NE (compare, nullptr);
    EXPECT_EQ (compare->getStringAttribute ("active"), "B");
    auto* other = compare->getChildElement (0);
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (other->hasTagName ("OTHER"));
    EXPECT_EQ (other->getStringAttribute ("preset"), "program:3");
    EXPECT_EQ (other->getNumChildElements(), HLVDParams::numParameters);
    EXPECT_EQ (other->getChildElement (12)->getStringAttribute ("id"), "noise");
    EXPECT_NE (xml->getChildByName ("MIDI_MAPPINGS"), nullptr);
}

TEST_F (StateTest, BlocksThatAreNotOurStateChangeNothing)
{
    makeBusy (processor);
    const auto before = saveState (processor);
    const auto beforeValues = values (processor);
    const auto undoSteps = processor.getHistory().stacks.undo.size();

    const auto good = saveState (processor);
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
    juce::MemoryBlock zeroLength (good);
    static_cast<char*> (zeroLength.getData())[4] = 0;
    static_cast<char*> (zeroLength.getData())[5] = 0;
    static_cast<char*> (zeroLength.getData())[6] = 0;
    static_cast<char*> (zeroLength.getData())[7] = 0;

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        {"another root tag",
         envelope ("<OtherPlugin program=\"3\"><PARAM id=\"chance\" value=\"1\"/></OtherPlugin>")},
        {"not XML", envelope ("this is not xml at all")},
        {"shorter than nine bytes", juce::MemoryBlock (good.getData(), 8)},
        {"wrong magic", wrongMagic},
        {"declared length zero", zeroLength},
        {"foreign bytes", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12)},
        {"a document type",
         envelope ("<!DOCTYPE x [<!ENTITY a \"x&a;\">]><HalvaneDropout program=\"&a;\"/>")},
        {"a repeated attribute",
         envelope ("<HalvaneDropout><PARAM id=\"chance\" value=\"0.9\" value=\"40\"/></HalvaneDropout>")},
        {"a processing instruction inside", envelope ("<HalvaneDropout><?x?>text</HalvaneDropout>")},
        {"broken UTF-8",
         envelopeBytes (std::string ("<HalvaneDropout><PARAM id=\"chance\" value=\"0.9\xb5\"/>"
                                     "</HalvaneDropout>"))},
        {"nested too deep", envelope ("<HalvaneDropout>" + juce::String::repeatedString ("<a>", 5000) +
                                      juce::String::repeatedString ("</a>", 5000) + "</HalvaneDropout>")},
        {"closing tags hidden in a comment",
         envelope ("<HalvaneDropout><!--" + juce::String::repeatedString ("</", 50000) + "-->" +
                   juce::String::repeatedString ("<a>", 50000))},
        {"closing tags hidden in CDATA",
         envelope ("<HalvaneDropout><![CDATA[" + juce::String::repeatedString ("</", 50000) + "]]>" +
                   juce::String::repeatedString ("<a>", 50000))},
        {"overlong UTF-8", envelopeBytes ("<HalvaneDropout><PARAM id=\"chance\" value=\"0.9\" x=\"" +
                                          repeated ("\xc1\xbf", 1000) + "\"/></HalvaneDropout>")},
        {"80,000 attributes", envelope ("<HalvaneDropout" + manyAttributes (80000) + "/>")},
        {"100,000 different names", envelope ("<HalvaneDropout><PARAM id=\"chance\" value=\"0.9\"/>" +
                                              manyNames (100000) + "</HalvaneDropout>")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loadState (processor, c.block);
        EXPECT_EQ (values (processor), beforeValues);
        EXPECT_EQ (processor.getHistory().stacks.undo.size(), undoSteps);
        EXPECT_EQ (saveState (processor), before);
    }
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (StateTest, TheRootTagIsMatchedIgnoringCaseAndKeepsOurType)
{
    loadState (
        processor,
        envelope ("<halvanedropout program=\"2\"><PARAM id=\"chance\" value=\"0.75\"/></halvanedropout>"));
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.75f);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (xmlOf (saveState (processor))->getTagName(), "HalvaneDropout");
}

TEST_F (StateTest, TheProgramIsRestoredWithoutApplyingItsPreset)
{
    loadState (processor, envelope ("<HalvaneDropout program=\"25\"/>"));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    loadState (processor, envelope ("<HalvaneDropout program=\"4294967303\"/>")); // 2^32 + 7
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    loadState (processor,
               envelope ("<HalvaneDropout program=\"7\"><PARAM id=\"type\" value=\"4\"/></HalvaneDropout>"));
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (plain (processor, "type"), 4.0f) << "the stored values win over CD Skip's";
}

TEST_F (StateTest, RestoringLeavesTheUserPresetNameAlone)
{
    const auto saved = saveState (processor);
    processor.setUserPresetName ("Loaded From Disk");
    loadState (processor, saved);
    EXPECT_EQ (processor.getUserPresetName(), "Loaded From Disk");
}

TEST_F (StateTest, ValuesThatWouldHarmTheEngineAreMadeSafe)
{
    loadState (processor, envelope ("<HalvaneDropout>"
                                    "<PARAM id=\"chance\" value=\"nan\"/>"
                                    "<PARAM id=\"length\" value=\"-5\"/>"
                                    "<PARAM id=\"output\" value=\"1e999\"/>"
                                    "<PARAM id=\"mix\" value=\"0.25\"/>"
                                    "<PARAM id=\"input\" value=\"1e4294967297\"/>"
                                    "<PARAM id=\"noise\" value=\"-1e4294967297\"/>"
                                    "<PARAM id=\"damage\" value=\"loud\"/>"
                                    "<COMPARE active=\"A\"><OTHER preset=\"program:1\">"
                                    "<P id=\"damage\" v=\"nan\"/><P id=\"noise\" v=\"7\"/></OTHER></COMPARE>"
                                    "</HalvaneDropout>"));
    const auto settings = processor.readSettings();
    EXPECT_FLOAT_EQ (settings.chance, 0.35f);
    EXPECT_FLOAT_EQ (settings.length, 20.0f);
    EXPECT_FLOAT_EQ (settings.outputDb, 24.0f);
    EXPECT_FLOAT_EQ (settings.mix, 0.25f);
    EXPECT_FLOAT_EQ (settings.inputDb, 24.0f) << "an exponent that wraps an int is still just too large";
    EXPECT_FLOAT_EQ (settings.noise, 0.0f);
    EXPECT_FLOAT_EQ (settings.damage, 0.4f) << "not a number: the default";

    const auto other = processor.getOtherSlot();
    ASSERT_EQ (other.values.size(), (size_t) HLVDParams::numParameters);
    EXPECT_FLOAT_EQ (other.values[2], param (processor, "damage").getDefaultValue());
    EXPECT_EQ (other.values[12], 1.0f);
}

TEST_F (StateTest, OnlyTheFirstCompareCountsAndNoStaleOneIsSavedBack)
{
    loadState (processor,
               envelope ("<HalvaneDropout><COMPARE active=\"B\"/><COMPARE active=\"A\"/></HalvaneDropout>"));
    EXPECT_EQ (processor.getCompareSlot(), Slot::B);

    processor.selectCompareSlot (Slot::A);
    const auto xml = xmlOf (saveState (processor));
    int compares = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("COMPARE"))
    {
        ++compares;
        EXPECT_EQ (child->getStringAttribute ("active"), "A");
    }
    EXPECT_EQ (compares, 1);
}

TEST_F (StateTest, OnlyParamChildrenReachTheParameters)
{
    const struct
    {
        const char* what;
        const char* child;
    } cases[] = {
        {"another element with a parameter's id", "<X id=\"chance\" value=\"nan\"/>"},
        {"a PARAM in lower case", "<param id=\"chance\" value=\"nan\"/>"},
        {"the mappings with a parameter's id", "<MIDI_MAPPINGS id=\"chance\" value=\"0.9\"/>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HLVDProcessor fresh;
        loadState (fresh, envelope (juce::String ("<HalvaneDropout>") + c.child + "</HalvaneDropout>"));
        EXPECT_FLOAT_EQ (plain (fresh, "chance"), 0.35f);
        EXPECT_FLOAT_EQ (fresh.readSettings().chance, 0.35f);
        const auto saved = xmlOf (saveState (fresh));
        ASSERT_NE (saved, nullptr);
        EXPECT_FALSE (saved->toString().containsIgnoreCase ("nan"));
    }
}

TEST_F (StateTest, AHostLengthBeyondTheBlockIsNeverRead)
{
    // JUCE 7.0.5's VST3 wrapper takes the size before its trailer on trust; a forged one makes it
    // hand over a length far beyond the real block, whose envelope may declare any length too.
    HLVDProcessor source;
    edit (source, "chance", 0.8f);
    auto state = saveState (source);
    static_cast<juce::uint32*> (state.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffff00u);
    const BytesBeforeAGuardPage forged (hlvdtest::withVst3WrapperTrailer (state, -(1 << 30)));
    processor.setStateInformation (forged.data(), 1 << 30);
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.8f) << "the document inside is whole";

    // No zero byte at all: the text may only run up to the wrapper's marker.
    const auto before = saveState (processor);
    juce::MemoryBlock noZero;
    {
        juce::MemoryOutputStream out (noZero, false);
        out.writeInt (0x21324356);
        out.writeInt (0x7f7f7f7f);
        out << "<HalvaneDropout><PARAM id=\"chance\" value=\"0.1\"/></HalvaneDropout>";
        out.writeRepeatedByte (0x7f, 8);
        out << "JUCEPrivateData";
    }
    const BytesBeforeAGuardPage unterminated (noZero);
    processor.setStateInformation (unterminated.data(), 1 << 30);
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (StateTest, NamesWithCharactersXmlCannotCarryStillComeBack)
{
    const struct
    {
        const char* name;
        const char* restored;
    } cases[] = {
        {"Odd\x01Name", "OddName"},     // a file name may hold a control character; XML cannot
        {"Kit\xf7\xbf\xbf\xbf", "Kit"}, // or bytes the framework decodes beyond U+10FFFF
        {"JUCEPrivateData", "JUCEPrivateData"},
        {"Tab\tand \"quotes\" & <angles>", "Tab\tand \"quotes\" & <angles>"},
        {"Caf\xc3\xa9 \xe2\x82\xac", "Caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HLVDProcessor source;
        source.setUserPresetName (juce::String::fromUTF8 (c.name));
        source.selectCompareSlot (Slot::B); // the name now travels in slot A's tag

        HLVDProcessor fresh;
        loadState (fresh, saveState (source));
        EXPECT_EQ (fresh.getCompareSlot(), Slot::B);
        EXPECT_EQ (fresh.getOtherSlot().tag, "user:" + juce::String::fromUTF8 (c.restored));
    }
}

TEST_F (StateTest, EveryNormalisedValueComesBackBitForBit)
{
    // A host keeps the normalised values it set and compares them with what a reloaded instance
    // reports. Values spread over every magnitude from 2^-30 up and evenly over 0..1, on every
    // parameter at once: the skewed length, the stepped choices, switches and seed included.
    const auto lowest = std::bit_cast<juce::uint32> (std::ldexp (1.0f, -30));
    const auto one = std::bit_cast<juce::uint32> (1.0f);
    juce::Random random (18);
    const auto next = [&] (int i)
    {
        if (i % 2 == 0)
            return random.nextFloat();
        return std::bit_cast<float> (lowest +
                                     (juce::uint32) ((juce::uint64) random.nextInt64() % (one - lowest + 1)));
    };

    HLVDProcessor fresh;
    const auto& params = processor.getParameters();
    int failures = 0;
    for (int round = 0; round < 2000 && failures < 10; ++round)
    {
        for (int i = 0; i < params.size(); ++i)
            params[i]->setValueNotifyingHost (next (round + i));
        const auto saved = saveState (processor);
        loadState (fresh, saved);
        for (int i = 0; i < params.size(); ++i)
        {
            const auto had = params[i]->getValue();
            const auto got = fresh.getParameters()[i]->getValue();
            if (std::bit_cast<juce::uint32> (had) != std::bit_cast<juce::uint32> (got))
            {
                ++failures;
                ADD_FAILURE() << params[i]->getName (64) << ": " << juce::String::formatted ("%.9g", had)
                              << " came back as " << juce::String::formatted ("%.9g", got);
            }
        }
        if (round % 100 == 0)
        {
            EXPECT_EQ (saveState (fresh), saved) << "round " << round;
        }
    }
}

TEST_F (StateTest, StatesKeepTheUsualNumbersWhereTheyAlreadyComeBackExactly)
{
    // Whole steps, the defaults and most values are written as the parameter tree writes them; more
    // digits only where those would not give the same value back.
    edit (processor, "seed", 4242.0f);
    edit (processor, "input", -6.0f);
    param (processor, "output").setValueNotifyingHost (0.437100023f);
    param (processor, "type").setValueNotifyingHost (0.3f);
    param (processor, "stereo").setValueNotifyingHost (0.7f);
    const auto xml = xmlOf (saveState (processor));
    ASSERT_NE (xml, nullptr);
    const auto stored = [&] (const char* id)
    { return xml->getChildByAttribute ("id", id)->getStringAttribute ("value"); };
    EXPECT_EQ (stored ("seed"), "4242.0");
    EXPECT_EQ (stored ("input"), "-6.0");
    EXPECT_EQ (stored ("length"), "100.0");
    EXPECT_EQ (stored ("trigger"), "0.0");
    EXPECT_EQ (stored ("output"), "-3.019199371337891");
    EXPECT_EQ (stored ("type"), "1.5000000596046448") << "between two steps: the unsnapped plain value";
    EXPECT_EQ (stored ("stereo"), "0.699999988079071");

    // A state saved before, with the tree's single-precision numbers, loads to the nearest
    // normalised values: the drifting 0.437100023 of a user's host comes back as it was.
    loadState (processor, envelope ("<HalvaneDropout><PARAM id=\"input\" value=\"-3.019199371337891\"/>"
                                    "<PARAM id=\"type\" value=\"2.0\"/></HalvaneDropout>"));
    EXPECT_EQ (param (processor, "input").getValue(), 0.437100023f);
    EXPECT_EQ (param (processor, "type").getValue(), 0.4f);
}
