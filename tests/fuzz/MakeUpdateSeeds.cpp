// Writes the seed corpus of the update-list fuzzer: real signed lists (the whole documents) and
// their payloads, as the maker's tooling would write them. The key is made here and dropped.
#include "update/UpdateList.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <cstdio>

namespace
{
using Json = nlohmann::ordered_json;

// Builds one platform's download entry. A null minOs leaves the key out altogether instead of
// writing a JSON null.
Json installer (const std::string& url, long long size, const char* minOs)
{
    Json i = {{"url", url},
              {"size", size},
              {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}};
    if (minOs != nullptr)
        i["min_os"] = minOs;
    return i;
}

Json release (const char* name, const char* version, Json platforms)
{
    return {{"name", name},
            {"version", version},
            {"notes", "Fewer clicks.\nA calmer static bed."},
            {"page", "https://www.brevmoor.com/halvane"},
            {"platforms", std::move (platforms)}};
}

// Returns named payloads, each a copy of one base list with a single aspect changed, so a seed
// differs from the plain one in a known place. The JSON type keeps insertion order, which fixes
// the order of keys in the dumped text.
std::vector<std::pair<std::string, Json>> lists()
{
    const Json three = {
        {"mac-universal", installer ("https://download.brevmoor.com/h-1.2.0.pkg", 48211022, "12.0")},
        {"win-x64", installer ("https://download.brevmoor.com/h-1.2.0-Setup.exe", 39220100, nullptr)},
        {"linux-x64", installer ("https://cdn.brevmoor.com:443/h-1.2.0.tar.gz", 4294967296LL, "5.10")}};
    Json base = {{"schema", 1},
                 {"issued", "2024-05-01T10:00:00Z"},
                 {"allowed_hosts", {"download.brevmoor.com", "cdn.brevmoor.com"}},
                 {"products", {{"HalvaneDropout", release ("Halvane Dropout Effect", "1.2.0", three)}}}};

    std::vector<std::pair<std::string, Json>> out{{"halvane", base}};

    auto many = base;
    // Covers an empty platform object and a version with a leading v; the next product has a
    // version of four parts.
    many["products"]["Tessel"] = release ("Tessel Delay", "v2.0", Json::object());
    many["products"]["Brevmoor-Suite"] = release ("Suite", "10.4.2.1", {{"win-x64", three["win-x64"]}});
    out.emplace_back ("three-products", many);

    auto none = base;
    none["products"] = Json::object();
    out.emplace_back ("no-products", none);

    auto local = base;
    local["products"]["HalvaneDropout"]["platforms"]["linux-x64"]["url"] = "http://127.0.0.1:8080/h.tar.gz";
    out.emplace_back ("local-http", local);

    auto refusedInstaller = base;
    // A floating-point value is dumped as 12.0, not 12, so the list carries a size that is whole
    // in value but not an integer in type.
    refusedInstaller["products"]["HalvaneDropout"]["platforms"]["win-x64"]["size"] = 12.0;
    out.emplace_back ("fractional-size", refusedInstaller);
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    // sodium_init has to succeed before the key pair is made. It returns 1 when already
    // initialised, so a negative result alone means failure.
    if (argc != 2 || sodium_init() < 0)
    {
        std::fprintf (stderr, "usage: hlvd_fuzz_update_seeds <corpus folder>\n");
        return 2;
    }
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair (pk, sk);

    int written = 0;
    for (const auto& [name, payload] : lists())
    {
        // Dumped once and reused: the signature, the base64 payload and the bare payload seed must
        // all hold the same bytes.
        const auto text = payload.dump();
        const auto message = std::string (brevmoor::update::kManifestFormat) + "\n" + text;
        unsigned char signature[crypto_sign_BYTES];
        // Signs the format name, a newline and the raw JSON text, not its base64 form, which ties
        // the signature to the format as well.
        crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (message.data()),
                              message.size(), sk);
        const auto document =
            Json{{"format", brevmoor::update::kManifestFormat},
                 {"payload", juce::Base64::toBase64 (text.data(), text.size()).toStdString()},
                 {"signature", juce::Base64::toBase64 (signature, sizeof (signature)).toStdString()}}
                .dump();

        // The fuzzer's first byte: 0 takes the document as it is, 1 (3 with local http) signs a payload.
        const auto keep = [&] (const std::string& file, char door, const std::string& bytes)
        {
            // The door may be a zero byte, so the string is built by count and written by size; as
            // a C string it would end at once.
            const auto all = std::string (1, door) + bytes;
            dir.getChildFile (file).replaceWithData (all.data(), all.size());
            ++written;
        };
        keep (name + ".list", 0, document);
        // Two seeds per list, so the five lists give ten files.
        keep (name + ".payload", name == "local-http" ? 3 : 1, text);
    }
    // Wipes the secret key with a call the compiler may not drop, as it may a plain memset on a
    // buffer that is no longer read.
    sodium_memzero (sk, sizeof (sk));
    std::printf ("wrote %d seeds to %s\n", written, dir.getFullPathName().toRawUTF8());
    return 0;
}
