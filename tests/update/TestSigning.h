/*
 * Builds signed update lists in memory for the tests that open them. goodPayload gives the inner
 * JSON, a test may change it and dump it to text, and envelope wraps that text with the signature
 * from sign. The signature covers the exact dumped bytes, so a payload changed before envelope
 * still verifies and one changed afterwards does not.
 */
#pragma once

#include "update/UpdateList.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <string>

namespace updatetest
{
using Json = nlohmann::ordered_json;

/** A key pair made for this test process; its private half never leaves memory. */
struct TestKey
{
    TestKey()
    {
        // sodium_init returns 1 when the library is already set up, so only a negative result is a
        // failure and one process can make several keys.
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair (publicKey.data(), secretKey);
    }

    brevmoor::update::PublicKey publicKey{};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES]{};
};

inline std::string base64 (const std::string& bytes)
{
    return juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
}

/** The detached signature over tag + line feed + payload, as the maker's tooling makes it. */
inline std::string sign (const TestKey& key, const std::string& payload,
                         const std::string& signedPrefix = std::string (brevmoor::update::kManifestFormat) +
                                                           "\n")
{
    const auto message = signedPrefix + payload;
    std::string signature (crypto_sign_BYTES, '\0');
    // The null pointer skips the length output: a detached signature has a fixed size, which is
    // why the string is sized before the call.
    crypto_sign_detached (reinterpret_cast<unsigned char*> (signature.data()), nullptr,
                          reinterpret_cast<const unsigned char*> (message.data()), message.size(),
                          key.secretKey);
    return signature;
}

/** A complete signed envelope around `payload`. */
inline std::string envelope (const TestKey& key, const std::string& payload)
{
    return Json{{"format", brevmoor::update::kManifestFormat},
                {"payload", base64 (payload)},
                {"signature", base64 (sign (key, payload))}}
        .dump();
}

inline const char* const kDigestOfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

/** A list that passes every check: one product with installers for three platforms. */
inline Json goodPayload()
{
    const auto installer = [] (const char* url, const char* minOs)
    {
        // Size 3 belongs with the digest of the three bytes "abc".
        Json i = {{"url", url}, {"size", 3}, {"sha256", kDigestOfAbc}};
        // A null minOs leaves the key out altogether, which means no limit on the system version.
        if (minOs != nullptr)
            i["min_os"] = minOs;
        return i;
    };
    return Json{
        {"schema", 1},
        {"issued", "2024-05-01T10:00:00Z"},
        {"allowed_hosts", {"download.brevmoor.com"}},
        {"products",
         {{"HalvaneDropout",
           {{"name", "Halvane Dropout Effect"},
            {"version", "1.2.0"},
            {"notes", "Fewer clicks."},
            {"page", "https://www.brevmoor.com/halvane"},
            {"platforms",
             {{"mac-universal", installer ("https://download.brevmoor.com/h-1.2.0.pkg", "12.0")},
              {"win-x64", installer ("https://download.brevmoor.com/h-1.2.0-Setup.exe", nullptr)},
              {"linux-x64", installer ("https://download.brevmoor.com/h-1.2.0.tar.gz", nullptr)}}}}}}}};
}
} // namespace updatetest
