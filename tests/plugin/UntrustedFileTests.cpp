#include "plugin/UntrustedFile.h"

#include "support/FifoFeeder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>

namespace
{
using Outcome = hlvd::UntrustedFileRead::Outcome;

struct UntrustedFile : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("hlvd-untrusted-file-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::string path (const std::string& name) const
    {
        return folder.getFullPathName().toStdString() + "/" + name;
    }

    std::string write (const std::string& name, size_t size)
    {
        std::ofstream (path (name), std::ios::binary) << std::string (size, 'x');
        return path (name);
    }

    juce::File folder;
};

TEST_F (UntrustedFile, ReadsOnlyARegularFileWithinTheLimit)
{
    const hlvdtest::FifoFeeder fifo (path ("fifo"), "bytes");
    ASSERT_TRUE (fifo.ok());
    ASSERT_TRUE (folder.getChildFile ("folder").createDirectory());
    ASSERT_EQ (::symlink ("/dev/zero", path ("device").c_str()), 0);
    ASSERT_EQ (::symlink (write ("target", 10).c_str(), path ("link").c_str()), 0);
    ASSERT_EQ (::symlink (path ("fifo").c_str(), path ("link to fifo").c_str()), 0);
    ASSERT_EQ (::symlink (path ("nowhere").c_str(), path ("dangling").c_str()), 0);

    const struct
    {
        std::string path;
        Outcome outcome;
        size_t size;
    } cases[] = {
        {write ("empty", 0), Outcome::read, 0},
        {write ("at the limit", 100), Outcome::read, 100},
        {write ("over the limit", 101), Outcome::tooLarge, 0},
        {path ("link"), Outcome::read, 10},
        {path ("fifo"), Outcome::notRegular, 0},
        {path ("link to fifo"), Outcome::notRegular, 0},
        {path ("folder"), Outcome::notRegular, 0},
        {path ("device"), Outcome::notRegular, 0},
        {path ("missing"), Outcome::missing, 0},
        {path ("dangling"), Outcome::missing, 0},
        {path ("target/below a file"), Outcome::missing, 0},
        {"", Outcome::missing, 0},
        {path ("target") + std::string (1, '\0') + "x", Outcome::missing, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto read = hlvd::readUntrustedFile (c.path, 100);
        EXPECT_EQ (read.outcome, c.outcome);
        EXPECT_EQ (read.data.getSize(), c.size);
    }
    EXPECT_FALSE (fifo.wasOpened());
}

TEST_F (UntrustedFile, ANameIsShownWithEveryInvalidByteReplaced)
{
    const std::string replacement = "\xef\xbf\xbd";
    const struct
    {
        std::string bytes, shown;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x8e\xb9"},
        {"\xe9t\xe9", replacement + "t" + replacement}, // Latin-1
        {"\xc0\xaf", replacement + replacement},        // overlong "/"
        {"\xc1\xbf", replacement + replacement},        // overlong DEL
        {"\xe0\x80\xaf", replacement + replacement + replacement},
        {"\xf0\x80\x80\xaf", replacement + replacement + replacement + replacement},
        {"\xed\xa0\x80", replacement + replacement + replacement},                   // a surrogate
        {"\xf4\x90\x80\x80", replacement + replacement + replacement + replacement}, // beyond U+10FFFF
        {"\xf0\x9f\x8e", replacement + replacement + replacement},                   // cut short
        {"\x80x\xbf", replacement + "x" + replacement},                              // lone continuations
        {"\xf5\xff", replacement + replacement},
        {std::string ("a\0b", 3), "a" + replacement + "b"},
        {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\xef\xbf\xbf\xf4\x8f\xbf\xbf"}, // the last of each length
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        const auto shown = hlvd::shownName (c.bytes);
        EXPECT_EQ (shown.toStdString(), c.shown);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (shown.toRawUTF8(), (int) c.shown.size() + 1));
    }
}

TEST_F (UntrustedFile, AFolderListsItsRegularFilesWithTheSuffixWhateverTheirNames)
{
    write ("a.preset", 1);
    write ("B.PRESET", 1);
    write ("\xe9t\xe9.preset", 1);
    write (".hidden.preset", 1);
    write ("other.txt", 1);
    write ("preset", 1);
    ASSERT_TRUE (folder.getChildFile ("folder.preset").createDirectory());
    write ("folder.preset/inside.preset", 1);
    const hlvdtest::FifoFeeder fifo (path ("fifo.preset"), "bytes");
    ASSERT_EQ (::symlink (path ("other.txt").c_str(), path ("link.preset").c_str()), 0);
    ASSERT_EQ (::symlink (path ("folder.preset").c_str(), path ("link to folder.preset").c_str()), 0);

    std::map<std::string, juce::String> found;
    for (const auto& entry : hlvd::regularFilesIn (folder.getFullPathName().toStdString(), ".preset"))
        found[entry.path] = entry.name;
    const std::map<std::string, juce::String> expected{
        {path ("a.preset"), "a.preset"},
        {path ("B.PRESET"), "B.PRESET"},
        {path ("\xe9t\xe9.preset"), juce::String::fromUTF8 ("\xef\xbf\xbdt\xef\xbf\xbd.preset")},
        {path (".hidden.preset"), ".hidden.preset"},
        {path ("link.preset"), "link.preset"},
    };
    EXPECT_EQ (found, expected);
    EXPECT_FALSE (fifo.wasOpened());

    EXPECT_TRUE (hlvd::regularFilesIn (path ("missing"), ".preset").empty());
    EXPECT_TRUE (hlvd::regularFilesIn (path ("a.preset"), ".preset").empty());
}
} // namespace
