#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** Lets MIDI controllers drive parameters. Controller values cross to the message thread
    through a lock-free queue; the audio thread never changes a parameter.

    `mappings` and the "MIDI_MAPPINGS" child of the parameter tree's state are guarded by the lock
    given at construction (the processor's tree lock), because a host thread may restore or save the
    state while the editor learns. The audio thread never takes it: it reads only `ccTable`. */
class MidiLearnManager : public juce::Timer
{
public:
    /** One learned controller: number 0..127 on MIDI channel 1..16, driving the parameter `paramID`. */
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

    /** Bound to the processor's parameter tree; starts the 60 Hz timer. */
    MidiLearnManager (juce::AudioProcessorValueTreeState& tree, juce::CriticalSection& treeLock);
    ~MidiLearnManager() override;

    /** The first of the channel-mode controllers (120 to 127), which a learn never captures;
        mappings of them read from a state still drive. */
    static constexpr int firstChannelModeController = 120;

    /** Audio thread, once per block before any audio is rendered; only reads the buffer.
        No allocation, no lock. While learning, the first controller below 120 is captured. */
    void processMidi (const juce::MidiBuffer& midi);

    /** Applies the queued controller values, then hands a captured controller over. Message thread. */
    void timerCallback() override;

    /** Begins learning: the next controller message the audio thread sees is captured. */
    void startLearn();

    /** Binds the captured controller to `paramID`, removing any mapping of either. */
    void completeLearn (const juce::String& paramID);

    /** Leaves learning. */
    void cancel();

    void clearAllMappings();

    /** Removes every mapping of one parameter. */
    void removeMapping (const juce::String& paramID);

    /** The first mapping of `paramID`; false (outputs untouched) when it has none. */
    bool getMappingFor (const juce::String& paramID, int& cc, int& channel) const;

    /** Reloads the mappings from the parameter tree's state, as they are. Any thread but the audio thread. */
    void restoreFromState();

    /** A "MIDI_MAPPINGS" node holding, for each child of a stored one in order, a "MAP" with only the
        "cc", "ch" and "param" that `restoreFromState` reads, as they were stored. */
    static juce::ValueTree storedMappings (const juce::ValueTree& stored);

    State getState() const noexcept { return state; }

    /** A copy of the mappings in the order they were learned or restored. */
    std::vector<Mapping> getMappings() const;

    /** Called on the message thread after every change of the learn state; may re-enter. */
    std::function<void()> onStateChanged;

private:
    struct Pending
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
    };

    static constexpr int fifoCapacity = 512;

    void rebuildAtomicTable();
    void saveToState();
    void applyPendingValues();
    void setState (State newState);

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Mapping> mappings;
    std::array<std::array<std::atomic<juce::RangedAudioParameter*>, 128>, 16> ccTable{};
    juce::AbstractFifo fifo{fifoCapacity};
    std::array<Pending, fifoCapacity> pending{};
    std::atomic<bool> hasCapture{false};
    // Written by the audio thread before `hasCapture` is released, read after it is acquired;
    // atomics all the same, so a late capture racing a cancel stays well defined.
    std::atomic<int> capturedCC{-1};
    std::atomic<int> capturedChannel{-1};
    std::atomic<int> audioState{(int) State::idle};
    State state = State::idle;
    int learnedCC = -1;
    int learnedChannel = -1;
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnManager)
};
