#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace hosttest
{
/** What a 64-bit little-endian ELF shared object asks of the loader and offers the process, read
    from the file itself: the facts a host's loader acts on when it opens the plug-in. */
struct SharedObject
{
    /** False when the file is not such an object or is cut short; `error` then says why. */
    bool ok = false;
    juce::String error;

    /** The libraries it needs (DT_NEEDED), in its order. */
    juce::StringArray needed;
    /** The symbols it defines for others: global, weak or unique, of default or protected
        visibility. */
    juce::StringArray exported;
    /** The symbol versions it needs, per library ("libc.so.6" -> "GLIBC_2.2.5", ...). */
    std::map<juce::String, juce::StringArray> versionsNeeded;
    /** Every section's name. */
    juce::StringArray sections;

    static SharedObject read (const juce::File& file);
};

/** The module inside a Linux VST3 bundle (Contents/<arch>-linux/<name>.so); a missing file when there
    is none. */
juce::File moduleOfBundle (const juce::File& bundle);
} // namespace hosttest
