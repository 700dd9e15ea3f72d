#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace brevmoor::update
{
/** A release's version number: 1 to 4 parts of 0 to 999999 each. */
struct Version
{
    std::vector<int> parts;

    /** "v1.2.3" or "1.2" (white space around and one leading v or V allowed); none for anything
        else, such as five parts, an empty part, other characters or a part of seven digits. */
    static std::optional<Version> parse (const juce::String& text);

    /** -1, 0 or 1; missing parts count 0, so 1.2 equals 1.2.0. */
    int compare (const Version& other) const;

    /** The parts in decimal joined with "." ("01.2" prints as "1.2"). */
    juce::String toString() const;
};

/** One platform's installer in an accepted list. */
struct Installer
{
    juce::String url;
    /** Exact size in bytes, 1 to 4294967296. */
    int64_t size = 0;
    /** 64 lower-case hexadecimal digits. */
    juce::String sha256;
    /** Lowest system version the installer needs; empty when it has none. */
    juce::String min_os;
};

/** One product's newest release in an accepted list. */
struct Release
{
    juce::String key;
    juce::String name;
    juce::String notes;
    /** Empty or beginning with "https://". */
    juce::String page;
    Version version;
    /** By platform key ("mac-universal", "win-x64", "linux-x64"). */
    std::map<juce::String, Installer> installers;
};

/** An accepted update list. */
struct Manifest
{
    juce::String issued;
    /** Lower case, in list order. */
    juce::StringArray allowedHosts;
    std::map<juce::String, Release> products;
};

/** Why `openManifest` refused a list. */
enum class Refusal
{
    accepted = 0,
    notManifest = 1,
    notSigned = 2,
    badSignature = 3,
    badContent = 4
};

/** What `openManifest` made of a document: a refusal with its reason, or the accepted list. */
struct Opened
{
    Refusal refusal = Refusal::accepted;
    /** Empty when accepted; otherwise the sentence shown to the user in parentheses. */
    juce::String reason;
    Manifest manifest;
};

/** What an accepted list says about this build. */
struct Verdict
{
    enum Kind
    {
        upToDate = 0,
        available = 1,
        notListed = 2,
        noInstaller = 3,
        systemTooOld = 4
    };

    Kind kind = notListed;
    Version current;
    Release release;
    Installer installer;
};

/** An Ed25519 public key (RFC 8032), 32 bytes. */
using PublicKey = std::array<unsigned char, 32>;

/** The format tag of the envelope, also the first part of the signed message. */
inline constexpr const char* kManifestFormat = "brmo-update-manifest/1";

/** Checks a fetched update list: the envelope, its Ed25519 signature under `publicKey`, then the
    payload's schema, hosts, products and installers, refusing at the first failure. The bytes are
    outside input of any length and content; `allowHttpLocal` lets installers be http on
    127.0.0.1 or localhost (tests only). */
Opened openManifest (std::string_view bytes, const PublicKey& publicKey, bool allowHttpLocal);

/** The same for a document already held as text. */
Opened openManifest (const juce::String& text, const PublicKey& publicKey, bool allowHttpLocal);

/** Compares an accepted list with this build; `osVersion` may be unknown, which skips the
    minimum-system test. */
Verdict evaluate (const Manifest& manifest, const juce::String& productKey, const Version& current,
                  const juce::String& platformKey, const std::optional<Version>& osVersion);

/** True when `url` is https on port 443 (or none) with a host in `hosts`, or, only with
    `allowHttpLocal`, http on 127.0.0.1 or localhost; user parts, percent signs, back slashes and
    white space are refused. */
bool urlAllowed (const juce::String& url, const juce::StringArray& hosts, bool allowHttpLocal);

namespace core_detail
{
/** An `Opened` with this refusal and reason and an empty manifest. */
Opened refuse (Refusal refusal, const juce::String& reason);

/** Exactly 64 characters from "0123456789abcdef". */
bool isHex64 (const juce::String& text);
} // namespace core_detail
} // namespace brevmoor::update
