#pragma once

#include "support/FifoFeeder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <random>
#include <string>

namespace hlvdtest
{
/** A window-scale settings file as the framework's properties writer puts it. */
inline std::string storedScaleText (const std::string& scale)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE name=\"windowScale\" "
           "val=\"" +
           scale + "\"/>\r\n</PROPERTIES>\r\n";
}

/** Things that may sit where the window-scale settings file belongs. */
enum class HostileSettings
{
    deepNesting,        // the value, then 50,000 nested elements (about 150 KB)
    nestedWithinLimits, // the value inside 500 nested elements, small and well-formed
    fifo,               // a FIFO that hands the value to a reader
    emptyFolder,
    fullFolder,    // a folder with a file in it
    hugeFile,      // the value, then a comment of 1.5 MB
    justTooLarge,  // the value, padded to one byte over the reader's 4 KiB
    atTheLimit,    // the value, padded to exactly 4 KiB: read
    compressed,    // the framework's compressed properties format
    binary,        // the framework's binary properties format
    binaryGarbage, // 2 KiB of random bytes
};

/** What a case is called in a test's trace. */
inline const char* describe (HostileSettings kind)
{
    switch (kind)
    {
        case HostileSettings::deepNesting:
            return "50,000 nested elements";
        case HostileSettings::nestedWithinLimits:
            return "500 nested elements in 4 KiB";
        case HostileSettings::fifo:
            return "a FIFO";
        case HostileSettings::emptyFolder:
            return "an empty folder";
        case HostileSettings::fullFolder:
            return "a folder with a file in it";
        case HostileSettings::hugeFile:
            return "a 1.5 MB file";
        case HostileSettings::justTooLarge:
            return "4097 bytes";
        case HostileSettings::atTheLimit:
            return "4096 bytes";
        case HostileSettings::compressed:
            return "the compressed format";
        case HostileSettings::binary:
            return "the binary format";
        case HostileSettings::binaryGarbage:
            return "binary garbage";
    }
    return "?";
}

/** Puts `kind` at `file`, with a stored scale of 1.5 wherever it can hold one, so that code that
    reads it opens the window at 1440 x 900. Returns the FIFO's feeder, to be kept while the window
    opens; null for the other kinds. */
inline std::unique_ptr<FifoFeeder> makeHostileSettings (HostileSettings kind, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    const auto stored = storedScaleText ("1.5");
    const auto write = [&] (const std::string& bytes) { file.replaceWithData (bytes.data(), bytes.size()); };
    const auto padded = [&] (size_t size) { return stored + std::string (size - stored.size(), ' '); };
    const auto withProperties = [&] (juce::PropertiesFile::StorageFormat format)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        juce::PropertiesFile properties (file, options);
        properties.setValue ("windowScale", "1.5");
        properties.save();
    };

    switch (kind)
    {
        case HostileSettings::deepNesting:
        {
            std::string text = "<PROPERTIES><VALUE name=\"windowScale\" val=\"1.5\"/>";
            for (int i = 0; i < 50000; ++i)
                text += "<a>";
            write (text);
            break;
        }
        case HostileSettings::nestedWithinLimits:
        {
            std::string open, close;
            for (int i = 0; i < 500; ++i)
            {
                open += "<a>";
                close += "</a>";
            }
            write ("<PROPERTIES><VALUE name=\"windowScale\" val=\"1.5\"/>" + open + close + "</PROPERTIES>");
            break;
        }
        case HostileSettings::fifo:
            return std::make_unique<FifoFeeder> (file.getFullPathName().toStdString(), stored);
        case HostileSettings::emptyFolder:
            file.createDirectory();
            break;
        case HostileSettings::fullFolder:
            file.createDirectory();
            file.getChildFile ("keep.txt").replaceWithText ("kept");
            break;
        case HostileSettings::hugeFile:
            write (stored + "<!--" + std::string (1500000, 'x') + "-->\n");
            break;
        case HostileSettings::justTooLarge:
            write (padded (4097));
            break;
        case HostileSettings::atTheLimit:
            write (padded (4096));
            break;
        case HostileSettings::compressed:
            withProperties (juce::PropertiesFile::storeAsCompressedBinary);
            break;
        case HostileSettings::binary:
            withProperties (juce::PropertiesFile::storeAsBinary);
            break;
        case HostileSettings::binaryGarbage:
        {
            std::mt19937 random (7);
            std::string bytes (2048, '\0');
            for (auto& b : bytes)
                b = (char) (random() & 0xff);
            write (bytes);
            break;
        }
    }
    return nullptr;
}
} // namespace hlvdtest
