#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace hlvdhost
{
/** One bus as the plug-in declares it. */
struct BusReport
{
    bool isInput = true;
    int index = 0;
    juce::String name;
    juce::String currentLayout;
    juce::String defaultLayout;
    int channels = 0;
};

/** Whether the plug-in accepts one main-bus layout. */
struct LayoutReport
{
    int inputChannels = 0;
    int outputChannels = 0;
    bool supported = false;
};

/** One of the plug-in's own parameters: normalised values (0..1) with the plug-in's own texts. */
struct ParameterReport
{
    int index = 0;
    juce::String id;
    juce::String name;
    juce::String label;
    float defaultValue = 0.0f;
    juce::String defaultText;
    float value = 0.0f;
    juce::String valueText;
    int numSteps = 0;
    bool isDiscrete = false;
};

/** What a host learns about a loaded plug-in. */
struct PluginReport
{
    juce::String name;
    juce::String manufacturer;
    juce::String version;
    juce::String format;
    juce::String category;
    juce::String file;
    bool acceptsMidi = false;
    bool producesMidi = false;
    bool hasEditor = false;
    int latencySamples = 0;
    double tailSeconds = 0.0;
    std::vector<BusReport> buses;
    std::vector<LayoutReport> layouts; ///< mono and stereo on either side
    int hostedParameterCount = 0;      ///< everything the hosted instance lists, hidden ones included
    std::vector<ParameterReport> parameters;
    juce::StringArray programs;
    int currentProgram = 0;
};

/** Describes `plugin`, which must not be prepared (layouts can only be asked while it is inactive). */
PluginReport describe (juce::AudioPluginInstance& plugin);

/** "mono", "stereo" or the channel count, for a main-bus side with `channels`. */
juce::String layoutName (int channels);
} // namespace hlvdhost
