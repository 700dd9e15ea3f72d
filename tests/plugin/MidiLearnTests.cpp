#include "PluginTestSupport.h"

#include <limits>

using namespace plugintest;
using State = MidiLearnManager::State;

namespace
{
struct MidiLearnTest : ::testing::Test
{
    HLVDProcessor processor;
    MidiLearnManager& learn = processor.getMidiLearn();
    std::vector<State> seen;

    void SetUp() override
    {
        learn.onStateChanged = [this] { seen.push_back (learn.getState()); };
    }

    void controller (int channel, int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
        learn.processMidi (midi);
    }

    /** The whole learn gesture as the editor drives it. */
    void learnMapping (int channel, int number, const juce::String& paramID)
    {
        learn.startLearn();
        controller (channel, number, 1);
        learn.timerCallback();
        learn.completeLearn (paramID);
    }

    std::vector<std::tuple<int, int, juce::String>> mappings() const
    {
        std::vector<std::tuple<int, int, juce::String>> result;
        for (const auto& m : learn.getMappings())
            result.emplace_back (m.cc, m.channel, m.paramID);
        return result;
    }

    juce::ValueTree savedMappings()
    {
        return processor.getParameterTree().state.getChildWithName ("MIDI_MAPPINGS");
    }
};
} // namespace

TEST_F (MidiLearnTest, LearnRunsFromLearningThroughCapturedToLearned)
{
    learn.completeLearn ("mix"); // nothing captured yet
    EXPECT_TRUE (learn.getMappings().empty());

    learn.startLearn();
    controller (3, 7, 100);
    controller (3, 9, 100); // the first controller after startLearn wins
    EXPECT_EQ (learn.getState(), State::learning) << "the capture waits for the timer";

    learn.timerCallback();
    EXPECT_EQ (learn.getState(), State::captured);
    learn.completeLearn ("");
    EXPECT_EQ (learn.getState(), State::captured);

    learn.completeLearn ("mix");
    EXPECT_EQ (learn.getState(), State::learned);
    EXPECT_EQ (mappings(), (decltype (mappings()){{7, 3, "mix"}}));
    EXPECT_EQ (seen, (std::vector<State>{State::learning, State::captured, State::learned}));

    int cc = -1, channel = -1;
    EXPECT_TRUE (learn.getMappingFor ("mix", cc, channel));
    EXPECT_EQ (cc, 7);
    EXPECT_EQ (channel, 3);
    cc = channel = 99;
    EXPECT_FALSE (learn.getMappingFor ("chance", cc, channel));
    EXPECT_EQ (cc, 99);

    learn.cancel();
    EXPECT_EQ (learn.getState(), State::idle);
    EXPECT_EQ (mappings().size(), 1u);

    const auto saved = savedMappings();
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ ((int) saved.getChild (0).getProperty ("cc"), 7);
    EXPECT_EQ ((int) saved.getChild (0).getProperty ("ch"), 3);
    EXPECT_EQ (saved.getChild (0).getProperty ("param").toString(), "mix");
}

TEST_F (MidiLearnTest, ALearnWaitsPastChannelModeMessagesForARealController)
{
    learn.startLearn();
    // What a host sends at a transport stop, on every channel, in one block and then another.
    juce::MidiBuffer stop;
    for (int channel = 1; channel <= 16; ++channel)
        for (int number = 120; number <= 127; ++number)
            stop.addEvent (juce::MidiMessage::controllerEvent (channel, number, 0), 0);
    learn.processMidi (stop);
    learn.timerCallback();
    EXPECT_EQ (learn.getState(), State::learning);

    stop.addEvent (juce::MidiMessage::controllerEvent (2, 119, 5), 1);
    learn.processMidi (stop);
    learn.timerCallback();
    learn.completeLearn ("damage");
    EXPECT_EQ (mappings(), (decltype (mappings()){{119, 2, "damage"}}));
}

TEST_F (MidiLearnTest, TheEditorCanCompleteFromInsideTheStateCallback)
{
    learn.onStateChanged = [this]
    {
        seen.push_back (learn.getState());
        if (learn.getState() == State::captured)
            learn.completeLearn ("damage");
    };
    learn.startLearn();
    controller (1, 20, 5);
    learn.timerCallback();
    EXPECT_EQ (learn.getState(), State::learned);
    EXPECT_EQ (seen, (std::vector<State>{State::learning, State::captured, State::learned}));
}

