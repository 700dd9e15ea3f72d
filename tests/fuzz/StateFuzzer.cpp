// Feeds arbitrary blocks to setStateInformation, as a host hands back a stored project.
// Whatever is accepted must leave sane settings, and saving it must be a fixed point: the saved
// block, restored into a fresh instance and saved again, gives the same document.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    hlvdfuzz::initialiseJuce();

    HLVDProcessor processor;
    processor.setStateInformation (data, (int) size);
    hlvdfuzz::requireSaneSettings (processor);

    juce::MemoryBlock first;
    processor.getStateInformation (first);

    HLVDProcessor again;
    again.setStateInformation (first.getData(), (int) first.getSize());
    hlvdfuzz::requireSaneSettings (again);
    juce::MemoryBlock second;
    again.getStateInformation (second);

    if (!hlvdfuzz::sameState (first, second))
    {
        hlvdfuzz::printStateText (first);
        hlvdfuzz::printStateText (second);
        hlvdfuzz::fail ("a saved state does not survive its own round trip");
    }
    return 0;
}
