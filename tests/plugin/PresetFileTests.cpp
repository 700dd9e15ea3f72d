#include "plugin/PresetFile.h"

#include "PluginTestSupport.h"
#include "support/FifoFeeder.h"

#include <fstream>
#include <unistd.h>

using namespace plugintest;

namespace
{
struct PresetFileTest : ::testing::Test
{
    juce::File folder;
    HLVDProcessor processor;

    void SetUp() override
    {
        // CTest runs each test in its own process at the same time: every folder gets its own name.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("hlvd-preset-tests-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    /** Any bytes, valid UTF-8 or not. */
    juce::File writeBytes (const juce::String& name, const std::string& bytes)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    static juce::String preset (const juce::String& params, const juce::String& rootAttributes = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HalvaneDropout" + rootAttributes + ">" +
               params + "</HalvaneDropout>\r\n";
    }

    static juce::String refusal (const juce::String& fileName, const char* sentence)
    {
        return "\"" + fileName + "\"" + sentence;
    }
};
} // namespace

TEST (PresetFileNames, ExtensionsAreForcedOnlyWhereTheyLookLikeOne)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const struct
    {
        const char* given;
        const char* written;
    } cases[] = {
        {"Kit.txt", "Kit.halvanepreset"},
        {"Kit", "Kit.halvanepreset"},
        {"Kit.HALVANEPRESET", "Kit.HALVANEPRESET"},
        {"Take 1.5", "Take 1.halvanepreset"},
        {"Kit.tar-gz", "Kit.tar-gz.halvanepreset"},
        {"Kit.abcdefghijklmno", "Kit.halvanepreset"},
        {"Kit.abcdefghijklmnop", "Kit.abcdefghijklmnop.halvanepreset"},
        {"Kit.", "Kit..halvanepreset"},
        {"..", "...halvanepreset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        // Built as a literal path: a folder's child lookup would already resolve "..".
        const auto result =
            HLVDPresetFile::withExtension (juce::File (dir.getFullPathName() + "/" + c.given));
        EXPECT_EQ (result.getFileName(), juce::String (c.written));
        EXPECT_EQ (result.getParentDirectory(), dir);
    }
    EXPECT_EQ (HLVDPresetFile::withExtension ({}), juce::File());

    EXPECT_TRUE (HLVDPresetFile::opensExtension (".halvanepreset"));
    EXPECT_TRUE (HLVDPresetFile::opensExtension (".HalvanePreset"));
    EXPECT_FALSE (HLVDPresetFile::opensExtension ("halvanepreset"));
    EXPECT_FALSE (HLVDPresetFile::opensExtension (""));
    EXPECT_FALSE (HLVDPresetFile::opensExtension (".xml"));
}

TEST (PresetFileNames, SuggestedNamesAreOneLegalNameInsideTheFolder)
{
    const struct
    {
        const char* preset;
        const char* suggested;
    } cases[] = {
        {"Signal / Breaking Up", "Breaking Up"},
        {"Init", "Init"},
        {" / ", "My preset"},
        {"", "My preset"},
        {"Bad: Name?", "Bad Name"},
        {"..", "My preset"},
        {".", "My preset"},
        {"../../../etc/passwd", "etcpasswd"},
        {"Kit / ..\\..\\Windows", "Windows"},
        {"Two\nLines\t", "TwoLines"},
        {".hidden", "hidden"},
    };
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("chosen");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto name = HLVDPresetFile::suggestedFileName (c.preset);
        EXPECT_EQ (name, juce::String (c.suggested));
        const auto target = HLVDPresetFile::withExtension (dir.getChildFile (name));
        EXPECT_EQ (target.getParentDirectory(), dir);
    }
}

TEST (PresetFileNames, TheDefaultFolderIsUnderTheUsersDocuments)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (
        HLVDPresetFile::defaultFolder(),
        documents.getChildFile ("Brevmoor").getChildFile ("Halvane Dropout Effect").getChildFile ("Presets"));
}

