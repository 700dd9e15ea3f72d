#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** The small settings file that remembers the window scale: one key, "windowScale", in the
    framework's properties format (a PROPERTIES element with one VALUE element carrying the
    attributes name and val), so that files written by earlier versions read back.

    The file sits in the user's home, so its bytes are outside input: it is read only when it is a
    regular file of at most `maxBytes`, never opened when it is not (a FIFO would block), and parsed
    by the plug-in's own XML door, never by the framework's recursive parser or its compressed
    reader. Anything else reads as no value, as a missing file does, and the next write replaces it.
    A change is written 400 ms after the last one, and when the object goes, through a temporary
    file renamed into place. Message thread only. */
class WindowScaleFile : private juce::Timer
{
public:
    /** The key of the one value. */
    static constexpr const char* key = "windowScale";
    /** The largest file read, in bytes; ours holds one number in about 100. */
    static constexpr size_t maxBytes = 4096;
    /** The pause after the last change before it is written, in ms. */
    static constexpr int millisecondsBeforeSaving = 400;

    /** HalvaneDropout.settings in the folder Brevmoor of the user's application-support folder (on
        Linux ~/.config, on macOS the library's Application Support). */
    static juce::File defaultLocation();

    /** Reads the file at `location` at once. */
    explicit WindowScaleFile (const juce::File& location);
    /** Writes a change that still waits. */
    ~WindowScaleFile() override;

    /** The stored text; nothing when the file is missing or refused or holds no value. */
    std::optional<juce::String> getValue() const { return value; }
    /** The stored value read as a number: `fallback` when there is none, 0 when it is not a number. */
    double getScale (double fallback) const;
    /** Stores a text, written after the pause. */
    void setValue (const juce::String& text);
    /** Writes a change that waits, now; whether the file is up to date. An empty folder in the
        file's place is replaced; a folder with anything in it is left alone, unwritten. */
    bool saveIfNeeded();

    /** The value in a settings file's bytes; nothing when they are not such a file or hold no value. */
    static std::optional<juce::String> parse (const void* data, size_t numBytes);

    /** Reads the file at `location` as the constructor does. */
    static std::optional<juce::String> read (const juce::File& location);

private:
    void timerCallback() override;

    juce::File file;
    std::optional<juce::String> value;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowScaleFile)
};
