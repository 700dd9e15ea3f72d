#include "plugin/UndoHistory.h"

namespace hlvd
{
bool Snapshot::operator== (const Snapshot& other) const noexcept
{
    if (values.size() != other.values.size() || tag != other.tag)
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] == other.values[i]))
            return false;
    return true;
}

UndoHistory::UndoHistory (juce::AudioProcessor& processor, int capacityToKeep,
                          juce::CriticalSection& settingsLock)
    : parameters (processor.getParameters())
    , capacity (capacityToKeep)
    , lock (settingsLock)
{
    for (auto* p : parameters)
        p->addListener (this);
}

UndoHistory::~UndoHistory()
{
    for (auto* p : parameters)
        p->removeListener (this);
}

void UndoHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (!gestureIsStarting || !juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The framework calls this with the parameter's listener lock held. A host thread that holds the
    // settings lock may be waiting for that very listener lock (it is setting parameters), so never wait
    // here: while the host replaces the settings, the user's gesture simply records no step.
    const juce::ScopedTryLock tryLock (lock);
    if (!tryLock.isLocked() || applying || suppress.load() != 0)
        return;

    checkpoint();
}

Snapshot UndoHistory::capture() const
{
    Snapshot s;
    s.values.reserve ((size_t) parameters.size());
    for (auto* p : parameters)
        s.values.push_back (p->getValue());
    if (getTag)
        s.tag = getTag();
    return s;
}

void UndoHistory::apply (const Snapshot& snapshot)
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedValueSetter<bool> guard (applying, true);

    const auto n = juce::jmin ((size_t) parameters.size(), snapshot.values.size());
    for (size_t i = 0; i < n; ++i)
    {
        auto* p = parameters[(int) i];
        const float target = snapshot.values[i];
        if (!(p->getValue() == target))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (target);
            p->endChangeGesture();
        }
    }

    if (applyTag)
        applyTag (snapshot.tag);
}

void UndoHistory::checkpoint()
{
    const juce::ScopedLock sl (lock);
    dropStaleFuture();

    auto cur = capture();
    if (stacks.undo.empty() || stacks.undo.back() != cur)
    {
        stacks.undo.push_back (cur);
        if ((int) stacks.undo.size() > capacity)
            stacks.undo.erase (stacks.undo.begin());
    }
    stacks.now = std::move (cur);
}

void UndoHistory::dropStaleFuture()
{
    const juce::ScopedLock sl (lock);
    if (stacks.redo.empty())
        return;
    if (capture() != stacks.now)
        stacks.redo.clear();
}

int UndoHistory::firstDifferentFromNow() const
{
    const juce::ScopedLock sl (lock);
    const auto cur = capture();
    for (int i = (int) stacks.undo.size(); --i >= 0;)
        if (stacks.undo[(size_t) i] != cur)
            return i;
    return -1;
}

void UndoHistory::undo()
{
    const juce::ScopedLock sl (lock);
    dropStaleFuture();

    auto cur = capture();
    const int i = firstDifferentFromNow();
    if (i < 0)
        return;

    stacks.redo.push_back (std::move (cur));
    auto target = stacks.undo[(size_t) i];
    stacks.undo.resize ((size_t) i);
    apply (target);
    stacks.now = std::move (target);
}

void UndoHistory::redo()
{
    const juce::ScopedLock sl (lock);
    dropStaleFuture();
    if (stacks.redo.empty())
        return;

    // A checkpoint that changed nothing after an undo keeps the redo steps but adds a step, so a
    // redo can push the history past its capacity.
    stacks.undo.push_back (capture());
    if ((int) stacks.undo.size() > capacity)
        stacks.undo.erase (stacks.undo.begin());
    auto target = std::move (stacks.redo.back());
    stacks.redo.pop_back();
    apply (target);
    stacks.now = std::move (target);
}

void UndoHistory::clear()
{
    const juce::ScopedLock sl (lock);
    stacks = {};
}

bool UndoHistory::canUndo() const
{
    return firstDifferentFromNow() >= 0;
}

bool UndoHistory::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return !stacks.redo.empty() && capture() == stacks.now;
}
} // namespace hlvd