TEST_F (PresetFileTest, SaveWritesOurDocumentAndNamesTheSettingsAfterTheFile)
{
    processor.setCurrentProgram (12);
    edit (processor, "seed", 321.0f);
    auto& learn = processor.getMidiLearn();
    learn.startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
    learn.processMidi (midi);
    learn.timerCallback();
    learn.completeLearn ("mix");
    const auto steps = processor.getHistory().stacks.undo.size();

    const auto result =
        HLVDPresetFile::save (processor, folder.getChildFile ("sub").getChildFile ("Kit.txt"));
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_EQ (result.file, folder.getChildFile ("sub").getChildFile ("Kit.halvanepreset"));
    EXPECT_FALSE (folder.getChildFile ("sub").getChildFile ("Kit.txt").exists());
    EXPECT_EQ (processor.presetTag(), "user:Kit");
    EXPECT_EQ (processor.getCurrentProgram(), 12);
    EXPECT_EQ (processor.getHistory().stacks.undo.size(), steps);

    const auto text = result.file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n  <PARAM ")) << "the default text format: CR LF and indented";
    EXPECT_FALSE (text.contains ("MIDI_MAPPINGS"));
    EXPECT_FALSE (text.contains ("COMPARE"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), HLVDParams::numParameters);
    const char* const attributes[] = {"program", "product", "productName", "presetFormat", "presetName"};
    ASSERT_EQ (xml->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (xml->getAttributeName (i), attributes[i]);
    EXPECT_EQ (xml->getStringAttribute ("productName"), "Halvane Dropout Effect");
    EXPECT_EQ (xml->getStringAttribute ("presetFormat"), "1");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Kit");
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "seed")->getDoubleAttribute ("value"), 321.0);
    EXPECT_TRUE (HLVDPresetFile::check (result.file, nullptr).ok);
}

TEST_F (PresetFileTest, SaveRefusalsNameTheFolderOrTheFile)
{
    auto result = HLVDPresetFile::save (processor, {});
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "No file was chosen.");

    const auto blocker = write ("blocker", "a file where a folder should be");
    const auto underFile = blocker.getChildFile ("Presets");
    result = HLVDPresetFile::save (processor, underFile.getChildFile ("Kit"));
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "The folder " + underFile.getFullPathName() + " could not be created.");

    const auto taken = folder.getChildFile ("Taken.halvanepreset");
    ASSERT_TRUE (taken.getChildFile ("inside").create()); // a folder that is not empty cannot be replaced
    result = HLVDPresetFile::save (processor, taken);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "The preset could not be written to " + taken.getFullPathName() +
                                   ". Check that the folder is not read-only.");
    EXPECT_TRUE (processor.getUserPresetName().isEmpty());
}

TEST_F (PresetFileTest, CheckRefusesEveryKindOfBadFileWithItsSentence)
{
    const auto params =
        juce::String ("<PARAM id=\"chance\" value=\"0.5\"/><PARAM id=\"mix\" value=\"0.25\"/>");
    const auto cut = preset (params).upToFirstOccurrenceOf ("value=\"0.2", true, false);

    const struct
    {
        const char* name;
        juce::String text;
        const char* sentence;
    } cases[] = {
        {"Kit.xml", preset (params),
         " is not a Halvane Dropout Effect preset. Halvane Dropout Effect presets end in "
         ".halvanepreset."},
        {"Empty.halvanepreset", "", " is empty, so it was not loaded."},
        {"Junk.halvanepreset", "this is not xml", " is damaged or incomplete, so it was not loaded."},
        {"Cut.halvanepreset", cut, " is damaged or incomplete, so it was not loaded."},
        {"Unclosed.halvanepreset", "<HalvaneDropout>" + params,
         " is damaged or incomplete, so it was not loaded."},
        {"Twice.halvanepreset", preset ("<PARAM id=\"chance\" value=\"0.9\" value=\"40\"/>"),
         " is damaged or incomplete, so it was not loaded."},
        {"Instruction.halvanepreset", preset ("<?note?>text" + params),
         " is damaged or incomplete, so it was not loaded."},
        {"Doctype.halvanepreset",
         "<!DOCTYPE x [<!ENTITY a \"x&a;\">]><HalvaneDropout product=\"&a;\">" + params + "</HalvaneDropout>",
         " is damaged or incomplete, so it was not loaded."},
        {"Deep.halvanepreset",
         preset (params + juce::String::repeatedString ("<a>", 100000) +
                 juce::String::repeatedString ("</a>", 100000)),
         " is damaged or incomplete, so it was not loaded."},
        {"Hidden.halvanepreset",
         "<HalvaneDropout><!--" + juce::String::repeatedString ("</", 50000) + "-->" +
             juce::String::repeatedString ("<a>", 50000),
         " is damaged or incomplete, so it was not loaded."},
        {"Attributes.halvanepreset", preset (params, manyAttributes (80000)),
         " is damaged or incomplete, so it was not loaded."},
        {"Names.halvanepreset", preset (params + manyNames (100000)),
         " is damaged or incomplete, so it was not loaded."},
        {"Other.halvanepreset", preset (params, " product=\"OtherThing\" productName=\"Other Effect\""),
         " is a preset for Other Effect, so it was not loaded."},
        {"Bare.halvanepreset", preset (params, " product=\"OtherThing\""),
         " is a preset for OtherThing, so it was not loaded."},
        {"Root.halvanepreset", "<SomethingElse>" + params + "</SomethingElse>",
         " is not a Halvane Dropout Effect preset, so it was not loaded."},
        {"Words.halvanepreset",
         preset ("<PARAM id=\"chance\" value=\"loud\"/><PARAM id=\"mix\" value=\" \"/>"
                 "<PARAM value=\"0.5\"/><PARAM id=\"damage\"/>"),
         " has no Halvane Dropout Effect settings in it, so it was not loaded."},
        {"Nothing.halvanepreset", "<HalvaneDropout/>",
         " has no Halvane Dropout Effect settings in it, so it was not loaded."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = write (c.name, c.text);
        std::unique_ptr<juce::XmlElement> parsed;
        const auto result = HLVDPresetFile::check (file, &parsed);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, refusal (c.name, c.sentence));
        EXPECT_EQ (result.file, file);
        EXPECT_EQ (parsed, nullptr);
    }

    // Overlong forms of a character, which the framework's strings decode one way and copy another.
    const auto overlong =
        writeBytes ("Overlong.halvanepreset", "<HalvaneDropout><PARAM id=\"chance\" value=\"0.5\" x=\"" +
                                                  repeated ("\xc1\xbf", 1000) + "\"/></HalvaneDropout>");
    EXPECT_EQ (HLVDPresetFile::check (overlong, nullptr).message,
               refusal ("Overlong.halvanepreset", " is damaged or incomplete, so it was not loaded."));

    const auto missing = folder.getChildFile ("Missing.halvanepreset");
    EXPECT_EQ (HLVDPresetFile::check (missing, nullptr).message,
               refusal ("Missing.halvanepreset", " could not be found."));
    EXPECT_EQ (HLVDPresetFile::load (processor, missing).message,
               refusal ("Missing.halvanepreset", " could not be found."));

    const auto good = write ("Good.HALVANEPRESET", preset (params, " product=\"HalvaneDropout\""));
    std::unique_ptr<juce::XmlElement> parsed;
    const auto result = HLVDPresetFile::check (good, &parsed);
    EXPECT_TRUE (result.ok) << result.message;
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumChildElements(), 2);
}

