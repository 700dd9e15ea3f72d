/*
 * Turns a bundle path into a plug-in instance with a mono or stereo main bus on each side.
 * loadPlugin checks its arguments, scans the bundle, creates the instance and sets the layout, and
 * at the first step that fails it returns null with a message. mainLayout builds the layout for
 * it, and can also be used to ask about layouts without applying them.
 */
#include "tools/hlvd-host/PluginLoader.h"

namespace hlvdhost
{
namespace
{
// Any count but 1 gives stereo, so callers must keep to 1 or 2; loadPlugin rejects other counts
// before it gets here.
juce::AudioChannelSet channelSetFor (int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}
} // namespace

juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioProcessor& plugin, int channels,
                                              int outputChannels)
{
    auto layout = plugin.getBusesLayout();

    // A plug-in without input buses, such as many instruments, has no element 0 to replace, so its
    // empty list stays as it is.
    if (!layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = channelSetFor (channels);
    if (!layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = channelSetFor (outputChannels);
    return layout;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& bundlePath, double sampleRate,
                                                       int blockSize, int channels,
                                                       juce::String& errorMessage)
{
    errorMessage.clear();

    if (channels != 1 && channels != 2)
    {
        errorMessage =
            "only mono (1) and stereo (2) are supported, not " + juce::String (channels) + " channels";
        return nullptr;
    }

    // A relative path is resolved against the working directory, while getChildFile takes an
    // absolute one as it stands.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);

    // Tests for existence rather than for a plain file, because a VST3 bundle is usually a
    // directory.
    if (!bundle.exists())
    {
        errorMessage = "no such file: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        errorMessage = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::String creationError;
    // A bundle may hold several plug-ins; the first one found is used.
    auto instance =
        format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, creationError);

    if (instance == nullptr)
    {
        errorMessage = "could not create an instance of " + types.getFirst()->name +
                       (creationError.isEmpty() ? juce::String() : " (" + creationError + ")");
        return nullptr;
    }

    // Set while the instance is still inactive, as JUCE requires for a layout change. On refusal
    // the instance is destroyed on return.
    if (!instance->setBusesLayout (mainLayout (*instance, channels, channels)))
    {
        errorMessage = instance->getName() + " refuses the layout " + (channels == 1 ? "mono" : "stereo") +
                       " in, " + (channels == 1 ? "mono" : "stereo") + " out";
        return nullptr;
    }

    // Only records the rate and block size; prepareToPlay is left to whoever runs the plug-in.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    return instance;
}
} // namespace hlvdhost
