/*
 * Collects what a loaded plug-in says about itself into a plain PluginReport that can be read
 * without the plug-in. describe copies the description, buses, layouts, parameters and programs by
 * query alone, setting no value and selecting no program. The parameters come from ownParameters,
 * so hidden ones show up only in the total count.
 */
#include "tools/hlvd-host/PluginReport.h"

#include "tools/hlvd-host/PluginLoader.h"
#include "tools/hlvd-host/PluginParameters.h"

namespace hlvdhost
{
// Counts other than 1 and 2 are spelled out, so 6 gives "6 channels".
juce::String layoutName (int channels)
{
    if (channels == 1)
        return "mono";
    if (channels == 2)
        return "stereo";
    return juce::String (channels) + " channels";
}

PluginReport describe (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();

    PluginReport report;
    report.name = plugin.getName();
    report.manufacturer = description.manufacturerName;
    report.version = description.version;
    report.format = description.pluginFormatName;
    report.category = description.category;
    report.file = description.fileOrIdentifier;
    report.acceptsMidi = plugin.acceptsMidi();
    report.producesMidi = plugin.producesMidi();
    report.hasEditor = plugin.hasEditor();
    report.latencySamples = plugin.getLatencySamples();
    report.tailSeconds = plugin.getTailLengthSeconds();

    // Inputs come first, then outputs, and the index starts again at 0 for each direction.
    for (const bool isInput : {true, false})
    {
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
        {
            const auto* bus = plugin.getBus (isInput, i);
            report.buses.push_back ({isInput, i, bus->getName(), bus->getCurrentLayout().getDescription(),
                                     bus->getDefaultLayout().getDescription(), bus->getNumberOfChannels()});
        }
    }

    // Each pair is tried on a copy of the current layout, so the plug-in's own layout does not
    // change. Without an input bus mainLayout ignores the input count, and pairs with the same
    // output then ask the same question.
    for (const auto& [in, out] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 2}, std::pair{2, 1}})
        report.layouts.push_back ({in, out, plugin.checkBusesLayoutSupported (mainLayout (plugin, in, out))});

    report.hostedParameterCount = plugin.getParameters().size();

    // Numbers the listed parameters without gaps, so it is not a position in getParameters(): if
    // the first hosted parameter is filtered out, the second gets 0.
    int index = 0;
    for (auto* parameter : ownParameters (plugin))
    {
        ParameterReport p;
        p.index = index++;
        p.id = parameterId (*parameter);
        p.name = parameter->getName (1024);
        p.label = parameter->getLabel();
        p.defaultValue = parameter->getDefaultValue();
        // The text is asked for the default value directly, which leaves the parameter's current
        // value alone.
        p.defaultText = parameter->getText (p.defaultValue, 1024);
        p.value = parameter->getValue();
        p.valueText = parameter->getText (p.value, 1024);
        p.numSteps = parameter->getNumSteps();
        p.isDiscrete = parameter->isDiscrete();
        report.parameters.push_back (p);
    }

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        report.programs.add (plugin.getProgramName (i));
    report.currentProgram = plugin.getCurrentProgram();
    return report;
}
} // namespace hlvdhost
