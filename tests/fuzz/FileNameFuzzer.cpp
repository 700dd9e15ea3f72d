// Feeds arbitrary bytes as a file name to the text a menu shows for it. Valid UTF-8 (by a second,
// differently written decoder: code points first, then their ranges) must come back unchanged;
// anything else must come back as valid UTF-8 with every invalid byte a U+FFFD.
#include "FuzzSupport.h"

#include "plugin/UntrustedFile.h"

#include <string>

namespace
{
/** The code points of `bytes` as RFC 3629 allows them; -1 for every byte that starts no valid one. */
std::vector<long> decode (const std::string& bytes)
{
    std::vector<long> points;
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        long point = length == 1   ? lead
                     : length == 2 ? (lead & 0x1f)
                     : length == 3 ? (lead & 0x0f)
                                   : (lead & 0x07);
        bool ok = length > 0 && i + (size_t) length <= bytes.size() && lead != 0;
        for (int k = 1; ok && k < length; ++k)
        {
            const auto next = (unsigned char) bytes[i + (size_t) k];
            ok = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        static const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && point >= smallest[length] && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff);
        points.push_back (ok ? point : -1);
        i += ok ? (size_t) length : 1;
    }
    return points;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string bytes ((const char*) data, size);
    const auto shown = hlvd::shownName (bytes).toStdString();

    std::string expected;
    for (const auto point : decode (bytes))
        expected += point < 0 ? std::string ("\xef\xbf\xbd")
                              : juce::String::charToString ((juce::juce_wchar) point).toStdString();
    if (shown != expected)
        hlvdfuzz::fail ("a name was shown differently from its decoding");
    const auto again = decode (shown);
    for (const auto point : again)
        if (point < 0)
            hlvdfuzz::fail ("a shown name is not valid UTF-8");
    return 0;
}
