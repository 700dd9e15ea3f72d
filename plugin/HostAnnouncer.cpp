#include "plugin/HostAnnouncer.h"

namespace hlvd
{
HostAnnouncer::HostAnnouncer (juce::AudioProcessor& processorToAnnounce)
    : processor (processorToAnnounce)
{
}

HostAnnouncer::~HostAnnouncer()
{
    cancelPendingUpdate();
}

void HostAnnouncer::announce (std::uint32_t parameterBits, bool reportProgram)
{
    pendingParameters.fetch_or (parameterBits);
    if (reportProgram)
        pendingProgram = true;
    triggerAsyncUpdate();
}

void HostAnnouncer::handleAsyncUpdate()
{
    const auto bits = pendingParameters.exchange (0);
    const auto& parameters = processor.getParameters();

    // Each value is read as it is sent, so a change made since the program was loaded is what the
    // host hears. No gesture: the program change had its own, and one here could cut short a
    // user's drag of the same control.
    for (int i = 0; i < juce::jmin (parameters.size(), 32); ++i)
        if ((bits >> i) & 1u)
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());

    // The program number and the preset name live in the state, not in parameters, so the
    // project has changed; the wrapper reports that to the host (its setDirty), last.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails()
                                     .withProgramChanged (pendingProgram.exchange (false))
                                     .withNonParameterStateChanged (true));
}
} // namespace hlvd
