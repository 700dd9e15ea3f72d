#include "plugin/MidiLearnManager.h"

MidiLearnManager::MidiLearnManager (juce::AudioProcessorValueTreeState& tree)
    : apvts (tree)
{
    startTimerHz (60);
}

MidiLearnManager::~MidiLearnManager()
{
    stopTimer();
}

void MidiLearnManager::processMidi (const juce::MidiBuffer&) {}
void MidiLearnManager::timerCallback() {}
void MidiLearnManager::startLearn() {}
void MidiLearnManager::completeLearn (const juce::String&) {}
void MidiLearnManager::cancel() {}
void MidiLearnManager::clearAllMappings() {}
void MidiLearnManager::removeMapping (const juce::String&) {}

bool MidiLearnManager::getMappingFor (const juce::String& paramID, int& cc, int& channel) const
{
    for (const auto& m : mappings)
        if (m.paramID == paramID)
        {
            cc = m.cc;
            channel = m.channel;
            return true;
        }
    return false;
}

void MidiLearnManager::restoreFromState()
{
    juce::ignoreUnused (apvts);
}
