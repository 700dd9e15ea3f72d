/*
 * Checks how the A/B slots, the undo history and the presets of one processor work together. Each
 * slot has its own settings, name and undo steps; switching exchanges the live set with the stored
 * one, and copying overwrites B whether it is live or not. The tests make edits, take snapshots
 * with capture() and compare them after a switch, a copy or an undo. The preset tests then cover
 * tags, program numbers and which loads become undo steps.
 */
#include "PluginTestSupport.h"

#include <thread>

using namespace plugintest;
using Slot = HLVDProcessor::Slot;

namespace
{
// GoogleTest builds a new fixture for each test, so each one starts with a fresh processor on slot
// A. The reference must be declared after the processor it points into.
struct CompareTest : ::testing::Test
{
    HLVDProcessor processor;
    hlvd::UndoHistory& history = processor.getHistory();
};
} // namespace

TEST_F (CompareTest, FirstSwitchToBCopiesAAndSwitchingBackRestoresAWithItsHistory)
{
    edit (processor, "chance", 0.6f);
    processor.setUserPresetName ("Alpha");
    const auto a = history.capture();
    const auto aStacks = history.stacks;

    {
        HostSpy spy (processor);
        processor.selectCompareSlot (Slot::B);
        // The first switch gives B a copy of A, so no parameter moves and the host hears of no
        // change. B still starts with no undo steps of its own.
        EXPECT_TRUE (spy.changed.empty()) << "nothing audible changes";
    }
    EXPECT_EQ (processor.getCompareSlot(), Slot::B);
    EXPECT_EQ (processor.getOtherSlot(), a);
    EXPECT_TRUE (history.stacks.undo.empty());

    edit (processor, "damage", 0.9f);
    processor.setUserPresetName ("Beta");
    const auto b = history.capture();

    processor.selectCompareSlot (Slot::A);
    EXPECT_EQ (history.capture(), a);
    EXPECT_EQ (processor.getUserPresetName(), "Alpha");
    EXPECT_EQ (history.stacks.undo.size(), aStacks.undo.size());
    EXPECT_EQ (history.stacks.undo.front(), aStacks.undo.front());

    processor.selectCompareSlot (Slot::B);
    EXPECT_EQ (history.capture(), b);

    processor.selectCompareSlot (Slot::B); // already live: nothing happens
    EXPECT_EQ (processor.getOtherSlot(), a);
}

TEST_F (CompareTest, UndoOnBNeverReachesStepsRecordedOnA)
{
    edit (processor, "chance", 0.6f);
    edit (processor, "chance", 0.7f);
    processor.selectCompareSlot (Slot::B);
    edit (processor, "length", 300.0f);

    // B has one step, so the second and third undo find nothing. If they reached A's steps, chance
    // would fall from 0.7 to 0.6 or lower; it stays at the value B was given by the first switch.
    history.undo();
    history.undo();
    history.undo();
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.7f);
    EXPECT_NEAR (plain (processor, "length"), 100.0f, 1.0e-3f);
}

TEST_F (CompareTest, CopyWhileAIsLiveCanBeUndoneOnB)
{
    processor.selectCompareSlot (Slot::B);
    edit (processor, "damage", 0.9f);
    const auto bBefore = history.capture();
    processor.selectCompareSlot (Slot::A);

    edit (processor, "chance", 0.1f);
    processor.copyAToB();
    EXPECT_EQ (processor.getOtherSlot(), history.capture());
    EXPECT_EQ (processor.getCompareSlot(), Slot::A);

    processor.selectCompareSlot (Slot::B);
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.1f);
    // A never touched damage, so the copy brings its default of 0.4 over B's 0.9. The undo below
    // then returns B to the 0.9 it had before the copy, although the copy was made while A was
    // live.
    EXPECT_FLOAT_EQ (plain (processor, "damage"), 0.4f);

    history.undo();
    EXPECT_EQ (history.capture(), bBefore);
}

TEST_F (CompareTest, CopyWhileBIsLiveIsOneUndoStepOnB)
{
    edit (processor, "chance", 0.9f);
    const auto a = history.capture();
    processor.selectCompareSlot (Slot::B);
    edit (processor, "chance", 0.2f);
    const auto b = history.capture();

    processor.copyAToB();
    // Only the values are compared here; the whole snapshot is compared for slot A and after the
    // undo.
    EXPECT_EQ (history.capture().values, a.values);
    EXPECT_EQ (processor.getOtherSlot(), a) << "slot A is unchanged";

    history.undo();
    EXPECT_EQ (history.capture(), b);
}

