#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

class HLVDProcessor;

/** User preset files: where they live, how they are named, written, checked and loaded.
    Every operation runs on the message thread; failures come back as a sentence for the user. */
class HLVDPresetFile
{
public:
    /** What an operation did: `ok`, or the sentence to show, and the file concerned
        (for `save` the file as written, for `check` and `load` the file given). */
    struct Result
    {
        bool ok = false;
        juce::String message;
        juce::File file;
    };

    /** A preset file as the system names it: on Linux a name is bytes, which need not be UTF-8. */
    struct Location
    {
        /** The system's own bytes for the file. */
        std::string path;
        /** The file's name with its extension, as shown: bytes that are not UTF-8 are replaced. */
        juce::String fileName;
    };

    static constexpr const char* extension = ".halvanepreset";
    /** Files the loader opens, separated by ";". */
    static constexpr const char* wildcards = "*.halvanepreset";
    static constexpr const char* fallbackName = "My preset";
    /** The largest preset file accepted, in bytes (1 MiB). */
    static constexpr juce::int64 maxFileBytes = 1048576;

    /** Documents / Brevmoor / Halvane Dropout Effect / Presets (not created). */
    static juce::File defaultFolder();

    /** The default folder, created with its parents when missing; a failure is ignored. */
    static juce::File ensureDefaultFolder();

    /** Where a file the framework names is. */
    static Location locationOf (const juce::File& file);

    /** The preset files directly in a folder (regular files, links followed, with the preset extension
        in any case), in natural order of their names, case ignored. Names that are not UTF-8 are
        listed too. Nothing when the folder cannot be read. */
    static std::vector<Location> filesIn (const juce::File& folder);

    /** Whether an extension (with its dot, any case) belongs to a preset file. */
    static bool opensExtension (const juce::String& fileExtension);

    /** The same file in the same folder with the preset extension forced: a short extension of letters
        and digits is replaced, anything else is kept as part of the name. */
    static juce::File withExtension (const juce::File& file);

    /** A legal file name, with no folder part, for saving a preset of this name. */
    static juce::String suggestedFileName (const juce::String& presetName);

    /** Writes the processor's settings; on success the processor takes the file's name as its preset name. */
    static Result save (HLVDProcessor& processor, const juce::File& file);

    /** Validates a file before loading; on success `parsed`, when given, receives the document. */
    static Result check (const juce::File& file, std::unique_ptr<juce::XmlElement>* parsed);
    /** The same for a file found by `filesIn`; the result's `file` is its path as shown. */
    static Result check (const Location& location, std::unique_ptr<juce::XmlElement>* parsed);

    /** Checks and applies a file as one undo step. */
    static Result load (HLVDProcessor& processor, const juce::File& file);
    /** The same for a file found by `filesIn`; the preset takes the shown name. */
    static Result load (HLVDProcessor& processor, const Location& location);

    HLVDPresetFile() = delete;
};
