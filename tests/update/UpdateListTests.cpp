#include "TestSigning.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brevmoor::update;
using updatetest::Json;

namespace
{
const updatetest::TestKey& testKey()
{
    static const updatetest::TestKey key;
    return key;
}

Opened openSigned (const Json& payload, bool allowHttpLocal = false)
{
    return openManifest (juce::String (updatetest::envelope (testKey(), payload.dump())), testKey().publicKey,
                         allowHttpLocal);
}

Opened openBytes (const std::string& document)
{
    return openManifest (std::string_view (document), testKey().publicKey, false);
}

Json& halvane (Json& payload)
{
    return payload["products"]["HalvaneDropout"];
}

Json& macInstaller (Json& payload)
{
    return halvane (payload)["platforms"]["mac-universal"];
}
} // namespace

//==============================================================================
TEST (OpenManifest, AcceptsAGoodListAndKeepsWhatItSays)
{
    const auto opened = openSigned (updatetest::goodPayload());
    ASSERT_EQ (opened.refusal, Refusal::accepted) << opened.reason;
    EXPECT_TRUE (opened.reason.isEmpty());
    EXPECT_EQ (opened.manifest.issued, "2024-05-01T10:00:00Z");
    EXPECT_EQ (opened.manifest.allowedHosts, juce::StringArray ("download.brevmoor.com"));
    ASSERT_EQ (opened.manifest.products.count ("HalvaneDropout"), 1u);
    const auto& r = opened.manifest.products.at ("HalvaneDropout");
    EXPECT_EQ (r.key, "HalvaneDropout");
    EXPECT_EQ (r.name, "Halvane Dropout Effect");
    EXPECT_EQ (r.notes, "Fewer clicks.");
    EXPECT_EQ (r.page, "https://www.brevmoor.com/halvane");
    EXPECT_EQ (r.version.toString(), "1.2.0");
    ASSERT_EQ (r.installers.size(), 3u);
    const auto& mac = r.installers.at ("mac-universal");
    EXPECT_EQ (mac.url, "https://download.brevmoor.com/h-1.2.0.pkg");
    EXPECT_EQ (mac.size, 3);
    EXPECT_EQ (mac.sha256, updatetest::kDigestOfAbc);
    EXPECT_EQ (mac.min_os, "12.0");
}

struct EnvelopeCase
{
    const char* name;
    std::function<std::string()> document;
    Refusal refusal;
    const char* reason;
};

