#include "plugin/UndoHistory.h"

namespace hlvd
{
UndoHistory::UndoHistory (juce::AudioProcessor& processor, int capacityToKeep)
    : parameters (processor.getParameters())
    , capacity (capacityToKeep)
{
    for (auto* p : parameters)
        p->addListener (this);
}

UndoHistory::~UndoHistory()
{
    for (auto* p : parameters)
        p->removeListener (this);
}

void UndoHistory::parameterGestureChanged (int, bool) {}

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
    const juce::ScopedValueSetter<bool> guard (applying, true);
    const auto n = juce::jmin ((size_t) parameters.size(), snapshot.values.size());
    for (size_t i = 0; i < n; ++i)
    {
        auto* p = parameters[(int) i];
        if (p->getValue() != snapshot.values[i])
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (snapshot.values[i]);
            p->endChangeGesture();
        }
    }
    if (applyTag)
        applyTag (snapshot.tag);
}

void UndoHistory::checkpoint() {}
void UndoHistory::dropStaleFuture() {}
int UndoHistory::firstDifferentFromNow() const { return -1; }
void UndoHistory::undo() {}
void UndoHistory::redo() {}

void UndoHistory::clear()
{
    stacks = {};
}
} // namespace hlvd
