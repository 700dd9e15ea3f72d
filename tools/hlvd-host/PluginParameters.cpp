#include "tools/hlvd-host/PluginParameters.h"

#include "tools/hlvd-host/StateChangeWatch.h"

namespace hlvdhost
{
namespace
{
// JUCE's VST3 wrapper adds one automatable parameter through which the host changes programs.
// Its VST3 flag is not visible through JUCE's hosting, but it has a fixed name and one step
// per program.
bool isProgramChangeParameter (juce::AudioProcessor& plugin, const juce::AudioProcessorParameter& parameter)
{
    return plugin.getNumPrograms() > 1 && parameter.getName (64) == "Program" &&
           parameter.getNumSteps() == plugin.getNumPrograms();
}

/** Selects a program through the host's program parameter. The plug-in tells the host about the
    values it moved a moment later, from its own thread; an event loop would take them in as they
    come, so this host waits for them before anything else reads or sets a value. */
void selectProgram (juce::AudioPluginInstance& plugin, int program)
{
    const bool changes = plugin.getCurrentProgram() != program;
    StateChangeWatch watch (plugin);
    plugin.setCurrentProgram (program);

    if (changes)
        watch.waitForReport (2000);
}
} // namespace

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* parameter : plugin.getParameters())
    {
        // The emulated MIDI-controller parameters are the only ones a JUCE plug-in exposes without
        // automation.
        if (!parameter->isAutomatable() || isProgramChangeParameter (plugin, *parameter))
            continue;
        own.add (parameter);
    }
    return own;
}

juce::String parameterId (const juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;
    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& key)
{
    const auto wanted = key.trim();

    if (wanted.isEmpty())
        return nullptr;

    for (auto* parameter : ownParameters (plugin))
        if (parameter->getName (1024).equalsIgnoreCase (wanted) || parameterId (*parameter) == wanted)
            return parameter;
    return nullptr;
}

ApplyResult applySettings (juce::AudioPluginInstance& plugin, const PluginSettings& settings)
{
    ApplyResult result;

    if (!settings.state.isEmpty())
    {
        plugin.setStateInformation (settings.state.getData(), (int) settings.state.getSize());
        result.applied.push_back ({"State", 0.0f, juce::String (settings.state.getSize()) + " bytes"});
    }

    if (settings.program >= 0)
    {
        if (settings.program >= plugin.getNumPrograms())
        {
            result.message = "program " + juce::String (settings.program) +
                             " does not exist (the plug-in has " + juce::String (plugin.getNumPrograms()) +
                             ")";
            return result;
        }
        selectProgram (plugin, settings.program);
        result.applied.push_back (
            {"Program", (float) settings.program, plugin.getProgramName (settings.program)});
    }

    for (const auto& setting : settings.parameters)
    {
        auto* parameter = findParameter (plugin, setting.key);

        if (parameter == nullptr)
        {
            result.message = "the plug-in has no parameter named or with the ID \"" + setting.key + "\"";
            return result;
        }

        float value = 0.0f;

        if (setting.normalised.has_value())
        {
            value = *setting.normalised;

            if (!(value >= 0.0f && value <= 1.0f))
            {
                result.message = "a normalised value lies in 0..1; " + juce::String (value) + " for \"" +
                                 setting.key + "\" does not";
                return result;
            }
        }
        else
        {
            value = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (setting.text));
        }

        parameter->setValue (value);
        result.applied.push_back ({parameter->getName (1024), parameter->getValue(),
                                   parameter->getText (parameter->getValue(), 1024)});
    }

    result.ok = true;
    return result;
}
} // namespace hlvdhost
