#include "tools/hlvd-host/StateRoundTrip.h"

#include "tools/hlvd-host/PluginLoader.h"
#include "tools/hlvd-host/PluginParameters.h"

namespace hlvdhost
{
StateRoundTrip roundTripState (juce::AudioPluginInstance& original, const juce::String& bundlePath,
                               double sampleRate, int blockSize, int channels)
{
    StateRoundTrip trip;
    original.getStateInformation (trip.first);

    if (trip.first.isEmpty())
    {
        trip.message = original.getName() + " gives an empty state";
        return trip;
    }

    juce::String error;
    auto fresh = loadPlugin (bundlePath, sampleRate, blockSize, channels, error);

    if (fresh == nullptr)
    {
        trip.message = error;
        return trip;
    }

    fresh->setStateInformation (trip.first.getData(), (int) trip.first.getSize());
    fresh->getStateInformation (trip.second);
    trip.bytesMatch = trip.first == trip.second;

    const auto before = ownParameters (original);
    const auto after = ownParameters (*fresh);

    if (before.size() != after.size())
    {
        trip.message = "the fresh instance lists " + juce::String (after.size()) +
                       " parameters, the original " + juce::String (before.size());
        return trip;
    }

    for (int i = 0; i < before.size(); ++i)
    {
        const auto a = before[i]->getValue();
        const auto b = after[i]->getValue();
        const auto aText = before[i]->getText (a, 1024);
        const auto bText = after[i]->getText (b, 1024);

        if (a != b || aText != bText)
            trip.mismatches.push_back ({before[i]->getName (1024), a, b, aText, bText});
    }

    trip.parametersCompared = before.size();
    trip.valuesMatch = trip.mismatches.empty();
    trip.ok = true;
    return trip;
}

juce::Result saveState (const juce::File& file, const juce::MemoryBlock& state)
{
    if (!file.replaceWithData (state.getData(), state.getSize()))
        return juce::Result::fail ("could not write " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result loadState (const juce::File& file, juce::MemoryBlock& state)
{
    state.reset();

    if (!file.existsAsFile())
        return juce::Result::fail ("no such file: " + file.getFullPathName());
    if (!file.loadFileAsData (state))
        return juce::Result::fail ("could not read " + file.getFullPathName());
    if (state.isEmpty())
        return juce::Result::fail ("the state file is empty: " + file.getFullPathName());
    return juce::Result::ok();
}
} // namespace hlvdhost
