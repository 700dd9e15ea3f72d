// hlvd-notices: assembles the third-party notices from a template (the title, the preamble and a
// line "@CONTENTS@") and the licence files of the components, each copied whole.
//
//   hlvd-notices TEMPLATE OUTPUT "TITLE|LICENCE FILE"...
//
// A TITLE that starts with "+ " is a further licence of the component above it. No line of the result
// is longer than 164 characters: a longer one breaks at its last space within the limit (that space
// becomes the line break), or at the limit when there is none. CR LF line ends become LF. OUTPUT is
// written only when every file was read. Exit code 0 when written, 1 when a file is missing, empty or
// not UTF-8 text, 2 for a usage error.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::size_t maxLineLength = 164;
constexpr std::string_view contentsMarker = "@CONTENTS@";
constexpr std::string_view subPartPrefix = "+ ";

struct Entry
{
    std::string number, title, path, text;
    bool subPart = false;
};

/** The file's bytes with CR LF line ends made LF (the VST3 SDK's licence files have CR LF). */
std::optional<std::string> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto text = bytes.str();
    for (auto at = text.find ("\r\n"); at != std::string::npos; at = text.find ("\r\n", at))
        text.erase (at, 1);
    return text;
}

/** Well-formed UTF-8 without NUL, overlong forms or surrogates: the overlay decodes it as UTF-8. */
bool isUtf8Text (std::string_view s)
{
    static constexpr unsigned least[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < s.size();)
    {
        const auto lead = (unsigned char) s[i];
        const std::size_t more = lead < 0x80   ? 0
                                 : lead < 0xc2 ? 9
                                 : lead < 0xe0 ? 1
                                 : lead < 0xf0 ? 2
                                 : lead < 0xf5 ? 3
                                               : 9;
        if (lead == 0 || more > 3 || s.size() - i <= more)
            return false;
        unsigned code = more == 0 ? lead : lead & (0x3fu >> more);
        for (std::size_t k = 1; k <= more; ++k)
        {
            const auto next = (unsigned char) s[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        if (code < least[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

bool isContinuationByte (char c)
{
    return ((unsigned char) c & 0xc0) == 0x80;
}

std::size_t characters (std::string_view s)
{
    std::size_t n = 0;
    for (auto c : s)
        n += isContinuationByte (c) ? 0 : 1;
    return n;
}

/** The byte offset at which character `index` (0-based) of `s` starts; the size when it has fewer. */
std::size_t byteOffsetOf (std::string_view s, std::size_t index)
{
    std::size_t seen = 0;
    for (std::size_t offset = 0; offset < s.size(); ++offset)
        if (!isContinuationByte (s[offset]) && seen++ == index)
            return offset;
    return s.size();
}

void appendWrapped (std::string& out, std::string_view line)
{
    while (characters (line) > maxLineLength)
    {
        const auto limit = byteOffsetOf (line, maxLineLength);
        const auto space = line.rfind (' ', limit);
        const auto breakAtSpace = space != std::string_view::npos && space > 0;
        const auto length = breakAtSpace ? space : limit;
        out.append (line.substr (0, length));
        out += '\n';
        line.remove_prefix (breakAtSpace ? length + 1 : length);
    }
    out.append (line);
    out += '\n';
}

/** Appends `text` line by line, wrapped; a last line without its line break gets one. */
void appendText (std::string& out, std::string_view text)
{
    while (!text.empty())
    {
        const auto end = text.find ('\n');
        appendWrapped (out, text.substr (0, end));
        text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
    }
}

std::string heading (const Entry& entry)
{
    const std::string rule (80, entry.subPart ? '-' : '=');
    return rule + "\n" + entry.number + (entry.subPart ? " " : ". ") + entry.title + "\n" + rule + "\n\n";
}

std::string contentsOf (const std::vector<Entry>& entries)
{
    std::string contents;
    for (const auto& e : entries)
        contents += (e.subPart ? "      " + e.number + " " : "   " + e.number + ". ") + e.title + "\n";
    return contents;
}

std::optional<std::string> assemble (const std::string& templateText, const std::vector<Entry>& entries)
{
    const auto marker = templateText.find (std::string (contentsMarker) + "\n");
    if (marker == std::string::npos)
        return std::nullopt;

    std::string raw = templateText.substr (0, marker) + contentsOf (entries) +
                      templateText.substr (marker + contentsMarker.size() + 1);
    for (const auto& e : entries)
        raw += "\n" + heading (e) + e.text + (e.text.ends_with ('\n') ? "" : "\n");
    std::string out;
    appendText (out, raw);
    return out;
}

int fail (const std::string& message, int code)
{
    std::cerr << "hlvd-notices: " << message << "\n";
    return code;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        return fail ("usage: hlvd-notices TEMPLATE OUTPUT \"TITLE|LICENCE FILE\"...", 2);

    const std::string templatePath = argv[1];
    const std::filesystem::path outputPath = argv[2];
    std::vector<Entry> entries;
    int section = 0, part = 0;
    for (int i = 3; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        const auto bar = arg.rfind ('|');
        if (bar == std::string_view::npos || bar == 0 || bar + 1 == arg.size())
            return fail ("an entry must be \"TITLE|LICENCE FILE\": " + std::string (arg), 2);

        Entry e;
        e.title = std::string (arg.substr (0, bar));
        e.path = std::string (arg.substr (bar + 1));
        e.subPart = e.title.starts_with (subPartPrefix);
        if (e.subPart)
        {
            if (section == 0)
                return fail ("\"" + e.title + "\" continues a component, but none comes before it", 2);
            e.title.erase (0, subPartPrefix.size());
            e.number = std::to_string (section) + "." + std::to_string (++part);
        }
        else
        {
            part = 0;
            e.number = std::to_string (++section);
        }

        auto text = readFile (e.path);
        if (!text)
            return fail ("the licence text of \"" + e.title + "\" is missing: " + e.path, 1);
        if (text->empty())
            return fail ("the licence text of \"" + e.title + "\" is empty: " + e.path, 1);
        if (!isUtf8Text (*text))
            return fail ("the licence text of \"" + e.title + "\" is not UTF-8 text: " + e.path, 1);
        e.text = std::move (*text);
        entries.push_back (std::move (e));
    }

    const auto templateText = readFile (templatePath);
    if (!templateText || !isUtf8Text (*templateText))
        return fail ("the template is missing or not UTF-8 text: " + templatePath, 1);
    const auto notices = assemble (*templateText, entries);
    if (!notices)
        return fail ("the template has no line " + std::string (contentsMarker) + ": " + templatePath, 1);

    // Written beside the target and renamed, so a failed run never leaves a half-written file.
    std::error_code error;
    std::filesystem::create_directories (outputPath.parent_path(), error);
    auto temporary = outputPath;
    temporary += ".part";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << *notices;
        if (!out.flush())
            return fail ("could not write " + temporary.string(), 1);
    }
    std::filesystem::rename (temporary, outputPath, error);
    if (error)
        return fail ("could not write " + outputPath.string() + ": " + error.message(), 1);
    return 0;
}