TEST_F (PresetFileTest, OneMebibyteIsReadAndOneByteMoreIsNot)
{
    const auto body = preset ("<PARAM id=\"chance\" value=\"0.5\"/>");
    const auto padded = [&] (int size)
    { return body + juce::String::repeatedString (" ", size - (int) body.getNumBytesAsUTF8()); };
    const auto exact = write ("Exact.halvanepreset", padded (1048576));
    ASSERT_EQ (exact.getSize(), 1048576);
    EXPECT_TRUE (HLVDPresetFile::check (exact, nullptr).ok);

    const auto over = write ("Over.halvanepreset", padded (1048577));
    EXPECT_EQ (HLVDPresetFile::check (over, nullptr).message,
               refusal ("Over.halvanepreset", " is too large to be a preset, so it was not loaded."));
}

TEST_F (PresetFileTest, OnlyARegularFileIsOpened)
{
    const auto good = preset ("<PARAM id=\"chance\" value=\"0.5\"/>").toStdString();
    const auto path = [&] (const char* name)
    { return folder.getChildFile (name).getFullPathName().toStdString(); };

    // A FIFO would make the window wait for a writer: the feeder hands a good preset to any reader.
    const hlvdtest::FifoFeeder fifo (path ("Fifo.halvanepreset"), good);
    ASSERT_TRUE (fifo.ok());
    ASSERT_TRUE (folder.getChildFile ("Folder.halvanepreset").createDirectory());
    ASSERT_EQ (::symlink ("/dev/zero", path ("Device.halvanepreset").c_str()), 0);
    write ("Target.txt", good);
    ASSERT_EQ (::symlink (path ("Target.txt").c_str(), path ("Link.halvanepreset").c_str()), 0);

    for (const auto* name : {"Fifo.halvanepreset", "Folder.halvanepreset", "Device.halvanepreset"})
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (HLVDPresetFile::check (folder.getChildFile (name), nullptr).message,
                   refusal (name, " could not be found."));
    }
    EXPECT_FALSE (fifo.wasOpened());
    EXPECT_TRUE (HLVDPresetFile::check (folder.getChildFile ("Link.halvanepreset"), nullptr).ok);
}

