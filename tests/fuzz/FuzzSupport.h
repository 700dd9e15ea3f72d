#pragma once

#include "plugin/PluginProcessor.h"
#include "plugin/UntrustedNumber.h"
#include "plugin/UntrustedXml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hlvdfuzz
{
/** The framework's message manager for the whole fuzzing run (the parameter tree starts timers).
    Never shut down: the framework's own statics may already be gone when the run exits. */
inline void initialiseJuce()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

/** Stops the run with a message: libFuzzer keeps the input as a crash file. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}

/** Stops the run when a processor holds a value the engine must never see. */
inline void requireSaneSettings (HLVDProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        if (!std::isfinite (v) || v < 0.0f || v > 1.0f)
        {
            std::fprintf (stderr, "parameter %d holds %f\n", p->getParameterIndex(), (double) v);
            fail ("a parameter left its range");
        }
    }
    const auto s = processor.readSettings();
    for (const float f : {s.chance, s.length, s.damage, s.noise, s.mix, s.inputDb, s.outputDb})
        if (!std::isfinite (f))
            fail ("settings hold a value that is not finite");
    for (const auto& value : processor.getOtherSlot().values)
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
            fail ("the other A/B slot holds a value outside 0..1");
}

/** Equal texts, or numbers equal to float precision: a plain value that the parameter's mapping does
    not carry back to itself exactly settles after a few reloads, which is the framework storing
    plain values. */
inline bool sameNumberOrText (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;
    const auto isNumber = [] (const juce::String& t)
    { return t.isNotEmpty() && t.containsOnly ("0123456789.-+eE"); };
    if (!isNumber (a) || !isNumber (b))
        return false;
    const double x = hlvd::readUntrustedNumber (a).value_or (0.0),
                 y = hlvd::readUntrustedNumber (b).value_or (0.0);
    return std::abs (x - y) <= 1.0e-5 * std::max (1.0, std::max (std::abs (x), std::abs (y)));
}

/** The same elements with the same attributes, in order, numbers compared as above. */
inline bool sameDocument (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes() ||
        a.getNumChildElements() != b.getNumChildElements())
        return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) ||
            !sameNumberOrText (a.getAttributeValue (i), b.getAttributeValue (i)))
            return false;
    for (int i = 0; i < a.getNumChildElements(); ++i)
        if (!sameDocument (*a.getChildElement (i), *b.getChildElement (i)))
            return false;
    return true;
}

/** A state we saved: its XML text, on one line. */
inline void printStateText (const juce::MemoryBlock& state)
{
    if (state.getSize() > 9)
        std::fwrite (static_cast<const char*> (state.getData()) + 8, 1, state.getSize() - 9, stderr);
    std::fputc ('\n', stderr);
}

/** Two saved states hold the same document, as the plug-in reads it (the framework's own parser
    takes fewer names than XML allows). */
inline bool sameState (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto x = hlvd::parseUntrustedState (a.getData(), (int) a.getSize());
    const auto y = hlvd::parseUntrustedState (b.getData(), (int) b.getSize());
    return x != nullptr && y != nullptr && sameDocument (*x, *y);
}
} // namespace hlvdfuzz
