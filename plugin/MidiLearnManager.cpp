#include "plugin/MidiLearnManager.h"

#include "plugin/UntrustedNumber.h"

#include <algorithm>

namespace
{
const juce::Identifier mappingsType ("MIDI_MAPPINGS");
const juce::Identifier mapType ("MAP");
const juce::Identifier ccProperty ("cc");
const juce::Identifier channelProperty ("ch");
const juce::Identifier paramProperty ("param");
} // namespace

MidiLearnManager::MidiLearnManager (juce::AudioProcessorValueTreeState& tree, juce::CriticalSection& treeLock)
    : apvts (tree)
    , lock (treeLock)
{
    for (auto& row : ccTable)
        for (auto& entry : row)
            entry.store (nullptr);
    startTimerHz (60);
}

MidiLearnManager::~MidiLearnManager()
{
    stopTimer();
}

void MidiLearnManager::processMidi (const juce::MidiBuffer& midi)
{
    if (midi.isEmpty())
        return;

    if (audioState.load() == (int) State::learning)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Channel-mode messages (All Sound Off, Reset All Controllers, All Notes Off ...) come
            // from hosts by themselves, at every transport stop: never a knob the user turned.
            if (!message.isController() || message.getControllerNumber() >= firstChannelModeController ||
                hasCapture.load())
                continue;
            capturedCC.store (message.getControllerNumber(), std::memory_order_relaxed);
            capturedChannel.store (message.getChannel(), std::memory_order_relaxed);
            hasCapture.store (true, std::memory_order_release);
        }
        return;
    }

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (!message.isController())
            continue;

        const int channel = message.getChannel();
        const int number = message.getControllerNumber();
        if (channel < 1 || channel > 16 || number < 0 || number >= 128)
            continue;

        auto* parameter = ccTable[(size_t) (channel - 1)][(size_t) number].load();
        if (parameter == nullptr)
            continue;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            continue; // full: the newest value is the one dropped

        pending[(size_t) (size1 > 0 ? start1 : start2)] = {parameter,
                                                           (float) message.getControllerValue() / 127.0f};
        fifo.finishedWrite (1);
    }
}

void MidiLearnManager::applyPendingValues()
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    const auto applyRange = [this] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
            if (auto* parameter = pending[(size_t) i].parameter)
                parameter->setValueNotifyingHost (pending[(size_t) i].value);
    };
    applyRange (start1, size1);
    applyRange (start2, size2);
    fifo.finishedRead (size1 + size2);
}

void MidiLearnManager::timerCallback()
{
    applyPendingValues();

    if (state == State::learning && hasCapture.load (std::memory_order_acquire))
    {
        learnedCC = capturedCC.load (std::memory_order_relaxed);
        learnedChannel = capturedChannel.load (std::memory_order_relaxed);
        hasCapture.store (false);
        setState (State::captured);
    }
}

void MidiLearnManager::setState (State newState)
{
    state = newState;
    audioState.store ((int) newState);
    if (onStateChanged)
        onStateChanged();
}

void MidiLearnManager::startLearn()
{
    hasCapture.store (false);
    learnedCC = -1;
    learnedChannel = -1;
    setState (State::learning);
}

void MidiLearnManager::completeLearn (const juce::String& paramID)
{
    if (state != State::captured || learnedCC < 0 || paramID.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        const int cc = learnedCC;
        const int channel = learnedChannel;
        mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                        [&] (const Mapping& m) {
                                            return (m.cc == cc && m.channel == channel) ||
                                                   m.paramID == paramID;
                                        }),
                        mappings.end());
        mappings.push_back ({cc, channel, paramID});
        rebuildAtomicTable();
        saveToState();
    }

    setState (State::learned);
}

void MidiLearnManager::cancel()
{
    hasCapture.store (false);
    setState (State::idle);
}

void MidiLearnManager::clearAllMappings()
{
    const juce::ScopedLock sl (lock);
    mappings.clear();
    rebuildAtomicTable();
    saveToState();
}

void MidiLearnManager::removeMapping (const juce::String& paramID)
{
    const juce::ScopedLock sl (lock);
    const auto before = mappings.size();
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(),
                                    [&] (const Mapping& m) { return m.paramID == paramID; }),
                    mappings.end());
    if (mappings.size() == before)
        return;
    rebuildAtomicTable();
    saveToState();
}

bool MidiLearnManager::getMappingFor (const juce::String& paramID, int& cc, int& channel) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& m : mappings)
        if (m.paramID == paramID)
        {
            cc = m.cc;
            channel = m.channel;
            return true;
        }
    return false;
}

std::vector<MidiLearnManager::Mapping> MidiLearnManager::getMappings() const
{
    const juce::ScopedLock sl (lock);
    return mappings;
}

void MidiLearnManager::restoreFromState()
{
    const juce::ScopedLock sl (lock);
    mappings.clear();

    // The first child counts, as a save leaves only one; the numbers may come from a stored state.
    const auto saved = apvts.state.getChildWithName (mappingsType);
    for (const auto& child : saved)
        mappings.push_back ({hlvd::readUntrustedInteger (child.getProperty (ccProperty)).value_or (-1),
                             hlvd::readUntrustedInteger (child.getProperty (channelProperty)).value_or (-1),
                             child.getProperty (paramProperty, juce::String()).toString()});

    rebuildAtomicTable();
}

juce::ValueTree MidiLearnManager::storedMappings (const juce::ValueTree& stored)
{
    juce::ValueTree result (mappingsType);
    for (const auto& child : stored)
    {
        juce::ValueTree map (mapType);
        for (const auto& name : {ccProperty, channelProperty, paramProperty})
            if (const auto* value = child.getPropertyPointer (name))
                map.setProperty (name, *value, nullptr);
        result.appendChild (map, nullptr);
    }
    return result;
}

void MidiLearnManager::rebuildAtomicTable()
{
    // Cleared first, then refilled entry by entry: a controller arriving meanwhile may find its entry
    // empty and be ignored, which is harmless and keeps the audio thread lock-free.
    for (auto& row : ccTable)
        for (auto& entry : row)
            entry.store (nullptr);

    for (const auto& m : mappings)
    {
        if (m.channel < 1 || m.channel > 16 || m.cc < 0 || m.cc > 127)
            continue;
        if (auto* parameter = apvts.getParameter (m.paramID))
            ccTable[(size_t) (m.channel - 1)][(size_t) m.cc].store (parameter);
    }
}

void MidiLearnManager::saveToState()
{
    // Every old child goes: one left behind would be found first by the next restore.
    auto& tree = apvts.state;
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (mappingsType))
            tree.removeChild (i, nullptr);

    juce::ValueTree saved (mappingsType);
    for (const auto& m : mappings)
    {
        juce::ValueTree map (mapType);
        map.setProperty (ccProperty, m.cc, nullptr);
        map.setProperty (channelProperty, m.channel, nullptr);
        map.setProperty (paramProperty, m.paramID, nullptr);
        saved.appendChild (map, nullptr);
    }
    tree.appendChild (saved, nullptr);
}
