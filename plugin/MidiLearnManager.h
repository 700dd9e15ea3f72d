#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Lets MIDI controllers drive parameters. Controller values cross to the message thread
    through a lock-free queue; the audio thread never changes a parameter. */
class MidiLearnManager : private juce::Timer
{
public:
    struct Mapping
    {
        int cc = 0;
        int channel = 1;
        juce::String paramID;
    };

    enum class State
    {
        idle = 0,
        learning = 1,
        captured = 2,
        learned = 3
    };

    explicit MidiLearnManager (juce::AudioProcessorValueTreeState& tree);
    ~MidiLearnManager() override;

    /** Audio thread, once per block before any audio is rendered; only reads the buffer. */
    void processMidi (const juce::MidiBuffer& midi);

    void startLearn();
    void completeLearn (const juce::String& paramID);
    void cancel();
    void clearAllMappings();
    void removeMapping (const juce::String& paramID);
    bool getMappingFor (const juce::String& paramID, int& cc, int& channel) const;
    void restoreFromState();

    State getState() const noexcept { return state; }
    const std::vector<Mapping>& getMappings() const noexcept { return mappings; }

    std::function<void()> onStateChanged;

private:
    void timerCallback() override;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Mapping> mappings;
    State state = State::idle;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnManager)
};
