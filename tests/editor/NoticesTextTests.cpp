/*
 * Checks the notices text built into the program and the tool that assembles such a text. The
 * first tests read the embedded resource, split it into lines and compare its headings, contents
 * list, numbering and licence texts, the last of these with source files on disk. The assembly
 * tests run the tool as a child process on small files in a temporary folder and look at its exit
 * code, its output and the file it writes. Both groups expect the same limit of 164 characters a
 * line.
 */
#include <BrmoNoticesData.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::size_t maxLineLength = 164;

std::size_t characters (std::string_view s)
{
    // Leaves out the bytes that begin with the bits 10, which continue a UTF-8 character, so c3 a4
    // counts once. The line limit is in characters, not bytes.
    return (std::size_t) std::count_if (s.begin(), s.end(),
                                        [] (char c) { return ((unsigned char) c & 0xc0) != 0x80; });
}

/** The lines of `text`, without their line ends (LF or CR LF). */
std::vector<std::string> linesOf (std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty())
    {
        const auto end = text.find ('\n');
        auto line = text.substr (0, end);
        lines.emplace_back (line.ends_with ('\r') ? line.substr (0, line.size() - 1) : line);
        // The line feed goes too, so a final one adds no empty line: a, LF, LF, b, LF gives the
        // three lines a, empty and b.
        text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A file that cannot be read and an empty one both give an empty string.
    return file.loadFileAsData (bytes) ? bytes.toString().toStdString() : std::string();
}

std::string builtNotices()
{
    int size = 0;
    const auto* data = BrmoNoticesData::getNamedResource ("THIRDPARTYNOTICES_txt", size);
    return data != nullptr ? std::string (data, (std::size_t) size) : std::string();
}

/** Whether `source`'s lines stand in `lines` from line `at` on, each whole or broken into
    consecutive lines where it was longer than the limit: at a space, which the break replaces, or
    without one exactly at the limit. */
bool carriesWhole (const std::vector<std::string>& lines, std::size_t at,
                   const std::vector<std::string>& source)
{
    for (const auto& sourceLine : source)
    {
        std::string_view rest = sourceLine;
        for (;;)
        {
            if (at >= lines.size())
                return false;
            const std::string_view got = lines[at++];
            if (got == rest)
                break;
            // A piece is allowed just where the rest is too long for one line. An empty line is a
            // prefix of anything and must not pass as a piece. After this check got is a shorter
            // prefix of rest, so rest[got.size()] exists.
            if (characters (rest) <= maxLineLength || got.empty() || !rest.starts_with (got))
                return false;
            // With 164 letters, a space and b, the first piece takes the letters, the space is
            // dropped and b is left to match. 170 letters without a space break after 164 and
            // leave 6. Any space will do here; the assembly tests pin down the last one.
            if (rest[got.size()] == ' ')
                rest.remove_prefix (got.size() + 1);
            else if (characters (got) == maxLineLength)
                rest.remove_prefix (got.size());
            else
                return false;
        }
    }
    return true;
}

bool isRule (const std::string& line, char c)
{
    return line.size() == 80 && line.find_first_not_of (c) == std::string::npos;
}

/** A section heading stands between two rules of equals signs, a part's between rules of hyphens. */
bool isHeading (const std::vector<std::string>& lines, std::size_t i)
{
    return i > 0 && i + 1 < lines.size() &&
           ((isRule (lines[i - 1], '=') && isRule (lines[i + 1], '=')) ||
            (isRule (lines[i - 1], '-') && isRule (lines[i + 1], '-')));
}

