#pragma once

#include "engine/DropoutEngine.h"
#include "plugin/MidiLearnManager.h"
#include "plugin/Parameters.h"
#include "plugin/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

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
    void applyPresetTag (const juce::String& tag);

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

    juce::String userPresetName;
    juce::AudioProcessorValueTreeState apvts;
    DropoutEngine engine;
    double hostBpm = 120.0;
    bool hasPosition = false;
    double ppqPosition = 0.0;
    int64_t samplePosition = 0;
    std::array<uint8_t, 16 * 128> heldNotes {};
    int32_t heldCount = 0;
    int32_t currentProgram = 0;
    hlvd::UndoHistory history;
    MidiLearnManager midiLearn;
    Slot compareSlot = Slot::A;
    hlvd::Snapshot otherSlot;
    hlvd::UndoHistory::Stacks otherStacks;
    juce::CriticalSection compareLock;
    std::array<std::atomic<float>*, HLVDParams::numParameters> rawParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HLVDProcessor)
};
