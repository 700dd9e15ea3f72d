#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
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

    /** Same length, every value equal as a float (a NaN equals nothing) and the same tag, case included. */
    bool operator== (const Snapshot& other) const noexcept;
    bool operator!= (const Snapshot& other) const noexcept { return !operator== (other); }
};

/** Undo and redo over whole settings of the active A/B slot.

    Everything here that reads or writes `stacks` holds `lock`, the processor's settings lock, which a
    host thread also holds while it restores state or loads a program. The audio thread never takes it. */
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

    /** Raises `suppress` for the life of the scope, so gestures inside it record no step. */
    struct ScopedSuppress
    {
        explicit ScopedSuppress (UndoHistory& h)
            : history (h)
        {
            ++history.suppress;
        }
        ~ScopedSuppress() { --history.suppress; }
        UndoHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuppress)
    };

    /** Listens to every parameter of `processor`; keeps at most `capacity` undo steps. */
    UndoHistory (juce::AudioProcessor& processor, int capacity, juce::CriticalSection& settingsLock);
    ~UndoHistory() override;

    void parameterValueChanged (int, float) override {}

    /** The automatic step: taken when a gesture starts on the message thread. */
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** The live settings with the current preset tag. */
    Snapshot capture() const;

    /** Moves the parameters to `snapshot` (each differing one in its own gesture) and restores its tag. */
    void apply (const Snapshot& snapshot);

    /** Records the live settings as an undo step unless they equal the most recent one. */
    void checkpoint();

    /** Empties the redo list when the live settings have moved away from `now`. */
    void dropStaleFuture();

    /** Index of the most recent undo step that differs from the live settings, or -1. */
    int firstDifferentFromNow() const;

    void undo();
    void redo();
    void clear();

    /** Whether an undo would change anything (the editor's undo key). */
    bool canUndo() const;

    /** Whether a redo would change anything (the editor's redo key). */
    bool canRedo() const;

    std::function<juce::String()> getTag;
    std::function<void (const juce::String&)> applyTag;
    juce::Array<juce::AudioProcessorParameter*> parameters;
    bool applying = false;
    // Atomic because the editor's knobs raise it on the message thread while a host thread may read it.
    std::atomic<int32_t> suppress{0};
    Stacks stacks;
    int capacity = 128;
    juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
} // namespace hlvd
