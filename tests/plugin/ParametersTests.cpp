#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Expected
{
    const char* id;
    const char* name;
    const char* label;
    float start, end, defaultPlain;
};

// Host order; the state, undo snapshots and A/B data rely on it.
const Expected layoutTable[] = {
    {"chance", "Chance", "%", 0.0f, 1.0f, 0.35f},    {"length", "Length", "ms", 20.0f, 1000.0f, 100.0f},
    {"damage", "Damage", "%", 0.0f, 1.0f, 0.4f},     {"mix", "Mix", "%", 0.0f, 1.0f, 1.0f},
    {"type", "Type", "", 0.0f, 5.0f, 0.0f},          {"trigger", "Trigger", "", 0.0f, 1.0f, 0.0f},
    {"grid", "Grid", "", 0.0f, 2.0f, 0.0f},          {"stereo", "Stereo", "", 0.0f, 1.0f, 0.0f},
    {"seed", "Seed", "", 1.0f, 9999.0f, 1.0f},       {"input", "Input", "dB", -24.0f, 24.0f, 0.0f},
    {"output", "Output", "dB", -24.0f, 24.0f, 0.0f}, {"bypass", "Bypass", "", 0.0f, 1.0f, 0.0f},
    {"noise", "Noise", "%", 0.0f, 1.0f, 0.5f},
};

struct ParametersTest : ::testing::Test
{
    HLVDProcessor processor;

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    juce::String textOfPlain (const char* id, float plain)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plain), 0);
    }
};
} // namespace

TEST_F (ParametersTest, LayoutMatchesTheHostTable)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 13);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = layoutTable[i];
        SCOPED_TRACE (e.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (64), e.name);
        EXPECT_EQ (ranged->getLabel(), e.label);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, e.start);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, e.end);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.defaultPlain, 1e-4f);
        EXPECT_EQ (juce::String (HLVDParams::ids[i]), e.id);
    }
}

TEST_F (ParametersTest, ChoiceNamesAndEditorLabels)
{
    EXPECT_EQ (param ("type").getAllValueStrings(),
               (juce::StringArray{"Silence", "Stutter", "Crush", "Warble", "Static", "Tape"}));
    EXPECT_EQ (param ("grid").getAllValueStrings(), (juce::StringArray{"Off", "1/8", "1/16"}));
    EXPECT_EQ (HLVDParams::typeNames(),
               (juce::StringArray{"SILENCE", "STUTTER", "CRUSH", "WARBLE", "STATIC", "TAPE"}));
    EXPECT_EQ (HLVDParams::gridNames(), (juce::StringArray{"OFF", "1/8", "1/16"}));
    EXPECT_EQ (&HLVDParams::typeNames(), &HLVDParams::typeNames());
    EXPECT_DOUBLE_EQ (HLVDParams::gridQuarters[1], 0.5);
    EXPECT_DOUBLE_EQ (HLVDParams::gridQuarters[2], 0.25);
}

TEST_F (ParametersTest, AValueThatIsNoNumberKeepsTheOneTheParameterHad)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (auto* base : processor.getParameters())
    {
        auto& p = dynamic_cast<juce::RangedAudioParameter&> (*base);
        SCOPED_TRACE (p.getParameterID());
        const auto* raw = processor.getParameterTree().getRawParameterValue (p.getParameterID());
        p.setValueNotifyingHost (0.3f);
        const auto rawBefore = raw->load();
        for (const float value : bad)
        {
            // The host's own call, and the framework's call that also tells every listener.
            p.setValue (value);
            EXPECT_EQ (p.getValue(), 0.3f);
            p.setValueNotifyingHost (value);
            EXPECT_EQ (p.getValue(), 0.3f);
            EXPECT_EQ (raw->load(), rawBefore);
        }
        // The number readers take "nan" for a number; a host setting what it got back keeps the value.
        EXPECT_TRUE (std::isfinite (p.getValueForText ("nan")));
        if (juce::StringArray{"chance", "length", "damage", "mix", "input", "output", "noise"}.contains (
                p.getParameterID()))
        {
            EXPECT_EQ (p.getValueForText ("nan"), 0.3f);
        }

        // Beyond the range (a block's parameter change is not clamped on the way): the nearest end.
        p.setValue (1.5f);
        EXPECT_EQ (p.getValue(), 1.0f);
        p.setValue (-0.5f);
        EXPECT_EQ (p.getValue(), 0.0f);
    }
}

