#include "editor/EditorTestSupport.h"
#include "support/Worker.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace
{
using hlvdtest::Worker;

/** What the editor must leave alone: everything but the values the host automates. */
struct Untouched
{
    explicit Untouched (HLVDProcessor& p)
    {
        for (const auto* id : {"length", "mix", "type", "trigger", "seed", "input", "output", "bypass"})
            values.push_back (p.getParameterTree().getParameter (id)->getValue());
        for (const auto& m : p.getMidiLearn().getMappings())
            mappings.add (m.paramID + "@" + juce::String (m.cc) + "/" + juce::String (m.channel));
        undo = p.getHistory().stacks.undo.size();
        redo = p.getHistory().stacks.redo.size();
        slot = p.getCompareSlot();
        program = p.getCurrentProgram();
        preset = p.getUserPresetName();
    }

    bool operator== (const Untouched&) const = default;

    std::vector<float> values;
    juce::StringArray mappings;
    size_t undo = 0, redo = 0;
    HLVDProcessor::Slot slot = HLVDProcessor::Slot::A;
    int program = 0;
    juce::String preset;
};

// A host runs audio and automates parameters on its own threads while its user opens and closes
// the window over and over, sometimes in the middle of a MIDI learn. Built with ThreadSanitizer
// this is the race check for the editor; built normally it checks that nothing crashes or hangs
// and that the window changes nothing of the processor.
TEST (EditorConcurrency, OpeningAndClosingWhileTheHostRunsLeavesTheProcessorAlone)
{
    HLVDProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    auto& learn = processor.getMidiLearn();
    editortest::learnController (processor, 74, "mix");
    processor.selectCompareSlot (HLVDProcessor::Slot::B);
    processor.setCurrentProgram (7);
    const Untouched before (processor);

    int opened = 0;
    {
        Worker audio (
            [&] (int round)
            {
                juce::AudioBuffer<float> buffer (2, 256);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (round * 256 + i)));
                juce::MidiBuffer midi;
                if (round % 16 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
                if (round % 16 == 8)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
                processor.processBlock (buffer, midi);
            });

        Worker automation (
            [&] (int round)
            {
                const auto v = (float) (round % 100) / 100.0f;
                for (const auto* id : {"chance", "damage", "noise", "grid", "stereo"})
                    processor.getParameterTree().getParameter (id)->setValueNotifyingHost (v);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            });

        const auto start = std::chrono::steady_clock::now();
        for (;; ++opened)
        {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if ((opened >= 24 && elapsed > std::chrono::milliseconds (1500) && audio.rounds > 50 &&
                 automation.rounds > 50) ||
                elapsed > std::chrono::seconds (60))
                break;

            std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
            auto* editor = dynamic_cast<TesselEditor*> (window.get());
            ASSERT_NE (editor, nullptr);
            window->setVisible (true);
            for (int t = 0; t < 6; ++t)
            {
                editor->timerCallback();
                editortest::pumpMessages (2); // attachments, the learn timer, the tree's timer
            }
            if (opened % 4 == 0)
                kittest::paint (*editor, 0.5f);
            if (opened % 3 == 1)
                learn.startLearn();
            processor.editorBeingDeleted (window.get()); // as the format wrappers do
            window.reset();

            EXPECT_EQ (learn.getState(), MidiLearnManager::State::idle);
            EXPECT_TRUE (learn.onStateChanged == nullptr);
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }
        EXPECT_GT (audio.rounds.load(), 50);
        EXPECT_GT (automation.rounds.load(), 50);
    }
    EXPECT_GE (opened, 24);

    editortest::pumpMessages (20);
    EXPECT_TRUE (Untouched (processor) == before);
    for (auto* p : processor.getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue()));
}
} // namespace
