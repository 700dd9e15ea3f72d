#include "plugin/UntrustedNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace hlvd
{
namespace
{
struct Text
{
    const char* first;
    const char* last;
};

/** The text of a value from its first non-space character, with one leading '+' skipped as C's
    readers skip it. */
Text numberText (const juce::String& s)
{
    const char* first = s.toRawUTF8();
    const char* last = first + s.getNumBytesAsUTF8();
    while (first != last && juce::CharacterFunctions::isWhitespace (*first))
        ++first;
    if (first != last && *first == '+')
    {
        ++first;
        if (first != last && *first == '-')
            return {last, last}; // "+-" starts no number
    }
    return {first, last};
}

bool isPlainNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

/** A decimal number that a double cannot hold is either too large or too small: which one follows
    from the position of its first significant digit plus its exponent. */
double beyondRange (const char* first, const char* last)
{
    const bool negative = *first == '-';
    if (negative)
        ++first;

    long long order = 0;
    bool seenPoint = false, seenDigit = false;
    for (; first != last && *first != 'e' && *first != 'E'; ++first)
    {
        if (*first == '.')
        {
            seenPoint = true;
            continue;
        }
        seenDigit = seenDigit || *first != '0';
        if (seenDigit && !seenPoint)
            ++order; // a significant digit before the point
        else if (!seenDigit && seenPoint)
            --order; // a zero between the point and the first significant digit
    }

    long long exponent = 0;
    if (first != last)
    {
        ++first;
        const bool negativeExponent = first != last && *first == '-';
        if (first != last && *first == '+')
            ++first;
        if (std::from_chars (first, last, exponent).ec == std::errc::result_out_of_range)
            exponent = negativeExponent ? std::numeric_limits<long long>::min() / 2
                                        : std::numeric_limits<long long>::max() / 2;
    }

    const double magnitude = order + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}
} // namespace

std::optional<double> readUntrustedNumber (const juce::var& value)
{
    if (isPlainNumber (value))
        return (double) value;
    if (!value.isString())
        return std::nullopt;

    const auto s = value.toString();
    const auto [first, last] = numberText (s);
    double result = 0.0;
    const auto [end, error] = std::from_chars (first, last, result);
    if (error == std::errc::result_out_of_range)
        return beyondRange (first, end);
    if (error != std::errc())
        return std::nullopt;
    return result;
}

std::optional<int> readUntrustedInteger (const juce::var& value)
{
    constexpr auto lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    if (isPlainNumber (value))
    {
        const auto number = std::trunc ((double) value);
        if (std::isnan (number))
            return std::nullopt;
        return (int) juce::jlimit ((double) lowest, (double) highest, number);
    }
    if (!value.isString())
        return std::nullopt;

    const auto s = value.toString();
    const auto [first, last] = numberText (s);
    long long result = 0;
    const auto error = std::from_chars (first, last, result).ec;
    if (error == std::errc::result_out_of_range)
        return *first == '-' ? lowest : highest;
    if (error != std::errc())
        return std::nullopt;
    return (int) juce::jlimit ((long long) lowest, (long long) highest, result);
}
} // namespace hlvd
