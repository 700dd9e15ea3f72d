#pragma once

#include "engine/DropoutEngine.h"
#include "plugin/HostAnnouncer.h"
#include "plugin/MidiLearnManager.h"
#include "plugin/Parameters.h"
#include "plugin/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** The plug-in's audio processor: what the host creates, drives and asks for state and window. */
class HLVDProcessor : public juce::AudioProcessor
{
public:
    /** The A/B compare slots. */
    enum class Slot
    {
        A = 0,
        B = 1
    };

    HLVDProcessor();
    ~HLVDProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The settings record of a block, from the cached parameters and the host position. */
    DropoutSettings readSettings() const;

    /** Where the live settings came from: "user:<name>" or "program:<index>". */
    juce::String presetTag() const;

    /** Restores the user preset name or the program from a tag; any other tag changes nothing. */
    void applyPresetTag (const juce::String& tag);

    /** Makes an A/B slot live; the other slot's settings and undo history wait beside it. Message thread. */
    void selectCompareSlot (Slot slot);

    /** Copies slot A's settings onto slot B, as one undo step of B. Message thread. */
    void copyAToB();

    /** The "COMPARE" node the state carries: the active slot and the inactive slot's settings. */
    juce::ValueTree writeCompare() const;

    /** Restores the active slot and the inactive slot's settings from a "COMPARE" node. */
    void readCompare (const juce::ValueTree& compare);

    /** Factory program 0 plus the default seed, as one undo step. Message thread. */
    void resetToDefaults();

    /** The preset document of the current settings (no MIDI mappings); null when it cannot be made. */
    std::unique_ptr<juce::XmlElement> userPresetXml();

    /** Applies a preset document as one undo step and names the settings after `name`.
        False when the document is not one of ours. Message thread. */
    bool loadUserPresetState (const juce::XmlElement& document, const juce::String& name);

    /** The user preset last loaded or saved; empty while a factory program is current. */
    juce::String getUserPresetName() const;
    void setUserPresetName (const juce::String& name);

    Slot getCompareSlot() const noexcept { return compareSlot.load(); }

    /** A copy of the inactive slot's settings; empty while that slot was never visited. */
    hlvd::Snapshot getOtherSlot() const;

    /** A copy of the inactive slot's undo state. */
    hlvd::UndoHistory::Stacks getOtherStacks() const;

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }
    DropoutEngine& getEngine() noexcept { return engine; }
    hlvd::UndoHistory& getHistory() noexcept { return history; }
    MidiLearnManager& getMidiLearn() noexcept { return midiLearn; }

protected:
    /** Renders one piece of a block; `piece` views the block's channels from `pieceStart` on.
        Audio thread. */
    virtual void renderPiece (juce::AudioBuffer<float>& piece, const DropoutSettings& settings, int pieceStart);

private:
    static BusesProperties makeBuses();
    void readHostPosition();
    double currentRate() const;
    void updateHeldNotes (const juce::MidiMessage& message);
    juce::ValueTree parameterStateFrom (const juce::ValueTree& stored) const;

    using ParameterValues = std::array<float, HLVDParams::numParameters>;
    ParameterValues parameterValues() const;
    /** Bit i set for each parameter i whose value is no longer the one in `before`. */
    std::uint32_t changedSince (const ParameterValues& before) const;

    juce::String userPresetName;
    juce::AudioProcessorValueTreeState apvts;
    DropoutEngine engine;
    double hostBpm = 120.0;
    bool hasPosition = false;
    double ppqPosition = 0.0;
    int64_t samplePosition = 0;
    std::array<uint8_t, 16 * 128> heldNotes {};
    int32_t heldCount = 0;
    // Atomic: the host may read the program on any thread while another one loads a program.
    std::atomic<int32_t> currentProgram { 0 };
    // The host may save or restore state or load a program on its own thread while the editor works
    // on the message thread. settingsLock makes each whole-settings operation (undo, redo, program,
    // reset, A/B, preset load, restore, save) atomic against the others and guards userPresetName;
    // treeLock guards the MIDI mappings and their child in the parameter tree, which MIDI learn
    // changes on its own. Order: settingsLock, treeLock, compareLock. The audio thread takes none.
    juce::CriticalSection settingsLock;
    juce::CriticalSection treeLock;
    hlvd::UndoHistory history;
    MidiLearnManager midiLearn;
    std::atomic<Slot> compareSlot { Slot::A };
    hlvd::Snapshot otherSlot;
    hlvd::UndoHistory::Stacks otherStacks;
    juce::CriticalSection compareLock;
    std::array<std::atomic<float>*, HLVDParams::numParameters> rawParams {};
    // Last, so that it is gone before anything it announces.
    hlvd::HostAnnouncer hostAnnouncer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HLVDProcessor)
};
