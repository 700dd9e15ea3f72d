#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hlvdhost
{
/** Loads the VST3 bundle at `bundlePath` through JUCE's VST3 hosting, as a host does, and sets its
    main buses to `channels` (1 = mono, 2 = stereo) in and out. Needs a JUCE message manager on the
    calling thread (a juce::ScopedJuceInitialiser_GUI). Returns null with `errorMessage` set when the
    bundle cannot be loaded or refuses the layout. The instance is not prepared. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, int channels,
                                                       juce::String& errorMessage);

/** The main-bus layout with `channels` (1 or 2) on the input and `outputChannels` on the output,
    keeping the plug-in's other buses as they are. */
juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioProcessor& plugin, int channels,
                                              int outputChannels);
} // namespace hlvdhost
