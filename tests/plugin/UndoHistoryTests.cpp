#include "PluginTestSupport.h"

#include <cmath>
#include <thread>

using namespace plugintest;

namespace
{
struct UndoTest : ::testing::Test
{
    HLVDProcessor processor;
    hlvd::UndoHistory& history = processor.getHistory();
    hlvd::UndoHistory::Stacks& stacks = history.stacks;
};
} // namespace

TEST (Snapshot, EqualityNeedsSameLengthSameFloatsAndSameTag)
{
    const hlvd::Snapshot a{{0.1f, 0.2f}, "program:1"};
    EXPECT_EQ (a, (hlvd::Snapshot{{0.1f, 0.2f}, "program:1"}));
    EXPECT_NE (a, (hlvd::Snapshot{{0.1f, 0.2f}, "Program:1"}));
    EXPECT_NE (a, (hlvd::Snapshot{{0.1f}, "program:1"}));
    EXPECT_NE (a, (hlvd::Snapshot{{0.1f, 0.25f}, "program:1"}));

    const hlvd::Snapshot withNaN{{std::nanf ("")}, ""};
    EXPECT_NE (withNaN, withNaN);
    EXPECT_TRUE ((hlvd::Snapshot{{}, "user:x"}).isEmpty());
}

TEST_F (UndoTest, CheckpointsKeepOneStepPerDistinctSettingAndAtMostTheCapacity)
{
    history.checkpoint();
    history.checkpoint();
    EXPECT_EQ (stacks.undo.size(), 1u);
    EXPECT_EQ (stacks.now, history.capture());

    history.clear();
    for (int seed = 1; seed <= 129; ++seed)
    {
        automate (processor, "seed", (float) seed);
        history.checkpoint();
    }
    ASSERT_EQ (stacks.undo.size(), 128u);
    auto& seedParam = param (processor, "seed");
    EXPECT_EQ (seedParam.convertFrom0to1 (stacks.undo.front().values[8]), 2.0f);
    EXPECT_EQ (seedParam.convertFrom0to1 (stacks.undo.back().values[8]), 129.0f);
}

TEST_F (UndoTest, RedoAfterACheckpointThatChangedNothingStaysWithinTheCapacity)
{
    // An undo, a checkpoint that changes nothing (the redo step stays) and a redo each add a step:
    // repeated, they would grow the history without bound.
    for (int seed = 1; seed <= 128; ++seed)
    {
        automate (processor, "seed", (float) seed);
        history.checkpoint();
    }
    automate (processor, "seed", 500.0f);
    for (int round = 0; round < 5; ++round)
    {
        history.undo();
        history.checkpoint();
        ASSERT_FALSE (stacks.redo.empty());
        history.redo();
        EXPECT_LE ((int) stacks.undo.size(), history.capacity);
    }
    EXPECT_EQ (param (processor, "seed").convertFrom0to1 (history.capture().values[8]), 500.0f);
}

TEST_F (UndoTest, KnobGestureRecordsTheSettingsBeforeTheChange)
{
    edit (processor, "chance", 0.5f);
    ASSERT_EQ (stacks.undo.size(), 1u);
    EXPECT_FLOAT_EQ (stacks.undo[0].values[0], 0.35f);
    EXPECT_EQ (stacks.undo[0].tag, "program:0");

    history.undo();
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    ASSERT_EQ (stacks.redo.size(), 1u);
    history.redo();
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.5f);
}

TEST_F (UndoTest, AGestureThatChangesNothingIsSkippedByTheNextUndo)
{
    edit (processor, "chance", 0.5f);
    auto& length = param (processor, "length");
    length.beginChangeGesture(); // pressed and released without moving
    length.endChangeGesture();
    ASSERT_EQ (stacks.undo.size(), 2u);
    EXPECT_EQ (stacks.undo[1], history.capture());
    EXPECT_EQ (history.firstDifferentFromNow(), 0);

    history.undo();
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    EXPECT_TRUE (stacks.undo.empty());
}

