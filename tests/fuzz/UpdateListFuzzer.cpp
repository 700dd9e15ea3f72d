// Feeds arbitrary bytes to openManifest, as the update server (or anyone between) may send them.
// The first byte chooses the door: even, the bytes are the whole document, checked against this
// process's key; odd, the bytes are a payload that this process signs first, so the content
// checks behind the signature are reached too. Every result must be consistent.
#include "update/UpdateList.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace brevmoor::update;

// One signing key pair, made on the first input and shared by every later one in the process. The
// pair is random in each run, yet an odd input can be replayed because its payload is signed anew
// each time.
struct ProcessKey
{
    ProcessKey()
    {
        // Must come before key generation. A repeated call returns 1, so only a negative result
        // counts as failure.
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair (publicKey.data(), secretKey);
    }

    PublicKey publicKey{};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES]{};
};

// Aborting makes the fuzzer record the current input as a crash.
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "openManifest: %s\n", what);
    std::abort();
}

// The signature covers the format name, a newline and the raw payload, not its Base64 text. For
// the payload {} the signed message ends in a newline and {}, while the payload field holds e30=.
// Base64 also lets arbitrary bytes sit in the JSON string without escaping.
std::string signedEnvelope (const ProcessKey& key, std::string_view payload)
{
    std::string message = std::string (kManifestFormat) + "\n";
    message.append (payload);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (message.data()),
                          message.size(), key.secretKey);
    return "{\"format\":\"" + std::string (kManifestFormat) + "\",\"payload\":\"" +
           juce::Base64::toBase64 (payload.data(), payload.size()).toStdString() + "\",\"signature\":\"" +
           juce::Base64::toBase64 (signature, sizeof (signature)).toStdString() + "\"}";
}

void checkAccepted (const Manifest& m, bool allowHttpLocal)
{
    if (m.allowedHosts.isEmpty())
        fail ("accepted a list without hosts");
    for (const auto& h : m.allowedHosts)
        if (h.isEmpty() || h != h.toLowerCase())
            fail ("kept a host that is empty or not lower case");
    for (const auto& [key, r] : m.products)
    {
        if (key != r.key || r.name.isEmpty() || r.version.parts.empty() || r.version.parts.size() > 4)
            fail ("kept a release without key, name or version");
        if (r.page.isNotEmpty() && !r.page.startsWith ("https://"))
            fail ("kept a page that is not https");
        for (const auto& [platform, i] : r.installers)
        {
            // The size limit is inclusive: 4294967296 bytes, or 2^32, still passes. An empty
            // min_os is allowed, but a filled one has to parse.
            if (!urlAllowed (i.url, m.allowedHosts, allowHttpLocal) || i.size < 1 || i.size > 4294967296LL ||
                !core_detail::isHex64 (i.sha256) || (i.min_os.isNotEmpty() && !Version::parse (i.min_os)))
                fail ("kept an installer that breaks a rule");
        }
        // The results are dropped, since only a crash or sanitizer report matters here. The
        // version literals are dereferenced unchecked, so each must parse.
        for (const char* platform : {"mac-universal", "win-x64", "linux-x64"})
            for (const char* current : {"0", "1.0.0", "999999.999999.999999.999999"})
                evaluate (m, key, *Version::parse (current), platform, Version::parse ("10.15"));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const ProcessKey key;
    // Without a first byte there is no door to choose, and size - 1 would wrap around.
    if (size == 0)
        return 0;

    // Bit 0 picks the door and bit 1 allows local http: a first byte of 3 signs the rest and
    // allows it, 2 allows it for an unsigned document.
    const bool signItHere = (data[0] & 1) != 0;
    const std::string_view rest (reinterpret_cast<const char*> (data + 1), size - 1);
    const auto document = signItHere ? signedEnvelope (key, rest) : std::string (rest);
    const bool allowHttpLocal = (data[0] & 2) != 0;

    const auto opened = openManifest (std::string_view (document), key.publicKey, allowHttpLocal);

    if ((opened.refusal == Refusal::accepted) != opened.reason.isEmpty())
        fail ("the reason does not match the refusal");
    if (opened.refusal != Refusal::accepted &&
        (!opened.manifest.products.empty() || !opened.manifest.allowedHosts.isEmpty() ||
         opened.manifest.issued.isNotEmpty()))
        fail ("a refusal kept part of the list");
    // Refusals over content remain legitimate here, as the signed payload is still arbitrary.
    if (signItHere && !rest.empty() &&
        (opened.refusal == Refusal::notSigned || opened.refusal == Refusal::badSignature ||
         opened.refusal == Refusal::notManifest))
        fail ("a list signed with the right key failed before its content");
    if (opened.refusal == Refusal::accepted)
        checkAccepted (opened.manifest, allowHttpLocal);
    return 0;
}
