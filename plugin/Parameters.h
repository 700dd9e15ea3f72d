#pragma once

#include "engine/GridQuarters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's 13 automatable parameters, their defaults and the texts the editor draws. */
namespace HLVDParams
{
inline constexpr float defaultChance = 0.35f;
inline constexpr float defaultLengthMs = 100.0f;
inline constexpr float defaultDamage = 0.4f;
inline constexpr int defaultType = 0;
inline constexpr int defaultGrid = 0;
inline constexpr int minSeed = 1;
inline constexpr int maxSeed = 9999;
inline constexpr int defaultSeed = 1;
inline constexpr float defaultNoise = 0.5f;

inline constexpr float minLengthMs = 20.0f;
inline constexpr float maxLengthMs = 1000.0f;
inline constexpr float gainRangeDb = 24.0f;

/** Parameter IDs in layout order, which is the host's order, the undo order and the A/B order. */
inline constexpr const char* ids[] = {"chance", "length", "damage", "mix",    "type",   "trigger", "grid",
                                      "stereo", "seed",   "input",  "output", "bypass", "noise"};
inline constexpr int numParameters = 13;

/** One grid step in quarter notes, indexed by the grid choice (Off is never read): the engine's own
    table, which cannot see this namespace. */
using hlvd::gridQuarters;

/** The layout the processor's parameter tree is built from. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

/** Editor labels of the six gap types, index = type. */
const juce::StringArray& typeNames();

/** Editor labels of the grid choices, index = grid. */
const juce::StringArray& gridNames();

/** Editor text of a length in milliseconds: "100 MS", or "1.00 S" from 999.5 ms up. */
juce::String lengthText (float ms);

/** The host-facing texts of the parameter values (maximum lengths are ignored). */
juce::String percentText (float value);
juce::String millisecondsText (float value);
juce::String decibelsText (float value);
float percentValue (const juce::String& text);

/** The logarithmic length mapping, exposed for the editor and tests. */
juce::NormalisableRange<float> lengthRange();

/** The same mapping in double precision, which the state's plain lengths are converted with. */
juce::NormalisableRange<double> exactLengthRange();
} // namespace HLVDParams
