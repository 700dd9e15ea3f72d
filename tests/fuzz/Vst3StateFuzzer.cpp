// Feeds arbitrary bytes to the plug-in's VST3 component as a host hands back a stored project: to
// IComponent::setState, through JUCE's own VST3 wrapper, which this program compiles in as the
// plug-in's format target does. The wrapper reads a trailer of its own and decides how many bytes
// the plug-in is told about; the input is copied into a block of exactly its size, so that any
// read past it is a sanitizer finding.
//
// Whatever is accepted must leave a state whose values are in range, and the state the component
// then gives back must be a fixed point: set on a fresh component and taken again, the same
// document comes back.
#include "FuzzSupport.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <vector>

extern "C" bool ModuleEntry (void* sharedLibraryHandle);

namespace
{
using namespace Steinberg;

/** The factory and the component class, found as a host finds them. */
struct Module
{
    Module()
    {
        if (!ModuleEntry (nullptr))
            hlvdfuzz::fail ("the VST3 module did not start");
        factory = owned (GetPluginFactory());
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (componentClass, info.cid, sizeof (TUID));
        }
        // Held for the whole run: it keeps the wrapper's message thread alive between inputs.
        keeper = create();
    }

    IPtr<Vst::IComponent> create() const
    {
        Vst::IComponent* component = nullptr;
        if (factory == nullptr ||
            factory->createInstance (componentClass, Vst::IComponent::iid, (void**) &component) !=
                kResultOk ||
            component == nullptr || component->initialize (nullptr) != kResultOk)
            hlvdfuzz::fail ("no component");
        return owned (component);
    }

    IPtr<IPluginFactory> factory;
    TUID componentClass{};
    IPtr<Vst::IComponent> keeper;
};

/** The component's state as a host would store it: the plug-in's block and the wrapper's trailer. */
std::vector<char> stateOf (Vst::IComponent& component)
{
    MemoryStream stream;
    if (component.getState (&stream) != kResultOk)
        hlvdfuzz::fail ("getState failed");
    const auto* bytes = stream.getData();
    return {bytes, bytes + stream.getSize()};
}

/** The plug-in's own block inside a state taken from the component (the wrapper's trailer is 31
    bytes while the plug-in has its own bypass parameter). */
juce::MemoryBlock pluginBlock (const std::vector<char>& state)
{
    if (state.size() < 31)
        hlvdfuzz::fail ("a state without the wrapper's trailer");
    return {state.data(), state.size() - 31};
}

/** Every stored parameter value lies in its range and every value of the other slot in 0..1. A
    PARAM without a value is left as it came: the parameter then has its default. */
void requireStoredValuesInRange (const juce::MemoryBlock& block)
{
    HLVDProcessor reference;
    const auto xml = hlvd::parseUntrustedState (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        hlvdfuzz::fail ("the component saved no document");
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (const auto* p = reference.getParameterTree().getParameter (param->getStringAttribute ("id"));
            p != nullptr && param->hasAttribute ("value"))
        {
            const auto& range = p->getNormalisableRange();
            const auto v = hlvd::readUntrustedNumber (param->getStringAttribute ("value"));
            if (!v.has_value() || !(*v >= range.start && *v <= range.end))
                hlvdfuzz::fail ("a stored parameter value lies outside its range");
        }
    const auto* compare = xml->getChildByName ("COMPARE");
    if (const auto* other = compare != nullptr ? compare->getChildByName ("OTHER") : nullptr)
        for (const auto* value : other->getChildWithTagNameIterator ("P"))
        {
            const auto v = hlvd::readUntrustedNumber (value->getStringAttribute ("v"));
            if (!v.has_value() || !(*v >= 0.0 && *v <= 1.0))
                hlvdfuzz::fail ("a stored value of the other slot lies outside 0..1");
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const Module module;

    std::vector<char> input (data, data + size);
    MemoryStream stream (input.data(), (TSize) input.size());
    const auto component = module.create();
    component->setState (&stream);

    const auto first = stateOf (*component);
    requireStoredValuesInRange (pluginBlock (first));

    auto copy = first;
    MemoryStream again (copy.data(), (TSize) copy.size());
    const auto fresh = module.create();
    if (fresh->setState (&again) != kResultOk)
        hlvdfuzz::fail ("the component refused its own state");
    const auto second = stateOf (*fresh);

    if (!hlvdfuzz::sameState (pluginBlock (first), pluginBlock (second)))
    {
        hlvdfuzz::printStateText (pluginBlock (first));
        hlvdfuzz::printStateText (pluginBlock (second));
        hlvdfuzz::fail ("a state taken from the component does not survive its own round trip");
    }
    component->terminate();
    fresh->terminate();
    return 0;
}
