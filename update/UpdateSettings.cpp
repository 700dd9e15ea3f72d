#include "update/UpdateSettings.h"

// The build passes these to this file alone (update/Sources.cmake), so a changed setting rebuilds
// one file and no other file can carry its own copy.
#if !defined(HLVD_UPDATE_PUBLIC_KEY) || !defined(HLVD_UPDATE_HOST) || !defined(HLVD_MAKER_HOME_PAGE) ||      \
    !defined(HLVD_MANUAL_PAGE)
#error "update settings missing: see update/Sources.cmake"
#endif

namespace brevmoor::update
{
namespace
{
constexpr unsigned char hexDigit (char c)
{
    return (unsigned char) (c <= '9' ? c - '0' : c - 'a' + 10);
}

constexpr PublicKey keyFromHex (const char (&hex)[65])
{
    PublicKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = (unsigned char) (hexDigit (hex[2 * i]) << 4 | hexDigit (hex[2 * i + 1]));
    return key;
}
} // namespace

const PublicKey kUpdatePublicKey = keyFromHex (HLVD_UPDATE_PUBLIC_KEY);

juce::String updateListAddress()
{
    return juce::String ("https://") + HLVD_UPDATE_HOST + "/updates/manifest.json";
}

juce::String makerHomePage()
{
    return HLVD_MAKER_HOME_PAGE;
}

juce::String manualPage()
{
    return HLVD_MANUAL_PAGE;
}
} // namespace brevmoor::update