TEST_F (PresetFileTest, AFileWhoseNameIsNotUtf8IsListedAndLoadsUnderItsShownName)
{
    const auto bytes = preset ("<PARAM id=\"chance\" value=\"0.25\"/>").toStdString();
    const auto raw = folder.getFullPathName().toStdString() + "/\xe9t\xe9.halvanepreset";
    std::ofstream (raw, std::ios::binary) << bytes;
    write ("b.halvanepreset", preset ("<PARAM id=\"chance\" value=\"0.75\"/>"));
    write ("a.txt", "not listed");
    folder.getChildFile ("c.halvanepreset").createDirectory();

    auto listed = HLVDPresetFile::filesIn (folder);
    ASSERT_EQ (listed.size(), 2u);
    if (listed[0].path == raw)
        std::swap (listed[0], listed[1]);
    EXPECT_EQ (listed[0].fileName, "b.halvanepreset");
    EXPECT_EQ (listed[1].path, raw);
    const auto shown = juce::String::fromUTF8 ("\xef\xbf\xbdt\xef\xbf\xbd");
    EXPECT_EQ (listed[1].fileName, shown + ".halvanepreset");

    const auto result = HLVDPresetFile::load (processor, listed[1]);
    EXPECT_TRUE (result.ok) << result.message;
    EXPECT_NEAR (processor.getParameterTree().getParameter ("chance")->getValue(), 0.25f, 1e-6f);
    EXPECT_EQ (processor.getUserPresetName(), shown);

    ::unlink (raw.c_str());
    EXPECT_EQ (HLVDPresetFile::load (processor, listed[1]).message,
               "\"" + shown + ".halvanepreset\" could not be found.");
}

TEST_F (PresetFileTest, LoadingIsOneUndoStepThatKeepsSeedBypassTriggerAndMappings)
{
    edit (processor, "seed", 77.0f);
    edit (processor, "mix", 0.3f);
    edit (processor, "bypass", 1.0f);
    edit (processor, "trigger", 1.0f);
    const auto before = processor.getHistory().capture();
    const auto steps = processor.getHistory().stacks.undo.size();

    const auto file =
        write ("Crunchy Lead.halvanepreset",
               preset ("<PARAM id=\"chance\" value=\"0.9\"/><PARAM id=\"length\" value=\"5000\"/>"
                       "<PARAM id=\"type\" value=\"3\"/><PARAM id=\"bypass\" value=\"0\"/>"
                       "<PARAM id=\"output\" value=\"-1e999\"/><PARAM id=\"input\" value=\"1e4294967297\"/>",
                       " program=\"11\""));
    const auto result = HLVDPresetFile::load (processor, file);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.file, file);

    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.9f);
    EXPECT_NEAR (plain (processor, "length"), 1000.0f, 1.0e-2f);
    EXPECT_EQ (plain (processor, "type"), 3.0f);
    EXPECT_FLOAT_EQ (plain (processor, "output"), -24.0f);
    EXPECT_FLOAT_EQ (plain (processor, "input"), 24.0f);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 1.0f) << "omitted: back to its default";
    EXPECT_EQ (plain (processor, "seed"), 77.0f) << "omitted: kept";
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);
    EXPECT_EQ (plain (processor, "trigger"), 1.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 11);
    EXPECT_EQ (processor.getUserPresetName(), "Crunchy Lead");
    EXPECT_EQ (processor.getHistory().stacks.undo.size(), steps + 1);

    processor.getHistory().undo();
    EXPECT_EQ (processor.getHistory().capture(), before);
}

TEST_F (PresetFileTest, SavedPresetsLoadBackIntoAnotherInstance)
{
    processor.setCurrentProgram (6);
    edit (processor, "seed", 4000.0f);
    ASSERT_TRUE (HLVDPresetFile::save (processor, folder.getChildFile ("Far")).ok);

    HLVDProcessor other;
    const auto result = HLVDPresetFile::load (other, folder.getChildFile ("Far.halvanepreset"));
    ASSERT_TRUE (result.ok) << result.message;
    for (const char* id :
         {"chance", "length", "damage", "mix", "type", "grid", "stereo", "seed", "input", "output", "noise"})
        EXPECT_NEAR (plain (other, id), plain (processor, id), 1.0e-4f) << id;
    EXPECT_EQ (other.presetTag(), "user:Far");
    EXPECT_EQ (other.getCurrentProgram(), 6);
}

TEST_F (PresetFileTest, NamesWithCharactersXmlCannotCarryStillLoad)
{
    // The file's name goes into the document, where XML has no way to hold a control character.
    edit (processor, "chance", 0.7f);
    const auto saved = HLVDPresetFile::save (processor, folder.getChildFile ("Odd\x01Name"));
    ASSERT_TRUE (saved.ok) << saved.message;

    HLVDProcessor other;
    const auto result = HLVDPresetFile::load (other, saved.file);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_FLOAT_EQ (plain (other, "chance"), 0.7f);
    EXPECT_EQ (other.getUserPresetName(), "Odd\x01Name");
}

TEST_F (PresetFileTest, ADocumentOfAnotherTypeIsNotApplied)
{
    const auto xml = juce::parseXML ("<Other><PARAM id=\"chance\" value=\"0.9\"/></Other>");
    EXPECT_FALSE (processor.loadUserPresetState (*xml, "Other"));
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    EXPECT_TRUE (processor.getHistory().stacks.undo.empty());
    EXPECT_TRUE (processor.getUserPresetName().isEmpty());
}
