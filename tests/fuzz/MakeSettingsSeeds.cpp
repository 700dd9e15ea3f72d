// Writes the seed corpus of the window-scale settings file's reader into a folder: files as the
// editor writes them, as the framework's properties class writes them in its three formats, and a
// few hand-made variants.
#include "editor/WindowScaleFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: hlvd_fuzz_settings_seeds <folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    dir.createDirectory();

    int written = 0;
    for (const auto* scale : {"1.250", "0.750", "2.000"})
    {
        WindowScaleFile ours (dir.getChildFile ("ours-" + juce::String (scale) + ".settings"));
        ours.setValue (scale);
        written += ours.saveIfNeeded() ? 1 : 0;
    }
    const struct
    {
        const char* name;
        juce::PropertiesFile::StorageFormat format;
    } formats[] = {{"xml", juce::PropertiesFile::storeAsXML},
                   {"binary", juce::PropertiesFile::storeAsBinary},
                   {"compressed", juce::PropertiesFile::storeAsCompressedBinary}};
    for (const auto& f : formats)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = f.format;
        juce::PropertiesFile properties (
            dir.getChildFile (juce::String ("framework-") + f.name + ".settings"), options);
        properties.setValue ("windowScale", "1.5");
        properties.setValue ("other", "kept");
        written += properties.save() ? 1 : 0;
    }
    const struct
    {
        const char* name;
        const char* text;
    } variants[] = {
        {"two-values", "<PROPERTIES><VALUE name=\"windowScale\" val=\"1\"/><VALUE name=\"windowScale\" "
                       "val=\"2\"/></PROPERTIES>"},
        {"element-value", "<PROPERTIES><VALUE name=\"windowScale\"><a b=\"1\"/></VALUE></PROPERTIES>"},
        {"no-val", "<PROPERTIES><VALUE name=\"windowScale\"/></PROPERTIES>"},
        {"lower-case", "<properties><value name=\"windowScale\" val=\"1.5\"/></properties>"},
        {"words", "<PROPERTIES><VALUE name=\"windowScale\" val=\"big\"/></PROPERTIES>"},
    };
    for (const auto& v : variants)
        written += dir.getChildFile (juce::String (v.name) + ".settings").replaceWithText (v.text) ? 1 : 0;

    std::printf ("wrote %d settings files to %s\n", written, dir.getFullPathName().toRawUTF8());
    return 0;
}
