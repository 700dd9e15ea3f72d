#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace hlvd
{
/** All parameter values (normalised, parameter order) with the preset tag they came from. */
struct Snapshot
{
    std::vector<float> values;
    juce::String tag;

    bool isEmpty() const noexcept { return values.empty(); }
};

/** Undo and redo over whole settings of the active A/B slot. */
class UndoHistory : public juce::AudioProcessorParameter::Listener
{
public:
    /** The undo state of one A/B slot. */
    struct Stacks
    {
        std::vector<Snapshot> undo;
        std::vector<Snapshot> redo;
        Snapshot now;
    };

    UndoHistory (juce::AudioProcessor& processor, int capacity);
    ~UndoHistory() override;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    Snapshot capture() const;
    void apply (const Snapshot& snapshot);
    void checkpoint();
    void dropStaleFuture();
    int firstDifferentFromNow() const;
    void undo();
    void redo();
    void clear();

    std::function<juce::String()> getTag;
    std::function<void (const juce::String&)> applyTag;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    bool applying = false;
    int suppress = 0;
    Stacks stacks;
    int capacity = 128;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
} // namespace hlvd
