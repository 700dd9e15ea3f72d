#include "PluginTestSupport.h"
#include "engine/CalibrationCache.h"
#include "support/Worker.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace plugintest;
using Slot = HLVDProcessor::Slot;
using hlvdtest::Worker;

namespace
{
/** A few real saved states that differ in values, program, mappings and active slot. */
std::vector<juce::MemoryBlock> makeStates()
{
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 4; ++i)
    {
        HLVDProcessor source;
        // Gives programs 3, 7, 11 and 15.
        source.setCurrentProgram (3 + i * 4);
        edit (source, "seed", (float) (100 + i));
        auto& learn = source.getMidiLearn();
        // The order matters: the controller must arrive after learning has started and before it
        // is completed. The timer callback is called by hand because this test runs no message
        // loop to fire it.
        learn.startLearn();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i, 0), 0);
        learn.processMidi (midi);
        learn.timerCallback();
        learn.completeLearn (i % 2 == 0 ? "chance" : "damage");
        // The second and fourth state are saved with B live and differing from A, so restoring
        // them in turn also changes the active slot.
        if (i % 2 == 1)
        {
            source.selectCompareSlot (Slot::B);
            edit (source, "mix", 0.5f);
        }
        states.push_back (saveState (source));
    }
    return states;
}
} // namespace

// The host restores state, loads programs and saves state on its own thread, and runs audio with
// learned controllers, while the editor works the undo history, A/B and MIDI learn on the message
// thread. Built with ThreadSanitizer this is the race check; built normally it checks that nothing
// deadlocks and every state saved meanwhile is whole.
TEST (Concurrency, HostThreadsAndTheEditorNeverRaceOrTearTheSettings)
{
    // Undo steps are recorded only on the message thread, so the editor's part has to run there.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    const auto states = makeStates();
    HLVDProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    auto& history = processor.getHistory();
    auto& learn = processor.getMidiLearn();
    const auto preset = juce::parseXML ("<HalvaneDropout program=\"9\"><PARAM id=\"chance\" value=\"0.66\"/>"
                                        "</HalvaneDropout>");

    std::atomic<int> brokenSaves{0};
    {
        Worker host (
            [&] (int round)
            {
                // Each round restores one state in full, loads a program over it and saves at
                // once, so restores and saves keep meeting the editor's edits.
                const auto& state = states[(size_t) round % states.size()];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                processor.setCurrentProgram (round % 20);
                const auto saved = saveState (processor);
                const auto xml =
                    juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
                const auto* compare = xml != nullptr ? xml->getChildByName ("COMPARE") : nullptr;
                const auto* other = compare != nullptr ? compare->getChildByName ("OTHER") : nullptr;
                // OTHER may be absent, but when it is there it must have its full 13 children. A
                // save that cannot be read, or that lacks COMPARE, counts as broken too.
                if (compare == nullptr || (other != nullptr && other->getNumChildElements() != 13))
                    brokenSaves.fetch_add (1);
                juce::ignoreUnused (processor.getCurrentProgram(), processor.getProgramName (round % 20));
            });

        Worker audio (
            [&] (int round)
            {
                juce::AudioBuffer<float> buffer (2, 256);
                buffer.clear();
                juce::MidiBuffer midi;
                // Controllers 20 to 23 are the ones learned in the saved states, so once the host
                // restores one, the audio thread moves a mapped parameter.
                for (int cc = 20; cc < 24; ++cc)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, round % 128), cc);
                processor.processBlock (buffer, midi);
            });

        const auto start = std::chrono::steady_clock::now();
        for (int round = 0;; ++round)
        {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // Runs for at least 1.5 seconds and until both workers have done more than 50 rounds.
            // The 60 second limit ends a run that is too slow, and the round checks after the loop
            // then report it.
            if ((elapsed > std::chrono::milliseconds (1500) && host.rounds > 50 && audio.rounds > 50) ||
                elapsed > std::chrono::seconds (60))
                break;

            edit (processor, "chance", (float) (round % 10) / 10.0f);
            // Each operation comes round every 12 rounds, after a fresh edit that gives undo
            // something to do. The slot alternates over 24: round 2 selects B, round 14 selects A,
            // round 26 selects B again.
            switch (round % 12)
            {
                case 0:
                    history.undo();
                    break;
                case 1:
                    history.redo();
                    break;
                case 2:
                    processor.selectCompareSlot (round % 24 < 12 ? Slot::B : Slot::A);
                    break;
                case 3:
                    processor.copyAToB();
                    break;
                case 4:
                    processor.resetToDefaults();
                    break;
                case 5:
                    processor.loadUserPresetState (*preset, "Concurrent");
                    break;
                case 6:
                    // Learning is started in one round and completed in the next, which leaves the
                    // audio thread time to deliver a controller in between.
                    learn.startLearn();
                    break;
                case 7:
                    learn.completeLearn ("noise");
                    break;
                case 8:
                    learn.removeMapping ("chance");
                    break;
                case 9:
                    learn.clearAllMappings();
                    break;
                case 10:
                    processor.setCurrentProgram (round % 20);
                    break;
                default:
                    juce::ignoreUnused (processor.userPresetXml());
                    break;
            }
            learn.timerCallback();
            juce::ignoreUnused (history.canUndo(), history.canRedo(), processor.presetTag(),
                                processor.getUserPresetName(), processor.getCompareSlot(),
                                learn.getMappings());
            {
                const juce::ScopedLock sl (history.lock); // the stacks are shared with the host thread
                EXPECT_LE (history.stacks.undo.size(), (size_t) history.capacity);
            }
        }

        EXPECT_GT (host.rounds.load(), 50);
        EXPECT_GT (audio.rounds.load(), 50);
    }

    EXPECT_EQ (brokenSaves.load(), 0);
    for (auto* p : processor.getParameters())
    {
        EXPECT_TRUE (std::isfinite (p->getValue()));
        EXPECT_GE (p->getValue(), 0.0f);
        EXPECT_LE (p->getValue(), 1.0f);
    }

    // Once the threads are gone a restore is exact again.
    loadState (processor, states[1]);
    // A processor that has been through none of this loads the same state. Equal values and equal
    // saved bytes show that nothing of the earlier rounds is left behind.
    HLVDProcessor reference;
    loadState (reference, states[1]);
    EXPECT_EQ (values (processor), values (reference));
    EXPECT_EQ (saveState (processor), saveState (reference));
}