TEST (NoticesText, IsTheOneResourceOfItsNamespace)
{
    ASSERT_EQ (BrmoNoticesData::namedResourceListSize, 1);
    EXPECT_STREQ (BrmoNoticesData::namedResourceList[0], "THIRDPARTYNOTICES_txt");
    EXPECT_STREQ (BrmoNoticesData::originalFilenames[0], "THIRD-PARTY-NOTICES.txt");
    EXPECT_FALSE (builtNotices().empty());
    // Starts at 7 so that the 0 below proves the failed lookup wrote it. The lookup is
    // case-sensitive.
    int size = 7;
    EXPECT_EQ (BrmoNoticesData::getNamedResource ("THIRDPARTYNOTICES_TXT", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (NoticesText, HasTheTitleContentsAndSectionsInPlainLines)
{
    const auto text = builtNotices();
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()));
    EXPECT_EQ (text.find ('\r'), std::string::npos) << "every line ends in a plain line feed";
    const auto lines = linesOf (text);
    ASSERT_GT (lines.size(), 10u);
    EXPECT_NE (lines[0].find ("Halvane Dropout Effect"), std::string::npos);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_LE (characters (lines[i]), maxLineLength) << "line " << i + 1;

    // The contents list every heading, in order, numbered 1, 2, 3 with parts 3.1, 3.2 under their section.
    std::vector<std::string> headings, contents;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isHeading (lines, i))
            headings.push_back (lines[i]);
    auto line = std::find (lines.begin(), lines.end(), "Contents");
    ASSERT_NE (line, lines.end());
    // The list ends at the first rule of equals signs, which opens the first section. Indentation
    // is removed because the headings carry none.
    for (++line; line != lines.end() && !isRule (*line, '='); ++line)
        if (!line->empty())
            contents.push_back (line->substr (line->find_first_not_of (' ')));
    EXPECT_EQ (contents, headings);
    ASSERT_GE (headings.size(), 5u);
    // After heading 3. the counters are 3 and 0; 3.1 and 3.2 then raise part, and 4. raises
    // section and sets part back to 0. A part ahead of the first section fails.
    int section = 0, part = 0;
    for (const auto& h : headings)
    {
        if (h.starts_with (std::to_string (section + 1) + ". "))
            ++section, part = 0;
        else if (section > 0 &&
                 h.starts_with (std::to_string (section) + "." + std::to_string (part + 1) + " "))
            ++part;
        else
            ADD_FAILURE() << "numbered out of order: " << h;
    }
}

TEST (NoticesText, NamesEachComponentAndCarriesItsLicenceWhole)
{
    // The licences come from folders set by the build and from the system's documentation, so the
    // test needs those packages installed; a file that is absent stops it at the check for an
    // empty source.
    const juce::File fonts (HLVD_FONT_DIR), vst3 (HLVD_VST3_SDK_DIR);
    const struct
    {
        const char* name;
        juce::File licence;
    } components[] = {
        {"Airwindows",
         juce::File (HLVD_SOURCE_DIR).getChildFile ("resources/notices/airwindows-LICENSE.txt")},
        {"libsodium", juce::File ("/usr/share/doc/libsodium-dev/copyright")},
        {"Expat", juce::File ("/usr/share/doc/libexpat1-dev/copyright")},
        {"JSON for Modern C++", juce::File ("/usr/share/doc/nlohmann-json3-dev/copyright")},
        {"JUCE", juce::File ("/usr/share/doc/juce-modules-source/copyright")},
        {"VST3 SDK interfaces", vst3.getChildFile ("pluginterfaces/LICENSE.txt")},
        {"VST3 SDK base library", vst3.getChildFile ("base/LICENSE.txt")},
        {"VST3 SDK helper classes", vst3.getChildFile ("public.sdk/LICENSE.txt")},
        {"DM Sans typeface", fonts.getChildFile ("OFL.txt")},
    };
    const auto lines = linesOf (builtNotices());
    for (const auto& c : components)
    {
        SCOPED_TRACE (c.name);
        const auto source = linesOf (readBytes (c.licence));
        ASSERT_FALSE (source.empty()) << c.licence.getFullPathName();

        // The heading names the component; its licence follows the blank line under the closing rule.
        std::size_t heading = 0;
        for (std::size_t i = 0; i < lines.size() && heading == 0; ++i)
            if (isHeading (lines, i) && lines[i].substr (lines[i].find (' ') + 1).starts_with (c.name))
                heading = i;
        ASSERT_NE (heading, 0u) << "no section names it";
        ASSERT_LT (heading + 2, lines.size());
        EXPECT_TRUE (lines[heading + 2].empty());
        EXPECT_TRUE (carriesWhole (lines, heading + 3, source)) << "the licence text is not there whole";
    }
}
/** Runs the assembler on licence files of its own in a fresh folder. */
struct NoticesAssembly : public ::testing::Test
{
    // output and templateFile derive from dir, so dir has to come first. The random name keeps
    // runs apart. The out folder is not made here, so the tool has to create it.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("hlvd-notices-" + juce::Uuid().toString());
    juce::File output = dir.getChildFile ("out/THIRD-PARTY-NOTICES.txt");
    juce::File templateFile = dir.getChildFile ("notices.in");
    juce::String printed;

    NoticesAssembly()
    {
        dir.createDirectory();
        templateFile.replaceWithText ("Title\n\nContents\n\n@CONTENTS@\n", false, false, "\n");
    }
    ~NoticesAssembly() override { dir.deleteRecursively(); }

