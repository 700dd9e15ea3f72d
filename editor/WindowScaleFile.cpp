#include "editor/WindowScaleFile.h"

#include "plugin/UntrustedFile.h"
#include "plugin/UntrustedNumber.h"
#include "plugin/UntrustedXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdio>

namespace
{
// The framework's properties format.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

juce::File WindowScaleFile::defaultLocation()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "HalvaneDropout";
    options.filenameSuffix = ".settings";
    options.folderName = "Brevmoor";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    // The framework would put the file in the home folder itself; on Linux the application-support
    // folder is ~/.config.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
#else
    // Only names the file; nothing is opened.
    return options.getDefaultFile();
#endif
}

WindowScaleFile::WindowScaleFile (const juce::File& location)
    : file (location)
    , value (read (location))
{
}

WindowScaleFile::~WindowScaleFile()
{
    stopTimer();
    saveIfNeeded();
}

double WindowScaleFile::getScale (double fallback) const
{
    if (!value)
        return fallback;
    // As the framework reads a stored number: a text that is not one reads as 0.
    const auto number = hlvd::readUntrustedNumber (*value).value_or (0.0);
    return std::isnan (number) ? 0.0 : number;
}

void WindowScaleFile::setValue (const juce::String& text)
{
    if (value == text)
        return;
    value = text;
    needsWriting = true;
    startTimer (millisecondsBeforeSaving);
}

void WindowScaleFile::timerCallback()
{
    stopTimer();
    saveIfNeeded();
}

bool WindowScaleFile::saveIfNeeded()
{
    if (!needsWriting || !value)
        return true;
    // An empty folder in the file's place goes, as a missing file would be replaced; one with
    // anything in it stays, and the scale is not remembered.
    if (file == juce::File() || (file.isDirectory() && !file.deleteFile()) ||
        !file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement document (fileTag);
    auto* entry = document.createNewChildElement (valueTag);
    entry->setAttribute (nameAttribute, key);
    entry->setAttribute (valueAttribute, *value);

    // Written beside the file and renamed over it, so that whatever was at the path (a FIFO, a link,
    // a damaged file) is replaced and never opened or written through.
    const juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return false;
        document.writeTo (out, {});
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
#if JUCE_WINDOWS
    if (!temporary.overwriteTargetFileWithTemporary())
        return false;
#else
    if (std::rename (hlvd::systemPath (temporary.getFile()).c_str(), hlvd::systemPath (file).c_str()) != 0)
        return false;
#endif
    needsWriting = false;
    return true;
}

std::optional<juce::String> WindowScaleFile::parse (const void* data, size_t numBytes)
{
    const auto document = hlvd::parseUntrustedXml (static_cast<const char*> (data), numBytes);
    if (document == nullptr || !document->getTagName().equalsIgnoreCase (fileTag))
        return std::nullopt;

    // The last entry of the name wins, as in the framework's reader; one that holds an element
    // instead of a text gives a text that is not a number.
    std::optional<juce::String> found;
    for (const auto* entry : document->getChildIterator())
        if (entry->getTagName().equalsIgnoreCase (valueTag) &&
            entry->getStringAttribute (nameAttribute) == key)
            found = entry->getFirstChildElement() != nullptr ? juce::String ("<")
                                                             : entry->getStringAttribute (valueAttribute);
    return found;
}

std::optional<juce::String> WindowScaleFile::read (const juce::File& location)
{
    const auto bytes = hlvd::readUntrustedFile (hlvd::systemPath (location), maxBytes);
    if (bytes.outcome != hlvd::UntrustedFileRead::Outcome::read)
        return std::nullopt;
    return parse (bytes.data.getData(), bytes.data.getSize());
}
