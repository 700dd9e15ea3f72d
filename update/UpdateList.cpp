#include "update/UpdateList.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>

namespace brevmoor::update
{
namespace
{
/** A parsed JSON value that keeps objects in document order. */
struct Json
{
    enum class Type
    {
        null,
        boolean,
        integer,
        unsignedInteger,
        floating,
        string,
        array,
        object
    };

    struct Member;

    /** The member called `name`, or null (also for a value that is not an object). */
    const Json* find (std::string_view name) const;

    Type type = Type::null;
    bool flag = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double floating = 0.0;
    std::string text;
    std::vector<Json> items;
    std::vector<Member> members;
};

struct Json::Member
{
    std::string name;
    Json value;
};

const Json* Json::find (std::string_view name) const
{
    for (const auto& m : members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

/** Builds a `Json` tree from the library's parse events. The library's parser is iterative; the
    depth limit keeps the tree (whose destruction recurses) shallow and stops a hostile document
    of nested brackets at its first few bytes. An object that names a key twice, or a name that
    holds a NUL, fails the parse: which of the two counts would otherwise be up to each reader of
    the document. The check sorts the names once per object, so a document with many keys still
    parses in n log n time. */
class JsonReader
{
public:
    using Sax = nlohmann::json;

    static std::optional<Json> parse (std::string_view bytes)
    {
        if (bytes.empty())
            return std::nullopt;
        JsonReader reader;
        if (!Sax::sax_parse (bytes.data(), bytes.data() + bytes.size(), &reader,
                             nlohmann::json::input_format_t::json, true, false))
            return std::nullopt;
        return std::move (reader.root);
    }

    bool null() { return add ({}); }
    bool boolean (bool value)
    {
        Json v;
        v.type = Json::Type::boolean;
        v.flag = value;
        return add (std::move (v));
    }
    bool number_integer (Sax::number_integer_t value)
    {
        Json v;
        v.type = Json::Type::integer;
        v.integer = value;
        return add (std::move (v));
    }
    bool number_unsigned (Sax::number_unsigned_t value)
    {
        Json v;
        v.type = Json::Type::unsignedInteger;
        v.unsignedInteger = value;
        return add (std::move (v));
    }
    bool number_float (Sax::number_float_t value, const Sax::string_t&)
    {
        Json v;
        v.type = Json::Type::floating;
        v.floating = value;
        return add (std::move (v));
    }
    bool string (Sax::string_t& value)
    {
        Json v;
        v.type = Json::Type::string;
        v.text = std::move (value);
        return add (std::move (v));
    }
    bool binary (Sax::binary_t&) { return false; }
    bool start_object (std::size_t)
    {
        Json v;
        v.type = Json::Type::object;
        return open (std::move (v));
    }
    // The framework's text ends at a NUL, so "a" and "a\u0000b" would name one product there.
    bool key (Sax::string_t& name)
    {
        if (name.find ('\0') != std::string::npos)
            return false;
        pendingName = std::move (name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array (std::size_t)
    {
        Json v;
        v.type = Json::Type::array;
        return open (std::move (v));
    }
    bool end_array() { return close(); }
    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // An update list needs six levels; the rest is room for the maker's additions.
    static constexpr size_t kMaxDepth = 32;

    Json* place (Json&& value)
    {
        if (stack.empty())
        {
            root = std::move (value);
            return &root;
        }
        auto& parent = *stack.back();
        if (parent.type == Json::Type::array)
        {
            parent.items.push_back (std::move (value));
            return &parent.items.back();
        }
        parent.members.push_back ({std::move (pendingName), std::move (value)});
        return &parent.members.back().value;
    }

    bool add (Json&& value)
    {
        place (std::move (value));
        return true;
    }

    // Only the innermost open container grows, so the pointers to the outer ones stay valid.
    bool open (Json&& value)
    {
        if (stack.size() >= kMaxDepth)
            return false;
        stack.push_back (place (std::move (value)));
        return true;
    }

    bool close()
    {
        const auto& closed = *stack.back();
        stack.pop_back();
        return closed.type != Json::Type::object || !repeatsAName (closed);
    }

    static bool repeatsAName (const Json& object)
    {
        std::vector<std::string_view> names;
        names.reserve (object.members.size());
        for (const auto& m : object.members)
            names.push_back (m.name);
        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) != names.end();
    }

    Json root;
    std::vector<Json*> stack;
    std::string pendingName;
};

juce::String fromUtf8 (const std::string& s)
{
    // The library has already rejected any byte sequence that is not UTF-8.
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

/** The library's text conversion: a missing key or null reads as empty text, a number as its
    decimal text. */
juce::String textOf (const Json* v)
{
    if (v == nullptr)
        return {};
    switch (v->type)
    {
        case Json::Type::string:
            return fromUtf8 (v->text);
        case Json::Type::integer:
            return juce::String ((juce::int64) v->integer);
        case Json::Type::unsignedInteger:
            return juce::String ((juce::uint64) v->unsignedInteger);
        case Json::Type::floating:
            return juce::String (v->floating);
        case Json::Type::boolean:
            return v->flag ? "true" : "false";
        case Json::Type::null:
        case Json::Type::array:
        case Json::Type::object:
            break;
    }
    return {};
}

bool isSchemaOne (const Json* v)
{
    if (v == nullptr)
        return false;
    return (v->type == Json::Type::integer && v->integer == 1) ||
           (v->type == Json::Type::unsignedInteger && v->unsignedInteger == 1) ||
           (v->type == Json::Type::floating && v->floating == 1.0);
}

/** Whole numbers only: a fraction, an exponent, a string or a missing key count as 0. */
int64_t sizeOf (const Json* v)
{
    if (v == nullptr)
        return 0;
    if (v->type == Json::Type::integer)
        return v->integer;
    if (v->type == Json::Type::unsignedInteger && v->unsignedInteger <= (uint64_t) INT64_MAX)
        return (int64_t) v->unsignedInteger;
    return 0;
}

std::optional<juce::MemoryBlock> fromBase64 (const juce::String& text)
{
    juce::MemoryOutputStream out;
    if (!juce::Base64::convertFromBase64 (out, text))
        return std::nullopt;
    return out.getMemoryBlock();
}

bool signatureVerifies (const juce::MemoryBlock& signature, const juce::MemoryBlock& payload,
                        const PublicKey& publicKey)
{
    static const bool sodiumReady = sodium_init() >= 0;
    if (!sodiumReady)
        return false;

    juce::MemoryBlock message;
    message.append (kManifestFormat, std::char_traits<char>::length (kManifestFormat));
    message.append ("\n", 1);
    message.append (payload.getData(), payload.getSize());
    return crypto_sign_verify_detached (static_cast<const unsigned char*> (signature.getData()),
                                        static_cast<const unsigned char*> (message.getData()),
                                        (unsigned long long) message.getSize(), publicKey.data()) == 0;
}

constexpr int64_t kMaxInstallerSize = 4294967296LL;

/** Reads one product; an empty text on success, otherwise the refusal's reason. */
juce::String readRelease (const juce::String& key, const Json& object, const juce::StringArray& hosts,
                          bool allowHttpLocal, Release& release)
{
    release.key = key;
    release.name = textOf (object.find ("name"));
    release.notes = textOf (object.find ("notes"));
    release.page = textOf (object.find ("page"));
    const auto version = Version::parse (textOf (object.find ("version")));

    if (!version || release.name.isEmpty())
        return key + ": no name or version";
    release.version = *version;
    if (release.page.isNotEmpty() && !release.page.startsWith ("https://"))
        return key + ": the page is not https";

    const auto* platforms = object.find ("platforms");
    if (platforms == nullptr || platforms->type != Json::Type::object)
        return key + ": no platforms";

    for (const auto& [platformName, value] : platforms->members)
    {
        const auto platform = fromUtf8 (platformName);
        const auto label = key + " " + platform;
        Installer installer;
        installer.url = textOf (value.find ("url"));
        installer.size = sizeOf (value.find ("size"));
        installer.sha256 = textOf (value.find ("sha256"));
        installer.min_os = textOf (value.find ("min_os"));

        if (!urlAllowed (installer.url, hosts, allowHttpLocal))
            return label + ": the installer is not https on an allowed host";
        if (installer.size < 1 || installer.size > kMaxInstallerSize)
            return label + ": no size";
        if (!core_detail::isHex64 (installer.sha256))
            return label + ": no sha256";
        if (installer.min_os.isNotEmpty() && !Version::parse (installer.min_os))
            return label + ": min_os is not a version";
        release.installers.insert_or_assign (platform, installer);
    }
    return {};
}
} // namespace

std::optional<Version> Version::parse (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        t = t.substring (1);

    if (t.isEmpty() || !t.containsOnly ("0123456789.") || t.startsWithChar ('.') || t.endsWithChar ('.') ||
        t.contains (".."))
        return std::nullopt;

    const auto pieces = juce::StringArray::fromTokens (t, ".", {});
    if (pieces.size() < 1 || pieces.size() > 4)
        return std::nullopt;

    Version v;
    for (const auto& piece : pieces)
    {
        if (piece.length() > 6)
            return std::nullopt;
        v.parts.push_back (piece.getIntValue());
    }
    return v;
}

int Version::compare (const Version& other) const
{
    const auto n = std::max (parts.size(), other.parts.size());
    for (size_t i = 0; i < n; ++i)
    {
        const int mine = i < parts.size() ? parts[i] : 0;
        const int theirs = i < other.parts.size() ? other.parts[i] : 0;
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}

juce::String Version::toString() const
{
    juce::StringArray pieces;
    for (const int p : parts)
        pieces.add (juce::String (p));
    return pieces.joinIntoString (".");
}

namespace core_detail
{
Opened refuse (Refusal refusal, const juce::String& reason)
{
    Opened o;
    o.refusal = refusal;
    o.reason = reason;
    return o;
}

bool isHex64 (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}
} // namespace core_detail

Opened openManifest (std::string_view bytes, const PublicKey& publicKey, bool allowHttpLocal)
{
    using core_detail::refuse;
    const juce::String notManifest ("not a Brevmoor update manifest");

    const auto envelope = JsonReader::parse (bytes);
    if (!envelope || envelope->type != Json::Type::object)
        return refuse (Refusal::notManifest, notManifest);
    // Compared as bytes: the framework's text ends at a NUL, and the tag must match exactly.
    if (const auto* format = envelope->find ("format");
        format == nullptr || format->type != Json::Type::string || format->text != kManifestFormat)
        return refuse (Refusal::notManifest, notManifest);
    const auto* payloadField = envelope->find ("payload");
    if (payloadField == nullptr || payloadField->type != Json::Type::string)
        return refuse (Refusal::notManifest, notManifest);
    const auto* signatureField = envelope->find ("signature");
    const auto signatureText = textOf (signatureField);
    if (signatureText.isEmpty())
        return refuse (Refusal::notSigned, "the update list is not signed");

    // A NUL is no Base64 character, but the framework's text ends at it and would decode what
    // comes before as if it were all.
    const auto holdsNul = [] (const Json& v)
    { return v.type == Json::Type::string && v.text.find ('\0') != std::string::npos; };
    const auto payload = payloadField->text.empty() || holdsNul (*payloadField)
                             ? std::nullopt
                             : fromBase64 (fromUtf8 (payloadField->text));
    if (!payload || payload->isEmpty())
        return refuse (Refusal::notManifest, "the update list's payload is not base64");
    const auto signature = holdsNul (*signatureField) ? std::nullopt : fromBase64 (signatureText);
    if (!signature || signature->getSize() != crypto_sign_BYTES)
        return refuse (Refusal::badSignature, "the update list's signature is malformed");
    if (!signatureVerifies (*signature, *payload, publicKey))
        return refuse (Refusal::badSignature, "the update list's signature does not verify");

    const auto content =
        JsonReader::parse ({static_cast<const char*> (payload->getData()), payload->getSize()});
    if (!content || content->type != Json::Type::object || !isSchemaOne (content->find ("schema")))
        return refuse (Refusal::badContent, "unknown update list schema");

    Opened opened;
    opened.manifest.issued = textOf (content->find ("issued"));

    if (const auto* hosts = content->find ("allowed_hosts");
        hosts != nullptr && hosts->type == Json::Type::array)
        for (const auto& h : hosts->items)
            if (h.type == Json::Type::string && !h.text.empty())
                if (const auto host = fromUtf8 (h.text); host == host.toLowerCase())
                    opened.manifest.allowedHosts.add (host);
    if (opened.manifest.allowedHosts.isEmpty())
        return refuse (Refusal::badContent, "the update list names no download hosts");

    const auto* products = content->find ("products");
    if (products == nullptr || products->type != Json::Type::object)
        return refuse (Refusal::badContent, "the update list has no products");

    for (const auto& [name, value] : products->members)
    {
        const auto key = fromUtf8 (name);
        Release release;
        if (const auto reason =
                readRelease (key, value, opened.manifest.allowedHosts, allowHttpLocal, release);
            reason.isNotEmpty())
            return refuse (Refusal::badContent, reason);
        opened.manifest.products.insert_or_assign (key, std::move (release));
    }
    return opened;
}

Opened openManifest (const juce::String& text, const PublicKey& publicKey, bool allowHttpLocal)
{
    return openManifest (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), publicKey,
                         allowHttpLocal);
}

Verdict evaluate (const Manifest& manifest, const juce::String& productKey, const Version& current,
                  const juce::String& platformKey, const std::optional<Version>& osVersion)
{
    Verdict verdict;
    verdict.current = current;

    const auto product = manifest.products.find (productKey);
    if (product == manifest.products.end())
        return verdict;

    verdict.release = product->second;
    if (verdict.release.version.compare (current) <= 0)
    {
        verdict.kind = Verdict::upToDate;
        return verdict;
    }

    const auto installer = verdict.release.installers.find (platformKey);
    if (installer == verdict.release.installers.end())
    {
        verdict.kind = Verdict::noInstaller;
        return verdict;
    }
    verdict.installer = installer->second;

    if (osVersion && verdict.installer.min_os.isNotEmpty())
        if (const auto needed = Version::parse (verdict.installer.min_os);
            needed && osVersion->compare (*needed) < 0)
        {
            verdict.kind = Verdict::systemTooOld;
            return verdict;
        }

    verdict.kind = Verdict::available;
    return verdict;
}

bool urlAllowed (const juce::String& url, const juce::StringArray& hosts, bool allowHttpLocal)
{
    const bool https = url.startsWith ("https://");
    const bool http = !https && allowHttpLocal && url.startsWith ("http://");
    if (!https && !http)
        return false;

    auto authority = url.fromFirstOccurrenceOf ("://", false, false);
    for (const char* end : {"/", "?", "#"})
        authority = authority.upToFirstOccurrenceOf (end, false, false);
    if (authority.isEmpty() || authority.containsAnyOf ("@\\ %"))
        return false;
    if (url.containsAnyOf ("\r\n\t "))
        return false;

    auto host = authority.toLowerCase();
    juce::String port;
    if (host.containsChar (':'))
    {
        port = host.fromLastOccurrenceOf (":", false, false);
        host = host.upToLastOccurrenceOf (":", false, false);
        if (port.isEmpty() || !port.containsOnly ("0123456789"))
            return false;
    }

    if (http)
        return host == "127.0.0.1" || host == "localhost";
    return (port.isEmpty() || port == "443") && host.isNotEmpty() && hosts.contains (host);
}
} // namespace brevmoor::update