TEST_F (ParametersTest, HoldTheNormalisedValueAsSetAndPassOnTheStep)
{
    // A host reads back the very value it set; the engine sees the step it falls on.
    struct Case
    {
        const char* id;
        float normalised;
        float raw;
    } cases[] = {{"type", 0.3f, 2.0f},
                 {"grid", 0.2f, 0.0f},
                 {"seed", 0.5f, 5000.0f},
                 {"stereo", 0.7f, 1.0f},
                 {"length", 0.437100023f, 20.0f * std::pow (50.0f, 0.437100023f)},
                 {"input", 0.437100023f, -24.0f + 48.0f * 0.437100023f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        param (c.id).setValueNotifyingHost (c.normalised);
        EXPECT_EQ (param (c.id).getValue(), c.normalised);
        EXPECT_FLOAT_EQ (processor.getParameterTree().getRawParameterValue (c.id)->load(), c.raw);
    }
}

TEST_F (ParametersTest, LengthIsLogarithmic)
{
    auto& length = param ("length");
    EXPECT_FLOAT_EQ (length.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (length.convertFrom0to1 (1.0f), 1000.0f);
    EXPECT_NEAR (length.convertFrom0to1 (0.5f), 141.42f, 0.01f);
    EXPECT_NEAR (length.convertTo0to1 (100.0f), 0.4114f, 1e-4f);
    EXPECT_FLOAT_EQ (length.getNormalisableRange().snapToLegalValue (10.0f), 20.0f);
    EXPECT_FLOAT_EQ (length.getNormalisableRange().snapToLegalValue (2000.0f), 1000.0f);
}

TEST (ParameterTexts, ValueToText)
{
    using namespace HLVDParams;
    const struct
    {
        juce::String (*format) (float);
        float plain;
        const char* text;
    } cases[] = {
        {percentText, 0.35f, "35 %"},           {percentText, 0.125f, "12 %"},
        {percentText, 0.355f, "36 %"},          {percentText, 0.345f, "34 %"},
        {percentText, 0.015f, "2 %"},           {percentText, 1.0f, "100 %"},
        {millisecondsText, 99.6f, "100 ms"},    {millisecondsText, 100.5f, "100 ms"},
        {millisecondsText, 1000.0f, "1000 ms"}, {decibelsText, 3.04f, "+3.0 dB"},
        {decibelsText, -6.0f, "-6.0 dB"},       {decibelsText, 0.0f, "0.0 dB"},
        {decibelsText, 0.05f, "+0.1 dB"},       {decibelsText, -0.05f, "-0.1 dB"},
        {decibelsText, -24.0f, "-24.0 dB"},     {decibelsText, -0.04f, "0.0 dB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plain);
        EXPECT_EQ (c.format (c.plain), c.text);
    }
}

TEST_F (ParametersTest, HostSeesTheTextsOfEachParameter)
{
    const struct
    {
        const char* id;
        float plain;
        const char* text;
    } cases[] = {
        {"chance", 0.35f, "35 %"}, {"length", 100.0f, "100 ms"}, {"damage", 0.5f, "50 %"},
        {"mix", 1.0f, "100 %"},    {"type", 3.0f, "Warble"},     {"grid", 2.0f, "1/16"},
        {"seed", 42.0f, "42"},     {"input", 6.0f, "+6.0 dB"},   {"output", -24.0f, "-24.0 dB"},
        {"noise", 0.25f, "25 %"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (textOfPlain (c.id, c.plain), c.text);
    }
}

TEST_F (ParametersTest, TextToValue)
{
    const struct
    {
        const char* id;
        const char* text;
        float plain;
    } cases[] = {
        {"chance", "35", 0.35f},
        {"chance", "35 %", 0.35f},
        {"damage", "abc", 0.0f},
        {"length", "250 ms", 250.0f},
        {"input", "+3 dB", 3.0f},
        {"output", "-6.5", -6.5f},
        {"type", "Crush", 2.0f},
        {"grid", "1/8", 1.0f},
        // Numbers that JUCE's own reader wraps round: an exponent of 2^32 + 1, a seed of 2^32 + 5.
        {"input", "1e4294967297", 24.0f},
        {"chance", "1e4294967297", 1.0f},
        {"seed", "4294967301", 9999.0f},
        {"seed", "77", 77.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
        auto& p = param (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.plain, 1e-3f);
    }
}

TEST (LengthText, SwitchesToSecondsAtHalfAMillisecondBelowOneSecond)
{
    EXPECT_EQ (HLVDParams::lengthText (100.0f), "100 MS");
    EXPECT_EQ (HLVDParams::lengthText (999.4f), "999 MS");
    EXPECT_EQ (HLVDParams::lengthText (999.5f), "1.00 S");
    EXPECT_EQ (HLVDParams::lengthText (1000.0f), "1.00 S");
    EXPECT_EQ (HLVDParams::lengthText (20.0f), "20 MS");
}