TEST (OpenManifest, RefusesEachBrokenEnvelopeWithItsReason)
{
    const auto& key = testKey();
    const auto payload = updatetest::goodPayload().dump();
    const auto with = [&] (std::function<void (Json&)> change)
    {
        return [=]
        {
            Json e = Json::parse (updatetest::envelope (key, payload));
            change (e);
            return e.dump();
        };
    };
    const updatetest::TestKey otherKey;

    const EnvelopeCase cases[] = {
        {"not JSON", [] { return std::string ("format=brmo"); }, Refusal::notManifest,
         "not a Brevmoor update manifest"},
        {"an array", [] { return std::string ("[1,2]"); }, Refusal::notManifest,
         "not a Brevmoor update manifest"},
        {"format in capitals", with ([] (Json& e) { e["format"] = "BRMO-UPDATE-MANIFEST/1"; }),
         Refusal::notManifest, "not a Brevmoor update manifest"},
        {"format with a space", with ([] (Json& e) { e["format"] = "brmo-update-manifest/1 "; }),
         Refusal::notManifest, "not a Brevmoor update manifest"},
        {"format with a NUL after the tag",
         with ([] (Json& e) { e["format"] = std::string ("brmo-update-manifest/1\0x", 24); }),
         Refusal::notManifest, "not a Brevmoor update manifest"},
        {"no format", with ([] (Json& e) { e.erase ("format"); }), Refusal::notManifest,
         "not a Brevmoor update manifest"},
        {"payload a number", with ([] (Json& e) { e["payload"] = 12; }), Refusal::notManifest,
         "not a Brevmoor update manifest"},
        {"no signature", with ([] (Json& e) { e.erase ("signature"); }), Refusal::notSigned,
         "the update list is not signed"},
        {"empty signature", with ([] (Json& e) { e["signature"] = ""; }), Refusal::notSigned,
         "the update list is not signed"},
        {"empty payload", with ([] (Json& e) { e["payload"] = ""; }), Refusal::notManifest,
         "the update list's payload is not base64"},
        {"payload not base64", with ([] (Json& e) { e["payload"] = "eyJz*mE"; }), Refusal::notManifest,
         "the update list's payload is not base64"},
        {"payload cut mid-group", with ([] (Json& e) { e["payload"] = "eyJzY2hlbWEiOjF"; }),
         Refusal::notManifest, "the update list's payload is not base64"},
        // The rest of the signed list is whole, so only the NUL can refuse these two.
        {"payload with a NUL after it",
         with ([] (Json& e) { e["payload"] = e["payload"].get<std::string>() + std::string ("\0x", 2); }),
         Refusal::notManifest, "the update list's payload is not base64"},
        {"signature with a NUL after it",
         with ([] (Json& e) { e["signature"] = e["signature"].get<std::string>() + std::string ("\0x", 2); }),
         Refusal::badSignature, "the update list's signature is malformed"},
        {"signature not base64", with ([] (Json& e) { e["signature"] = "!!!!"; }), Refusal::badSignature,
         "the update list's signature is malformed"},
        {"signature of 63 bytes",
         with ([] (Json& e) { e["signature"] = updatetest::base64 (std::string (63, 'x')); }),
         Refusal::badSignature, "the update list's signature is malformed"},
        {"signature of 65 bytes",
         with ([] (Json& e) { e["signature"] = updatetest::base64 (std::string (65, 'x')); }),
         Refusal::badSignature, "the update list's signature is malformed"},
        {"signed by another key",
         with ([&] (Json& e) { e["signature"] = updatetest::base64 (updatetest::sign (otherKey, payload)); }),
         Refusal::badSignature, "the update list's signature does not verify"},
        {"payload changed after signing",
         with (
             [&] (Json& e) {
                 e["payload"] =
                     updatetest::base64 (std::string (payload).replace (payload.find ("1.2.0"), 5, "9.9.9"));
             }),
         Refusal::badSignature, "the update list's signature does not verify"},
        {"signed under another tag",
         with (
             [&] (Json& e) {
                 e["signature"] =
                     updatetest::base64 (updatetest::sign (key, payload, "brmo-update-manifest/2\n"));
             }),
         Refusal::badSignature, "the update list's signature does not verify"},
        {"signed without the line feed",
         with (
             [&] (Json& e) {
                 e["signature"] =
                     updatetest::base64 (updatetest::sign (key, payload, "brmo-update-manifest/1"));
             }),
         Refusal::badSignature, "the update list's signature does not verify"},
        {"signed payload alone",
         with ([&] (Json& e) { e["signature"] = updatetest::base64 (updatetest::sign (key, payload, "")); }),
         Refusal::badSignature, "the update list's signature does not verify"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = openBytes (c.document());
        EXPECT_EQ (opened.refusal, c.refusal);
        EXPECT_EQ (opened.reason, c.reason);
        EXPECT_TRUE (opened.manifest.products.empty() && opened.manifest.allowedHosts.isEmpty());
    }
}

struct PayloadCase
{
    const char* name;
    std::function<void (Json&)> change;
    const char* reason; // empty: accepted
};

TEST (OpenManifest, ChecksTheSignedContentInOrder)
{
    const PayloadCase cases[] = {
        {"schema 2", [] (Json& p) { p["schema"] = 2; }, "unknown update list schema"},
        {"schema as text", [] (Json& p) { p["schema"] = "1"; }, "unknown update list schema"},
        {"no schema", [] (Json& p) { p.erase ("schema"); }, "unknown update list schema"},
        {"a top-level array", [] (Json& p) { p = Json::array ({1}); }, "unknown update list schema"},
        {"no hosts", [] (Json& p) { p.erase ("allowed_hosts"); }, "the update list names no download hosts"},
        {"hosts not an array", [] (Json& p) { p["allowed_hosts"] = "download.brevmoor.com"; },
         "the update list names no download hosts"},
        {"every host in capitals",
         [] (Json& p) {
             p["allowed_hosts"] = {"Download.Brevmoor.com", "CDN.X.COM"};
         },
         "the update list names no download hosts"},
        {"only unusable hosts",
         [] (Json& p) {
             p["allowed_hosts"] = Json::array ({"", 7, nullptr});
         },
         "the update list names no download hosts"},
        {"a capital host is skipped, not trusted",
         [] (Json& p)
         {
             p["allowed_hosts"] = {"CDN.brevmoor.com", "download.brevmoor.com"};
             macInstaller (p)["url"] = "https://cdn.brevmoor.com/h.pkg";
         },
         "HalvaneDropout mac-universal: the installer is not https on an allowed host"},
        {"products not an object", [] (Json& p) { p["products"] = Json::array(); },
         "the update list has no products"},
        {"no products", [] (Json& p) { p.erase ("products"); }, "the update list has no products"},
        {"empty products", [] (Json& p) { p["products"] = Json::object(); }, ""},
        {"no name", [] (Json& p) { halvane (p).erase ("name"); }, "HalvaneDropout: no name or version"},
        {"bad version", [] (Json& p) { halvane (p)["version"] = "1.2-beta"; },
         "HalvaneDropout: no name or version"},
        {"a release that is not an object", [] (Json& p) { halvane (p) = "1.2.0"; },
         "HalvaneDropout: no name or version"},
        {"page over http", [] (Json& p) { halvane (p)["page"] = "http://www.brevmoor.com/"; },
         "HalvaneDropout: the page is not https"},
        {"page in capitals", [] (Json& p) { halvane (p)["page"] = "HTTPS://www.brevmoor.com/"; },
         "HalvaneDropout: the page is not https"},
        {"no platforms", [] (Json& p) { halvane (p).erase ("platforms"); }, "HalvaneDropout: no platforms"},
        {"empty platforms", [] (Json& p) { halvane (p)["platforms"] = Json::object(); }, ""},
        {"installer on port 8443",
         [] (Json& p) { macInstaller (p)["url"] = "https://download.brevmoor.com:8443/h.pkg"; },
         "HalvaneDropout mac-universal: the installer is not https on an allowed host"},
        {"installer on port 443",
         [] (Json& p) { macInstaller (p)["url"] = "https://download.brevmoor.com:443/h.pkg"; }, ""},
        {"installer with a user part",
         [] (Json& p) { macInstaller (p)["url"] = "https://evil@download.brevmoor.com/h.pkg"; },
         "HalvaneDropout mac-universal: the installer is not https on an allowed host"},
        {"installer with a percent sign",
         [] (Json& p) { macInstaller (p)["url"] = "https://download%2ebrevmoor.com/h.pkg"; },
         "HalvaneDropout mac-universal: the installer is not https on an allowed host"},
        {"installer over local http without the flag",
         [] (Json& p) { macInstaller (p)["url"] = "http://127.0.0.1:8080/h.pkg"; },
         "HalvaneDropout mac-universal: the installer is not https on an allowed host"},
        {"size 0", [] (Json& p) { macInstaller (p)["size"] = 0; }, "HalvaneDropout mac-universal: no size"},
        {"size negative", [] (Json& p) { macInstaller (p)["size"] = -3; },
         "HalvaneDropout mac-universal: no size"},
        {"size with a fraction", [] (Json& p) { macInstaller (p)["size"] = 12.0; },
         "HalvaneDropout mac-universal: no size"},
        {"size as text", [] (Json& p) { macInstaller (p)["size"] = "12"; },
         "HalvaneDropout mac-universal: no size"},
        {"size missing", [] (Json& p) { macInstaller (p).erase ("size"); },
         "HalvaneDropout mac-universal: no size"},
        {"size 4294967297", [] (Json& p) { macInstaller (p)["size"] = 4294967297LL; },
         "HalvaneDropout mac-universal: no size"},
        {"size beyond 64 bits", [] (Json& p) { macInstaller (p)["size"] = 18446744073709551615ULL; },
         "HalvaneDropout mac-universal: no size"},
        {"size 4294967296", [] (Json& p) { macInstaller (p)["size"] = 4294967296LL; }, ""},
        {"digest in capitals",
         [] (Json& p) {
             macInstaller (p)["sha256"] = juce::String (updatetest::kDigestOfAbc).toUpperCase().toStdString();
         },
         "HalvaneDropout mac-universal: no sha256"},
        {"digest of 63 digits",
         [] (Json& p) { macInstaller (p)["sha256"] = std::string (updatetest::kDigestOfAbc).substr (1); },
         "HalvaneDropout mac-universal: no sha256"},
        {"min_os not a version", [] (Json& p) { macInstaller (p)["min_os"] = "Ventura"; },
         "HalvaneDropout mac-universal: min_os is not a version"},
        {"version as a number", [] (Json& p) { halvane (p)["version"] = 2; }, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto payload = updatetest::goodPayload();
        c.change (payload);
        const auto opened = openSigned (payload);
        if (*c.reason == 0)
        {
            EXPECT_EQ (opened.refusal, Refusal::accepted) << opened.reason;
        }
        else
        {
            EXPECT_EQ (opened.refusal, Refusal::badContent);
            EXPECT_EQ (opened.reason, c.reason);
            EXPECT_TRUE (opened.manifest.products.empty());
        }
    }
}

TEST (OpenManifest, ASignedPayloadThatIsNotJsonHasAnUnknownSchema)
{
    const auto& key = testKey();
    const auto opened = openBytes (updatetest::envelope (key, "schema: 1"));
    EXPECT_EQ (opened.refusal, Refusal::badContent);
    EXPECT_EQ (opened.reason, "unknown update list schema");
}

TEST (OpenManifest, ReadsProductsAndPlatformsInDocumentOrder)
{
    auto payload = updatetest::goodPayload();
    auto second = halvane (payload);
    second.erase ("name");
    payload["products"]["Aardvark"] = second;
    halvane (payload)["platforms"]["zz-first"] = {{"url", "https://elsewhere.com/x"}};
    // Halvane comes first in the document (and its platforms in their order), though "Aardvark"
    // sorts before it.
    EXPECT_EQ (openSigned (payload).reason,
               "HalvaneDropout zz-first: the installer is not https on an allowed host");
    halvane (payload)["platforms"].erase ("zz-first");
    EXPECT_EQ (openSigned (payload).reason, "Aardvark: no name or version");
}

TEST (OpenManifest, AllowsLocalHttpInstallersOnlyWithTheFlag)
{
    auto payload = updatetest::goodPayload();
    macInstaller (payload)["url"] = "http://127.0.0.1:8080/h.pkg";
    EXPECT_EQ (openSigned (payload, false).refusal, Refusal::badContent);
    EXPECT_EQ (openSigned (payload, true).refusal, Refusal::accepted);
}

// Readers disagree about a repeated key (the first or the last wins), so a signed list must not
// mean one thing to one reader and another to the next: any object that names a key twice is
// refused, wherever it sits.
TEST (OpenManifest, RefusesAnyObjectThatRepeatsAKey)
{
    const auto good = updatetest::goodPayload().dump();
    // `good` with `text` put in right after the first occurrence of `after`.
    const auto inserted = [&] (const std::string& after, const std::string& text)
    {
        auto s = good;
        const auto at = s.find (after);
        EXPECT_NE (at, std::string::npos) << after;
        return s.insert (at + after.size(), text);
    };
    const auto newerRelease = [&]
    {
        auto p = updatetest::goodPayload();
        halvane (p)["version"] = "9.9.9";
        return "\"HalvaneDropout\":" + halvane (p).dump() + ",";
    }();

    const struct
    {
        const char* name;
        std::string payload;
        bool accepted;
    } cases[] = {
        {"a product listed twice", inserted ("\"products\":{", newerRelease), false},
        {"a product listed twice, once as an escape",
         inserted ("\"products\":{", "\"\\u0048alvaneDropout\":" + newerRelease.substr (17)), false},
        // The framework's text ends at a NUL, so the two names would become one product.
        {"a product listed twice, once with a NUL after its name",
         inserted ("\"products\":{", "\"HalvaneDropout\\u0000\":" + newerRelease.substr (17)), false},
        {"a name that holds a NUL", inserted ("\"schema\":1", ",\"a\\u0000b\":1"), false},
        {"a version given twice", inserted ("\"version\":\"1.2.0\"", ",\"version\":\"9.9.9\""), false},
        {"a platform listed twice",
         inserted ("\"platforms\":{",
                   "\"linux-x64\":{\"url\":\"https://download.brevmoor.com/x\",\"size\":3,\"sha256\":\"" +
                       std::string (updatetest::kDigestOfAbc) + "\"},"),
         false},
        {"an installer's address given twice",
         inserted ("\"url\":\"https://download.brevmoor.com/h-1.2.0.pkg\"",
                   ",\"url\":\"https://download.brevmoor.com/other.pkg\""),
         false},
        {"the schema given twice", inserted ("\"schema\":1", ",\"schema\":1"), false},
        {"a repeat inside data nothing reads", inserted ("\"schema\":1", ",\"extra\":{\"a\":1,\"a\":2}"),
         false},
        {"names that differ only in case", inserted ("\"schema\":1", ",\"Schema\":2,\"SCHEMA\":3"), true},
        {"the same name in two objects", good, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = openBytes (updatetest::envelope (testKey(), c.payload));
        if (c.accepted)
        {
            EXPECT_EQ (opened.refusal, Refusal::accepted) << opened.reason;
        }
        else
        {
            EXPECT_EQ (opened.refusal, Refusal::badContent);
            EXPECT_EQ (opened.reason, "unknown update list schema");
            EXPECT_TRUE (opened.manifest.products.empty());
        }
    }

    // The envelope is read by the same rule: two payloads, of which one reader would check the
    // first and another the second.
    auto twoPayloads = updatetest::envelope (testKey(), good);
    twoPayloads.insert (1, "\"payload\":\"" + updatetest::base64 ("{}") + "\",");
    const auto opened = openBytes (twoPayloads);
    EXPECT_EQ (opened.refusal, Refusal::notManifest);
    EXPECT_EQ (opened.reason, "not a Brevmoor update manifest");
}

// Documents that broke or hung general-purpose parsers: deep nesting, a trailing minus sign, long
// numbers, overlong UTF-8, and objects with very many keys. Each must end in a plain refusal.
TEST (OpenManifest, RefusesHostileDocumentsWithoutHarm)
{
    const auto& key = testKey();
    std::string manyKeys = "{";
    for (int i = 0; i < 60000; ++i)
        manyKeys += "\"k" + std::to_string (i) + "\":0,";
    manyKeys += "\"format\":7}";

    const struct
    {
        const char* name;
        std::string document;
        Refusal refusal;
    } cases[] = {
        {"a mebibyte of open brackets", std::string (1048576, '['), Refusal::notManifest},
        {"a mebibyte of nested objects",
         []
         {
             std::string s;
             while (s.size() < 1048576)
                 s += "{\"a\":";
             return s;
         }(),
         Refusal::notManifest},
        {"a trailing minus sign", "[-", Refusal::notManifest},
        {"a lone minus sign in an object", "{\"format\":-", Refusal::notManifest},
        {"a 400-digit number", "{\"format\":" + std::string (400, '9') + "}", Refusal::notManifest},
        {"a huge exponent", "{\"format\":1e9999999999}", Refusal::notManifest},
        {"overlong UTF-8", "{\"format\":\"\xc1\xbf\"}", Refusal::notManifest},
        {"a lone surrogate escape", "{\"format\":\"\\ud800\"}", Refusal::notManifest},
        {"a zero byte", std::string ("{\"format\":\"a\0b\"}", 17), Refusal::notManifest},
        {"single quotes", "{'format':'brmo-update-manifest/1'}", Refusal::notManifest},
        {"a trailing comma", "{\"format\":\"brmo-update-manifest/1\",}", Refusal::notManifest},
        {"text after the object", "{\"format\":1} {}", Refusal::notManifest},
        {"sixty thousand keys", manyKeys, Refusal::notManifest},
        {"deep nesting inside a signed payload", updatetest::envelope (key, std::string (700000, '[')),
         Refusal::badContent},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = openBytes (c.document);
        EXPECT_EQ (opened.refusal, c.refusal);
        EXPECT_FALSE (opened.reason.isEmpty());
    }
}

//==============================================================================
TEST (Version, ParsesOnlyWellFormedNumbers)
{
    const struct
    {
        const char* text;
        const char* parsed; // null: no version
    } cases[] = {
        {"1.2.3", "1.2.3"},
        {"  v1.2.3 \t", "1.2.3"},
        {"V2", "2"},
        {"01.2", "1.2"},
        {"999999.0.0.1", "999999.0.0.1"},
        {"1.2.3.4.5", nullptr},
        {"1..2", nullptr},
        {"1.2-beta", nullptr},
        {"1234567", nullptr},
        {"", nullptr},
        {"v", nullptr},
        {"vv1", nullptr},
        {".1", nullptr},
        {"1.", nullptr},
        {"1 .2", nullptr},
        {"-1", nullptr},
        {"1.2.x", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto v = Version::parse (c.text);
        ASSERT_EQ (v.has_value(), c.parsed != nullptr);
        if (v)
        {
            EXPECT_EQ (v->toString(), c.parsed);
        }
    }
}

TEST (Version, ComparesPartByPartWithMissingPartsZero)
{
    const struct
    {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"1.0", "1.0.0", 0}, {"1", "1.0", 0},        {"1.0.1", "1.0", 1},      {"1.10", "1.9", 1},
        {"1.9", "1.10", -1}, {"2", "1.99.99.99", 1}, {"1.2.0", "1.2.0.1", -1}, {"0.0.0.0", "0", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        EXPECT_EQ (Version::parse (c.a)->compare (*Version::parse (c.b)), c.expected);
    }
}

//==============================================================================
TEST (Evaluate, GivesEveryVerdict)
{
    auto payload = updatetest::goodPayload();
    auto other = halvane (payload);
    payload["products"]["Other"] = other;
    halvane (payload)["platforms"].erase ("win-x64");
    const auto opened = openSigned (payload);
    ASSERT_EQ (opened.refusal, Refusal::accepted) << opened.reason;
    const auto& m = opened.manifest;
    const auto v = [] (const char* t) { return *Version::parse (t); };

    const struct
    {
        const char* name;
        const char* product;
        const char* current;
        const char* platform;
        std::optional<Version> os;
        Verdict::Kind kind;
    } cases[] = {
        {"newer, fits", "HalvaneDropout", "1.0.0", "mac-universal", v ("14.2"), Verdict::available},
        {"newer, system exactly enough", "HalvaneDropout", "1.0.0", "mac-universal", v ("12"),
         Verdict::available},
        {"newer, system unknown", "HalvaneDropout", "1.0.0", "mac-universal", std::nullopt,
         Verdict::available},
        {"newer, no limit", "HalvaneDropout", "1.0.0", "linux-x64", v ("1"), Verdict::available},
        {"newer, system too old", "HalvaneDropout", "1.0.0", "mac-universal", v ("11.7.10"),
         Verdict::systemTooOld},
        {"newer, no installer here", "HalvaneDropout", "1.0.0", "win-x64", v ("10"), Verdict::noInstaller},
        {"same version", "HalvaneDropout", "1.2", "win-x64", v ("1"), Verdict::upToDate},
        {"older release", "HalvaneDropout", "2.0.0", "mac-universal", v ("1"), Verdict::upToDate},
        {"not listed", "Someone", "1.0.0", "mac-universal", v ("14"), Verdict::notListed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto verdict = evaluate (m, c.product, v (c.current), c.platform, c.os);
        EXPECT_EQ (verdict.kind, c.kind);
        EXPECT_EQ (verdict.current.toString(), v (c.current).toString());
        const bool listed = c.kind != Verdict::notListed;
        EXPECT_EQ (verdict.release.key, listed ? juce::String (c.product) : juce::String());
        const bool hasInstaller = c.kind == Verdict::available || c.kind == Verdict::systemTooOld;
        EXPECT_EQ (verdict.installer.url.isNotEmpty(), hasInstaller);
    }

    Json empty = updatetest::goodPayload();
    empty["products"] = Json::object();
    EXPECT_EQ (evaluate (openSigned (empty).manifest, "HalvaneDropout", v ("1"), "win-x64", {}).kind,
               Verdict::notListed);
}

//==============================================================================
TEST (UrlAllowed, FollowsEveryRule)
{
    const juce::StringArray hosts{"download.brevmoor.com", "cdn.brevmoor.com"};
    const struct
    {
        const char* url;
        bool withFlag;
        bool allowed;
    } cases[] = {
        {"https://download.brevmoor.com/a.pkg", false, true},
        {"https://download.brevmoor.com", false, true},
        {"https://download.brevmoor.com:443/a.pkg", false, true},
        {"https://download.brevmoor.com:8443/a.pkg", false, false},
        {"https://download.brevmoor.com:/a.pkg", false, false},
        {"https://download.brevmoor.com:44x/a.pkg", false, false},
        {"https://DOWNLOAD.Brevmoor.com/a.pkg", false, true},
        {"https://download.brevmoor.com?x=1", false, true},
        {"https://download.brevmoor.com#top", false, true},
        {"https://elsewhere.com/a.pkg", false, false},
        {"https://download.brevmoor.com.elsewhere.com/a.pkg", false, false},
        {"HTTPS://download.brevmoor.com/a.pkg", false, false},
        {"http://download.brevmoor.com/a.pkg", false, false},
        {"http://download.brevmoor.com/a.pkg", true, false},
        {"ftp://download.brevmoor.com/a.pkg", false, false},
        {"https://user@download.brevmoor.com/a.pkg", false, false},
        {"https://download.brevmoor.com@evil.com/a.pkg", false, false},
        {"https://download.brevmoor.com%2f@evil.com/", false, false},
        {"https://download.brevmoor.com\\@evil.com/", false, false},
        {"https:///a.pkg", false, false},
        {"https://", false, false},
        {"https://download.brevmoor.com/a b.pkg", false, false},
        {"https://download.brevmoor.com/a.pkg\r\nHost: evil.com", false, false},
        {"https://download.brevmoor.com/\ta.pkg", false, false},
        {"https://:443/a.pkg", false, false},
        {"http://127.0.0.1:8080/a.pkg", false, false},
        {"http://127.0.0.1:8080/a.pkg", true, true},
        {"http://localhost/a.pkg", true, true},
        {"http://LOCALHOST:1/a.pkg", true, true},
        {"http://127.0.0.2/a.pkg", true, false},
        {"http://user@127.0.0.1/a.pkg", true, false},
        {"https://127.0.0.1/a.pkg", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.url) + (c.withFlag ? " (local http allowed)" : ""));
        EXPECT_EQ (urlAllowed (c.url, hosts, c.withFlag), c.allowed);
    }
}
