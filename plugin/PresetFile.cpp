#include "plugin/PresetFile.h"

#include "plugin/PluginProcessor.h"
#include "plugin/UntrustedFile.h"
#include "plugin/UntrustedXml.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* productID = "HalvaneDropout";
constexpr const char* productName = "Halvane Dropout Effect";

juce::String quoted (const juce::String& fileName)
{
    return "\"" + fileName + "\"";
}

/** A file name's extension with its dot, as the framework's files give it; empty without a dot. */
juce::String extensionOf (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (dot) : juce::String();
}

juce::String withoutExtension (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}

HLVDPresetFile::Result refused (HLVDPresetFile::Result result, const juce::String& message)
{
    result.ok = false;
    result.message = message;
    return result;
}

/** Whether the file's bytes, white space at the end aside, end with the root's closing tag, or with
    "/>" for a root without child elements. The parser also accepts a comment after the root, or space
    inside its closing tag; a preset ends exactly where its root ends. */
bool endsWhereTheRootEnds (const juce::MemoryBlock& data, const juce::XmlElement& root, bool hasChildren)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    auto end = data.getSize();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t' || bytes[end - 1] == '\r' ||
                       bytes[end - 1] == '\n'))
        --end;
    const auto endsWith = [&] (const juce::String& suffix)
    {
        const auto length = suffix.getNumBytesAsUTF8();
        return end >= length && std::memcmp (bytes + end - length, suffix.toRawUTF8(), length) == 0;
    };
    return endsWith ("</" + root.getTagName() + ">") || (!hasChildren && endsWith ("/>"));
}

bool hasChildElements (const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (!child->isTextElement())
            return true;
    return false;
}

bool hasUsableSetting (const juce::XmlElement& root)
{
    for (const auto* param : root.getChildWithTagNameIterator ("PARAM"))
    {
        const auto value = param->getStringAttribute ("value").trim();
        if (param->getStringAttribute ("id").isNotEmpty() && param->hasAttribute ("value") &&
            value.isNotEmpty() && value.containsOnly ("0123456789.-+eE"))
            return true;
    }
    return false;
}
} // namespace

juce::File HLVDPresetFile::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Brevmoor")
        .getChildFile (productName)
        .getChildFile ("Presets");
}

juce::File HLVDPresetFile::ensureDefaultFolder()
{
    const auto folder = defaultFolder();
    folder.createDirectory();
    return folder;
}

HLVDPresetFile::Location HLVDPresetFile::locationOf (const juce::File& file)
{
    return {hlvd::systemPath (file), file.getFileName()};
}

std::vector<HLVDPresetFile::Location> HLVDPresetFile::filesIn (const juce::File& folder)
{
    std::vector<Location> files;
    for (auto& entry : hlvd::regularFilesIn (hlvd::systemPath (folder), extension))
        files.push_back ({std::move (entry.path), entry.name});
    std::sort (files.begin(), files.end(),
               [] (const Location& a, const Location& b)
               { return a.fileName.compareNatural (b.fileName, false) < 0; });
    return files;
}

bool HLVDPresetFile::opensExtension (const juce::String& fileExtension)
{
    if (fileExtension.isEmpty())
        return false;
    for (const auto& entry : juce::StringArray::fromTokens (wildcards, ";", {}))
        if (entry.substring (1).equalsIgnoreCase (fileExtension))
            return true;
    return false;
}

juce::File HLVDPresetFile::withExtension (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

    const auto ext = file.getFileExtension();
    if (ext.equalsIgnoreCase (extension))
        return file;

    const bool replaceable = ext.length() >= 2 && ext.length() <= 16 &&
                             ext.substring (1).containsOnly ("abcdefghijklmnopqrstuvwxyz"
                                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const auto base = replaceable ? file.getFileNameWithoutExtension() : file.getFileName();
    // base has no separator, and base + extension is never "." or "..": the result stays in the folder.
    return file.getSiblingFile (base + extension);
}

juce::String HLVDPresetFile::suggestedFileName (const juce::String& presetName)
{
    const auto tail =
        presetName.contains (" / ") ? presetName.fromLastOccurrenceOf (" / ", false, false) : presetName;

    auto name = juce::File::createLegalFileName (tail.trim());

    // Beyond what the framework removes: control characters, and leading dots, so that a name can
    // never be "." or ".." (which a folder's child lookup would follow upwards) nor a hidden file.
    juce::String printable;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c >= 0x20 && c != 0x7f)
            printable += juce::String::charToString (c);
    name = printable.trimCharactersAtStart (".").trim();

    return name.isEmpty() ? juce::String (fallbackName) : name;
}