TEST_F (CompareTest, CopyOntoAnEqualBPushesNothingButEmptiesBsRedo)
{
    processor.selectCompareSlot (Slot::B);
    edit (processor, "chance", 0.2f);
    history.undo(); // B equals A again and has a redo step
    ASSERT_EQ (history.stacks.redo.size(), 1u);
    const auto undoSteps = history.stacks.undo.size();
    processor.selectCompareSlot (Slot::A);

    processor.copyAToB();
    const auto bStacks = processor.getOtherStacks();
    // Nothing changes in B, so a step would be an undo without effect. The redo step has to go all
    // the same, as it belongs to the time before the copy.
    EXPECT_EQ (bStacks.undo.size(), undoSteps);
    EXPECT_TRUE (bStacks.redo.empty());
    EXPECT_EQ (bStacks.now, history.capture());
}

TEST_F (CompareTest, PresetTagsRestoreTheNameOrTheProgram)
{
    processor.setCurrentProgram (4);
    // The cases run in order on one processor. A user tag sets the name and leaves the program
    // alone, hence the 4 from the line above. A program tag clears the name, and a number that is
    // missing, out of range or too large falls back to program 0. Only the first "user:" is cut
    // off, so a name may contain it again.
    const struct
    {
        const char* tag;
        const char* name;
        int program;
    } cases[] = {
        {"user:Warm Pad", "Warm Pad", 4},
        {"user:a:user:b", "a:user:b", 4},
        {"program:7", "", 7},
        {"program:25", "", 0},
        {"program:", "", 0},
        {"program:-3", "", 0},
        {"program:4294967301", "", 0}, // 2^32 + 5: no wrapping onto program 5
        {"program:99999999999999999999", "", 0},
        {"something", "", 0},
        {"", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        processor.applyPresetTag (c.tag);
        EXPECT_EQ (processor.getUserPresetName(), juce::String (c.name));
        EXPECT_EQ (processor.getCurrentProgram(), c.program);
    }
}

TEST_F (CompareTest, ProgramsAreTheTwentyFactoryPresets)
{
    EXPECT_EQ (processor.getNumPrograms(), 20);
    EXPECT_EQ (processor.getProgramName (1), "Signal / Breaking Up");
    EXPECT_EQ (processor.getProgramName (19), "Radio / Squelch Tail");
    EXPECT_TRUE (processor.getProgramName (20).isEmpty());
    EXPECT_TRUE (processor.getProgramName (-1).isEmpty());

    // The programs are fixed: a host may ask for a new name, but the old one stays.
    processor.changeProgramName (1, "Renamed");
    EXPECT_EQ (processor.getProgramName (1), "Signal / Breaking Up");
}

TEST_F (CompareTest, OutOfRangeProgramsChangeNothing)
{
    processor.setCurrentProgram (2);
    HostSpy spy (processor);
    const auto steps = history.stacks.undo.size();

    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (20);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_TRUE (spy.changed.empty());
    EXPECT_EQ (history.stacks.undo.size(), steps);
}

TEST_F (CompareTest, LoadingAProgramIsOneUndoStepOnlyOnTheMessageThread)
{
    processor.setUserPresetName ("Mine");
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (processor.getUserPresetName().isEmpty());
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.8f);
    ASSERT_EQ (history.stacks.undo.size(), 1u) << "the preset's own gestures take no step";

    // Loads from a thread that is not the message thread, as a host may do. The values change but
    // no step is added. The join makes sure the load is over before the checks.
    std::thread host ([this] { processor.setCurrentProgram (8); });
    host.join();
    EXPECT_EQ (processor.getCurrentProgram(), 8);
    EXPECT_NEAR (plain (processor, "length"), 400.0f, 1.0e-2f);
    EXPECT_EQ (history.stacks.undo.size(), 1u);

    // The only step dates from the load of program 5, so one undo goes back past program 8 as
    // well, to the named preset before both.
    history.undo();
    EXPECT_EQ (processor.presetTag(), "user:Mine");
}

TEST_F (CompareTest, ResetToDefaultsIsOneUndoStepThatAlsoReturnsTheSeed)
{
    processor.setCurrentProgram (11);
    automate (processor, "seed", 77.0f);
    automate (processor, "bypass", 1.0f);
    const auto before = history.capture();
    const auto steps = history.stacks.undo.size();

    processor.resetToDefaults();
    EXPECT_EQ (plain (processor, "seed"), 1.0f);
    // The reset returns the seed to 1 but leaves bypass as it was.
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);
    EXPECT_EQ (plain (processor, "stereo"), 0.0f);
    EXPECT_EQ (processor.presetTag(), "program:0");
    EXPECT_EQ (history.stacks.undo.size(), steps + 1);

    history.undo();
    EXPECT_EQ (history.capture(), before);
}