TEST_F (UndoTest, UndoThenRedoBringsBackTheSettingsAndTheirPresetTag)
{
    processor.setCurrentProgram (3);
    processor.setUserPresetName ("Mine");
    edit (processor, "damage", 0.9f);
    processor.setCurrentProgram (7);
    ASSERT_EQ (processor.presetTag(), "program:7");

    history.undo();
    EXPECT_EQ (processor.presetTag(), "user:Mine");
    EXPECT_FLOAT_EQ (plain (processor, "damage"), 0.9f);

    history.redo();
    EXPECT_EQ (processor.presetTag(), "program:7");
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (plain (processor, "type"), 1.0f); // CD Skip

    history.undo();
    history.undo();
    EXPECT_EQ (processor.presetTag(), "user:Mine");
    EXPECT_FLOAT_EQ (plain (processor, "damage"), 1.0f); // Failing Phone Line
    history.undo();
    EXPECT_EQ (processor.presetTag(), "program:0");
    EXPECT_EQ (values (processor), values (*std::make_unique<HLVDProcessor>()));
}

TEST_F (UndoTest, AnEditAfterUndoDropsTheRedoSteps)
{
    edit (processor, "chance", 0.5f);
    history.undo();
    ASSERT_EQ (stacks.redo.size(), 1u);

    edit (processor, "damage", 0.1f);
    history.redo();
    EXPECT_TRUE (stacks.redo.empty());
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    EXPECT_FLOAT_EQ (plain (processor, "damage"), 0.1f);
    EXPECT_FALSE (history.canRedo());
}

TEST_F (UndoTest, AutomationBetweenUndosReturnsToTheLatestStepThatDiffersAndDropsRedo)
{
    edit (processor, "chance", 0.5f);
    edit (processor, "chance", 0.6f);
    edit (processor, "chance", 0.7f);
    history.undo(); // live 0.6, redo holds 0.7
    ASSERT_EQ (stacks.redo.size(), 1u);
    EXPECT_TRUE (history.canRedo());

    automate (processor, "chance", 0.5f); // now equals the most recent remaining step
    EXPECT_FALSE (history.canRedo());
    history.undo();

    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    EXPECT_TRUE (stacks.undo.empty());
    ASSERT_EQ (stacks.redo.size(), 1u); // only the automated settings, the old 0.7 is gone
    EXPECT_FLOAT_EQ (stacks.redo[0].values[0], 0.5f);
}

TEST_F (UndoTest, ClearLeavesNothingToUndoOrRedo)
{
    edit (processor, "chance", 0.5f);
    edit (processor, "chance", 0.6f);
    history.undo();
    history.clear();
    EXPECT_TRUE (stacks.now.isEmpty());
    EXPECT_FALSE (history.canUndo());

    history.undo();
    history.redo();
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.5f);
}

TEST_F (UndoTest, GesturesRecordNoStepWhileSuppressedOrOffTheMessageThread)
{
    {
        const hlvd::UndoHistory::ScopedSuppress quiet (history);
        edit (processor, "chance", 0.5f);
    }
    std::thread host ([this] { edit (processor, "damage", 0.2f); });
    host.join();
    automate (processor, "mix", 0.3f);
    EXPECT_TRUE (stacks.undo.empty());
}

TEST_F (UndoTest, ApplyCoversOnlyTheCommonLengthAndSendsOnlyDifferences)
{
    HostSpy spy (processor);
    auto target = history.capture();
    target.values.resize (3);
    target.values[1] = 0.9f;
    target.tag = "user:Short";
    history.apply (target);

    EXPECT_EQ (spy.changed, std::vector<int>{1});
    EXPECT_EQ (spy.gestures, 1);
    EXPECT_EQ (processor.getUserPresetName(), "Short");
    EXPECT_TRUE (stacks.undo.empty()); // its own gestures take no checkpoint
}

TEST_F (UndoTest, AGestureWhileAHostThreadHoldsTheSettingsNeitherWaitsNorRecords)
{
    juce::WaitableEvent held, editDone;
    std::thread host (
        [&]
        {
            const juce::ScopedLock sl (history.lock); // as a state restore would
            held.signal();
            editDone.wait (10000); // if the gesture waited for the lock, it records a step after this
        });
    held.wait();
    edit (processor, "chance", 0.5f);
    editDone.signal();
    host.join();

    EXPECT_TRUE (stacks.undo.empty());
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.5f);
}