HLVDPresetFile::Result HLVDPresetFile::save (HLVDProcessor& processor, const juce::File& file)
{
    Result result;
    result.file = withExtension (file);
    if (result.file.getFullPathName().isEmpty())
        return refused (result, "No file was chosen.");

    auto document = processor.userPresetXml();
    if (document == nullptr)
        return refused (result, "The settings could not be read.");

    const auto name = result.file.getFileNameWithoutExtension();
    document->setAttribute ("product", productID);
    document->setAttribute ("productName", productName);
    document->setAttribute ("presetFormat", 1);
    document->setAttribute ("presetName", name);

    const auto folder = result.file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory())
        return refused (result, "The folder " + folder.getFullPathName() + " could not be created.");

    // writeTo goes through a temporary file renamed over the target, so a link in the target's place
    // is replaced, never written through.
    if (!document->writeTo (result.file, juce::XmlElement::TextFormat()))
        return refused (result, "The preset could not be written to " + result.file.getFullPathName() +
                                    ". Check that the folder is not read-only.");

    processor.setUserPresetName (name);
    result.ok = true;
    return result;
}

HLVDPresetFile::Result HLVDPresetFile::check (const juce::File& file,
                                              std::unique_ptr<juce::XmlElement>* parsed)
{
    auto result = check (locationOf (file), parsed);
    result.file = file;
    return result;
}

HLVDPresetFile::Result HLVDPresetFile::check (const Location& location,
                                              std::unique_ptr<juce::XmlElement>* parsed)
{
    Result result;
    result.file = juce::File (hlvd::shownName (location.path));
    const auto n = quoted (location.fileName);

    if (!opensExtension (extensionOf (location.fileName)))
        return refused (result,
                        n + " is not a Halvane Dropout Effect preset. Halvane Dropout Effect presets end in "
                            ".halvanepreset.");

    // Only a regular file is opened at all: a FIFO or a device would make the window wait.
    using Outcome = hlvd::UntrustedFileRead::Outcome;
    const auto read = hlvd::readUntrustedFile (location.path, (size_t) maxFileBytes);
    if (read.outcome == Outcome::missing || read.outcome == Outcome::notRegular)
        return refused (result, n + " could not be found.");
    if (read.outcome == Outcome::tooLarge)
        return refused (result, n + " is too large to be a preset, so it was not loaded.");
    const auto& data = read.data;
    if (read.outcome == Outcome::read && data.isEmpty())
        return refused (result, n + " is empty, so it was not loaded.");

    // The bytes go to the parser as they are: a text made of them first would already trust them.
    const auto damaged = n + " is damaged or incomplete, so it was not loaded.";
    auto document = hlvd::parseUntrustedXml (static_cast<const char*> (data.getData()), data.getSize());
    if (document == nullptr || !endsWhereTheRootEnds (data, *document, hasChildElements (*document)))
        return refused (result, damaged);

    const bool ours = document->getTagName().equalsIgnoreCase (productID);
    const auto product = document->getStringAttribute ("product");
    if (!ours || (product.isNotEmpty() && product != productID))
    {
        const auto other =
            document->hasAttribute ("productName") ? document->getStringAttribute ("productName") : product;
        if (other.isNotEmpty())
            return refused (result, n + " is a preset for " + other + ", so it was not loaded.");
        return refused (result, n + " is not a Halvane Dropout Effect preset, so it was not loaded.");
    }

    if (!hasUsableSetting (*document))
        return refused (result, n + " has no Halvane Dropout Effect settings in it, so it was not loaded.");

    if (parsed != nullptr)
        *parsed = std::move (document);
    result.ok = true;
    return result;
}

HLVDPresetFile::Result HLVDPresetFile::load (HLVDProcessor& processor, const juce::File& file)
{
    auto result = load (processor, locationOf (file));
    result.file = file;
    return result;
}

HLVDPresetFile::Result HLVDPresetFile::load (HLVDProcessor& processor, const Location& location)
{
    std::unique_ptr<juce::XmlElement> document;
    auto result = check (location, &document);
    if (!result.ok)
        return result;

    if (!processor.loadUserPresetState (*document, withoutExtension (location.fileName)))
        return refused (result, quoted (location.fileName) +
                                    " is not a Halvane Dropout Effect preset, so it was not loaded.");
    return result;
}