TEST_F (MidiLearnTest, LearningRemovesClashesOfControllerAndOfParameter)
{
    learnMapping (1, 7, "chance");
    learnMapping (2, 7, "mix"); // same number, other channel: both stay
    learnMapping (1, 7, "damage");
    EXPECT_EQ (mappings(), (decltype (mappings()){{7, 2, "mix"}, {7, 1, "damage"}}));

    learnMapping (1, 8, "damage");
    EXPECT_EQ (mappings(), (decltype (mappings()){{7, 2, "mix"}, {8, 1, "damage"}}));

    controller (2, 7, 0);
    controller (1, 8, 127);
    controller (1, 7, 127); // no longer mapped
    learn.timerCallback();
    EXPECT_EQ (param (processor, "mix").getValue(), 0.0f);
    EXPECT_EQ (param (processor, "damage").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
}

TEST_F (MidiLearnTest, ControllerValuesMapOntoTheWholeNormalisedRange)
{
    learnMapping (5, 1, "output");
    auto& output = param (processor, "output");
    for (const auto& [value, expected] : {std::pair{0, 0.0f}, {64, 64.0f / 127.0f}, {127, 1.0f}})
    {
        SCOPED_TRACE (value);
        controller (5, 1, value);
        EXPECT_NE (output.getValue(), expected) << "nothing moves before the timer";
        learn.timerCallback();
        EXPECT_EQ (output.getValue(), expected);
    }
}

TEST_F (MidiLearnTest, MappedControllersAreSilentWhileLearningButNotOnceCaptured)
{
    learnMapping (1, 7, "chance");
    auto& chance = param (processor, "chance");

    learn.startLearn();
    controller (1, 7, 127);
    learn.timerCallback();
    EXPECT_EQ (learn.getState(), State::captured);
    EXPECT_FLOAT_EQ (chance.getValue(), 0.35f);

    controller (1, 7, 0);
    learn.timerCallback();
    EXPECT_EQ (chance.getValue(), 0.0f);

    learn.startLearn();
    learn.cancel();
    controller (1, 7, 127);
    learn.timerCallback();
    EXPECT_EQ (chance.getValue(), 1.0f);
}

TEST_F (MidiLearnTest, AFullQueueDropsTheNewestValues)
{
    learnMapping (1, 7, "noise");
    HostSpy spy (processor);

    juce::MidiBuffer midi;
    for (int i = 0; i < 600; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i);
    learn.processMidi (midi);
    learn.timerCallback();

    EXPECT_EQ (spy.changed.size(), 511u);
    EXPECT_EQ (param (processor, "noise").getValue(), (float) (510 % 128) / 127.0f);

    controller (1, 7, 127); // room again once the timer emptied the queue
    learn.timerCallback();
    EXPECT_EQ (param (processor, "noise").getValue(), 1.0f);
}

TEST_F (MidiLearnTest, RestoredMappingsAreTakenAsTheyAreAndTheLaterOneDrives)
{
    auto state = processor.getParameterTree().copyState();
    auto saved = juce::ValueTree ("MIDI_MAPPINGS");
    const auto map = [] (juce::var cc, juce::var ch, juce::var id)
    {
        juce::ValueTree m ("MAP");
        m.setProperty ("cc", cc, nullptr);
        m.setProperty ("ch", ch, nullptr);
        m.setProperty ("param", id, nullptr);
        return m;
    };
    saved.appendChild (map (10, 1, "chance"), nullptr);
    saved.appendChild (map (10, 1, "damage"), nullptr);
    saved.appendChild (map (11, 17, "mix"), nullptr);
    saved.appendChild (map (12, 1, "nothing"), nullptr);
    saved.appendChild (juce::ValueTree ("ODD"), nullptr);
    saved.appendChild (map ("4294967305", 1, "noise"), nullptr); // 2^32 + 9: no wrapping onto CC 9
    saved.appendChild (map (121, 2, "length"), nullptr);         // a controller a learn never takes
    state.appendChild (saved, nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    loadState (processor, block);

    EXPECT_EQ (mappings(), (decltype (mappings()){{10, 1, "chance"},
                                                  {10, 1, "damage"},
                                                  {11, 17, "mix"},
                                                  {12, 1, "nothing"},
                                                  {-1, -1, ""},
                                                  {std::numeric_limits<int>::max(), 1, "noise"},
                                                  {121, 2, "length"}}));

    controller (1, 10, 0);
    controller (1, 9, 0);
    controller (2, 121, 127);
    learn.timerCallback();
    EXPECT_EQ (param (processor, "length").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "noise"), 0.5f);
    EXPECT_EQ (param (processor, "damage").getValue(), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.35f);
    EXPECT_EQ (learn.getState(), State::idle);
}

TEST_F (MidiLearnTest, ClearingWritesAnEmptyChildAndRemovingNothingWritesNothing)
{
    learn.removeMapping ("chance");
    EXPECT_FALSE (savedMappings().isValid());

    learnMapping (1, 7, "chance");
    learnMapping (1, 8, "mix");
    learn.removeMapping ("chance");
    EXPECT_EQ (savedMappings().getNumChildren(), 1);

    learn.clearAllMappings();
    EXPECT_TRUE (learn.getMappings().empty());
    ASSERT_TRUE (savedMappings().isValid());
    EXPECT_EQ (savedMappings().getNumChildren(), 0);
    int children = 0;
    for (const auto& child : processor.getParameterTree().state)
        children += child.hasType ("MIDI_MAPPINGS") ? 1 : 0;
    EXPECT_EQ (children, 1) << "one MIDI_MAPPINGS child, however often it was saved";

    controller (1, 8, 0);
    learn.timerCallback();
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 1.0f);
}

TEST_F (MidiLearnTest, OnlyTheFirstStoredMappingsCountAndASaveRemovesThemAll)
{
    auto state = processor.getParameterTree().copyState();
    for (const auto& [cc, id] : {std::pair{5, "mix"}, {6, "damage"}})
    {
        juce::ValueTree saved ("MIDI_MAPPINGS");
        juce::ValueTree m ("MAP");
        m.setProperty ("cc", cc, nullptr);
        m.setProperty ("ch", 1, nullptr);
        m.setProperty ("param", id, nullptr);
        saved.appendChild (m, nullptr);
        state.appendChild (saved, nullptr);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    loadState (processor, block);
    EXPECT_EQ (mappings(), (decltype (mappings()){{5, 1, "mix"}}));

    learnMapping (1, 9, "noise");
    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    int children = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("MIDI_MAPPINGS"))
    {
        juce::ignoreUnused (child);
        ++children;
    }
    EXPECT_EQ (children, 1);

    HLVDProcessor reloaded;
    loadState (reloaded, saved);
    std::vector<std::tuple<int, int, juce::String>> restored;
    for (const auto& m : reloaded.getMidiLearn().getMappings())
        restored.emplace_back (m.cc, m.channel, m.paramID);
    EXPECT_EQ (restored, (decltype (restored){{5, 1, "mix"}, {9, 1, "noise"}}));
}