// A host thread saves the project while the editor switches between two slots that differ in
// every value: each saved state must hold one slot live and the other beside it, never a mix.
TEST (Concurrency, AStateSavedDuringAnABSwitchHoldsOneSlotOrTheOther)
{
    HLVDProcessor processor;
    // The two lists name the same six parameters with a different value for each, so a save that
    // mixed the slots would differ from both reference documents.
    const std::pair<const char*, float> a[] = {{"chance", 0.9f}, {"length", 500.0f}, {"damage", 0.1f},
                                               {"mix", 0.3f},    {"type", 2.0f},     {"noise", 0.8f}};
    const std::pair<const char*, float> b[] = {{"chance", 0.2f}, {"length", 40.0f}, {"damage", 0.7f},
                                               {"mix", 0.6f},    {"type", 5.0f},    {"noise", 0.1f}};
    for (const auto& [id, value] : a)
        edit (processor, id, value);
    // The first switch copies A into B, and the edits after it then set the two apart.
    processor.selectCompareSlot (Slot::B);
    for (const auto& [id, value] : b)
        edit (processor, id, value);

    // The document saved while nothing moves, with each slot live: its text is what every save must
    // match exactly.
    const auto documentOf = [] (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->toString() : juce::String();
    };
    const auto withB = documentOf (saveState (processor));
    processor.selectCompareSlot (Slot::A);
    const auto withA = documentOf (saveState (processor));
    // If both documents were equal, the comparison on the worker could not tell one slot from the
    // other.
    ASSERT_NE (withA, withB);

    std::atomic<int> torn{0};
    {
        Worker host (
            [&] (int)
            {
                // A save that cannot be parsed gives an empty text, which matches neither document
                // and so counts as torn.
                const auto document = documentOf (saveState (processor));
                if (document != withA && document != withB)
                    torn.fetch_add (1);
            });

        const auto start = std::chrono::steady_clock::now();
        // A is live at the start, so the first round selects B and every round is a real switch.
        // The loop ends after 400 saves or 30 seconds; if time runs out first, the check below
        // fails.
        for (int round = 0;
             host.rounds < 400 && std::chrono::steady_clock::now() - start < std::chrono::seconds (30);
             ++round)
            processor.selectCompareSlot (round % 2 == 0 ? Slot::B : Slot::A);

        EXPECT_GE (host.rounds.load(), 400);
    }
    EXPECT_EQ (torn.load(), 0);
}

// A host activates the instances of a session at once, each on a thread of its own, at a rate the
// process has not measured yet: their noise calibrations are measured side by side and kept in the
// one store of the process. Built with ThreadSanitizer this is the race check; built normally it
// checks that every instance then sounds exactly as one that measured the rate alone.
TEST (Concurrency, InstancesPreparedAtOnceAtANewRateSoundAsOneThatMeasuredItAlone)
{
    constexpr double rate = 22050.0; // the smallest common rate: a short measurement, even under TSan
    constexpr int block = 256;
    const auto prepared = [] (HLVDProcessor& p)
    {
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
    };
    /** Forty blocks of noise through every noise source at full damage. */
    const auto render = [] (HLVDProcessor& p)
    {
        automate (p, "chance", 1.0f);
        automate (p, "damage", 1.0f);
        automate (p, "noise", 1.0f);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, block);
        for (int b = 0; b < 40; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, sample (random));
            juce::MidiBuffer none;
            p.processBlock (buffer, none);
            for (int ch = 0; ch < 2; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + block);
        }
        return out;
    };

    hlvd::CalibrationCache::forget();
    std::array<HLVDProcessor, 4> session;
    {
        std::array<std::thread, session.size()> hosts;
        for (size_t i = 0; i < session.size(); ++i)
            hosts[i] = std::thread ([&, i] { prepared (session[i]); });
        for (auto& host : hosts)
            host.join();
    }

    hlvd::CalibrationCache::forget();
    HLVDProcessor alone;
    prepared (alone);
    const auto expected = render (alone);
    for (auto& instance : session)
        EXPECT_TRUE (render (instance) == expected);
}