    juce::File licence (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = dir.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    int run (const juce::StringArray& entries)
    {
        juce::StringArray args{HLVD_NOTICES_TOOL, templateFile.getFullPathName(), output.getFullPathName()};
        args.addArray (entries);
        juce::ChildProcess tool;
        if (!tool.start (args))
            return -1;
        // Reads the output to its end before waiting; the other way round, a tool that filled the
        // pipe would stall. The result -1 means that the tool did not start or did not end in
        // time.
        printed = tool.readAllProcessOutput();
        return tool.waitForProcessToFinish (10000) ? (int) tool.getExitCode() : -1;
    }

    /** The lines of the one section's licence text (below its heading and a blank line). */
    std::vector<std::string> body()
    {
        auto lines = linesOf (readBytes (output));
        const auto heading = std::find (lines.begin(), lines.end(), "1. T");
        return heading < lines.end() - 3 ? std::vector<std::string> (heading + 3, lines.end())
                                         : std::vector<std::string>();
    }
};

TEST_F (NoticesAssembly, BreaksLongLinesAtTheirLastSpaceWithinTheLimit)
{
    const auto repeat = [] (const char* s, int n)
    { return juce::String::repeatedString (s, n).toStdString(); };
    // 33 words take 32 * 5 + 4 = 164 characters, so the first case breaks after them and leaves 6
    // words and end. The indent is no place to break, as that would leave a blank line, so 1 + 163
    // characters stay together. 162 two-byte letters plus 2 make 164 characters in 326 bytes,
    // which stay whole.
    const struct
    {
        const char* what;
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {"words", repeat ("word ", 39) + "end", {repeat ("word ", 32) + "word", repeat ("word ", 6) + "end"}},
        {"a space just past the limit", repeat ("a", 164) + " b", {repeat ("a", 164), "b"}},
        {"no space", repeat ("x", 170), {repeat ("x", 164), repeat ("x", 6)}},
        {"indented, no space after the indent",
         " " + repeat ("y", 170),
         {" " + repeat ("y", 163), repeat ("y", 7)}},
        {"164 characters in more bytes", repeat ("\xc3\xa4", 162) + " z", {repeat ("\xc3\xa4", 162) + " z"}},
        {"exactly at the limit", repeat ("q", 164), {repeat ("q", 164)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = licence ("case.txt", juce::MemoryBlock (c.line.data(), c.line.size()));
        ASSERT_EQ (run ({"T|" + file.getFullPathName()}), 0) << printed;
        EXPECT_EQ (body(), c.expected);
    }
}

TEST_F (NoticesAssembly, RefusesWhatItCannotCopyWholeAndWritesNothing)
{
    const auto ok = licence ("ok.txt", juce::MemoryBlock ("Permission is granted.\n", 23));
    // c1 bf spells 7f in two bytes although one is enough. UTF-8 forbids such overlong forms, and
    // a decoder that merely follows the bit pattern would accept this one.
    const auto overlong = licence ("overlong.txt", juce::MemoryBlock ("bad \xc1\xbf byte\n", 12));
    const auto empty = dir.getChildFile ("empty.txt");
    ASSERT_TRUE (empty.create());
    const auto missing = dir.getChildFile ("no-such-licence.txt");
    // Exit code 1 reports a licence file that cannot be used, 2 an entry out of order: the plus
    // sign marks a part, which needs a component before it.
    const struct
    {
        const char* what;
        juce::StringArray entries;
        int exitCode;
        juce::String message;
    } cases[] = {
        {"a missing file",
         {"A|" + ok.getFullPathName(), "Gone|" + missing.getFullPathName()},
         1,
         "the licence text of \"Gone\" is missing: " + missing.getFullPathName()},
        {"an empty file", {"Void|" + empty.getFullPathName()}, 1, "\"Void\" is empty"},
        {"not UTF-8", {"Odd|" + overlong.getFullPathName()}, 1, "\"Odd\" is not UTF-8 text"},
        {"a part before any component", {"+ Part|" + ok.getFullPathName()}, 2, "none comes before it"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (run (c.entries), c.exitCode);
        EXPECT_TRUE (printed.contains (c.message)) << printed;
        EXPECT_FALSE (output.exists());
    }
    // The good run comes last because output must not exist in the rounds above, which share the
    // folder. It also shows that ok.txt did not cause a refusal.
    EXPECT_EQ (run ({"A|" + ok.getFullPathName()}), 0) << printed;
    EXPECT_TRUE (output.existsAsFile());
}
} // namespace
