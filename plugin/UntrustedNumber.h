#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hlvd
{
/** The number at the start of a value that came from outside (a state, a preset file), read as C
    reads it in any locale: leading white space and one sign allowed, anything after the number
    ignored, "nan" and "inf" included. A number beyond a double's range gives an infinity or zero of
    its sign. Nothing when the text does not start with a number; numeric values are taken as they
    are. Never reads through the framework's own number reader, which overflows an int on a long
    exponent. */
std::optional<double> readUntrustedNumber (const juce::var& value);

/** The integer at the start of a value from outside, read like `readUntrustedNumber` but as a whole
    number (digits after a decimal point are ignored) and clamped into an int's range, so that no
    number wraps round onto a small one. Nothing when the text does not start with digits. */
std::optional<int> readUntrustedInteger (const juce::var& value);
} // namespace hlvd
