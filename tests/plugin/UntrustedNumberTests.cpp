/*
 * Checks, through tables of inputs and results, two readers that turn a juce::var into an optional
 * number. Text yields its leading number, or nullopt when it has none. Values out of range
 * saturate: to infinity or zero for doubles, to the int limits for integers.
 */
#include "plugin/UntrustedNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (UntrustedNumber, ReadsTheLeadingNumberAsCDoesInAnyLocale)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // Digits and exponent have to be weighed together: a point, 400 zeros and a 1 make 1e-401,
    // which reads as 0, yet with e800 appended it is 1e399, which reads as infinity.
    const auto manyZeros = std::string (400, '0');
    const struct
    {
        juce::var value;
        std::optional<double> expected;
    } cases[] = {
        {"0.5", 0.5},
        {"  +7", 7.0},
        {"-3.25e2", -325.0},
        {"12abc", 12.0},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-999", 0.0},
        {"1e4294967297", inf}, // an exponent that wraps an int round to 1
        {"-1e99999999999999999999", -inf},
        {"1e-99999999999999999999", 0.0},
        {juce::String ("1" + manyZeros), inf},
        {juce::String ("0." + manyZeros + "1"), 0.0},
        {juce::String ("0." + manyZeros + "1e800"), inf},
        {"inf", inf},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", 0.0},
        {2.5, 2.5},
        {true, 1.0},
        {juce::var(), std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString().substring (0, 40));
        EXPECT_EQ (hlvd::readUntrustedNumber (c.value), c.expected);
    }
    // Kept out of the table because NaN equals nothing, so EXPECT_EQ would fail.
    const auto nan = hlvd::readUntrustedNumber ("nan");
    ASSERT_TRUE (nan.has_value());
    EXPECT_TRUE (std::isnan (*nan));
}

TEST (UntrustedNumber, IntegersAreClampedIntoAnIntNeverWrapped)
{
    // Wrapping would turn 4294967301 into 5. Fractions are cut towards zero, and NaN, which has no
    // nearest int, gives nullopt.
    constexpr auto lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    const struct
    {
        juce::var value;
        std::optional<int> expected;
    } cases[] = {
        {"7", 7},
        {" -12", -12},
        {"7.9", 7},
        {"4294967301", highest}, // 2^32 + 5
        {"-4294967301", lowest},
        {"99999999999999999999", highest},
        {"-99999999999999999999", lowest},
        {"x", std::nullopt},
        {"-", std::nullopt},
        {3.7, 3},
        {1.0e12, highest},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        EXPECT_EQ (hlvd::readUntrustedInteger (c.value), c.expected);
    }
}
