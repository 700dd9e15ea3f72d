#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Piece
{
    int start;
    int length;
    DropoutSettings settings;
};

/** Records the pieces the block road hands to the engine. */
class RecordingProcessor : public HLVDProcessor
{
public:
    std::vector<Piece> pieces;

protected:
    void renderPiece (juce::AudioBuffer<float>& piece, const DropoutSettings& settings,
                      int pieceStart) override
    {
        pieces.push_back ({pieceStart, piece.getNumSamples(), settings});
        HLVDProcessor::renderPiece (piece, settings, pieceStart);
    }
};

class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

struct BlockRoadTest : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    RecordingProcessor processor;
    FixedPlayHead head;
    juce::AudioBuffer<float> buffer{2, blockSize};

    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&head);
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    void run (const juce::MidiBuffer& midi, int numSamples = blockSize)
    {
        processor.pieces.clear();
        buffer.setSize (2, numSamples, false, false, true);
        buffer.clear();
        auto copy = midi;
        processor.processBlock (buffer, copy);
    }

    void run() { run (juce::MidiBuffer{}); }

    void setParam (const char* id, float plain)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    static juce::AudioPlayHead::PositionInfo playing (int64_t samples, double bpm)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / rate * bpm / 60.0);
        return info;
    }

    std::vector<std::pair<int, int>> spans() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& p : processor.pieces)
            out.emplace_back (p.start, p.length);
        return out;
    }

    std::vector<bool> triggers() const
    {
        std::vector<bool> out;
        for (const auto& p : processor.pieces)
            out.push_back (p.settings.trigger);
        return out;
    }
};

using Spans = std::vector<std::pair<int, int>>;
using Triggers = std::vector<bool>;
} // namespace

TEST_F (BlockRoadTest, BlockWithoutNotesIsOnePieceWithTheParameterTrigger)
{
    run();
    EXPECT_EQ (spans(), (Spans{{0, blockSize}}));
    EXPECT_EQ (triggers(), (Triggers{false}));

    setParam ("trigger", 1.0f);
    run();
    EXPECT_EQ (triggers(), (Triggers{true}));
}

TEST_F (BlockRoadTest, NoteSplitsTheBlockAndForcesTheTrigger)
{
    head.info = playing (96000, 120.0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 400); // not a split point
    run (midi);

    EXPECT_EQ (spans(), (Spans{{0, 100}, {100, 200}, {300, 212}}));
    EXPECT_EQ (triggers(), (Triggers{false, true, false}));

    const auto& p = processor.pieces;
    EXPECT_EQ (p[1].settings.samplePosition, 96100);
    EXPECT_EQ (p[2].settings.samplePosition, 96300);
    EXPECT_DOUBLE_EQ (p[0].settings.ppqPosition, 4.0);
    EXPECT_DOUBLE_EQ (p[2].settings.ppqPosition, 4.0 + 300.0 * 120.0 / 60.0 / rate);
}

TEST_F (BlockRoadTest, NoteOnAtSampleZeroForcesTheWholeBlock)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 90), 0);
    run (midi);
    EXPECT_EQ (spans(), (Spans{{0, blockSize}}));
    EXPECT_EQ (triggers(), (Triggers{true}));

    run(); // still held in the next block
    EXPECT_EQ (triggers(), (Triggers{true}));
}

TEST_F (BlockRoadTest, NoteReleaseRules)
{
    const struct
    {
        const char* name;
        std::vector<juce::MidiMessage> messages;
        bool heldAfter;
    } cases[] = {
        {"velocity-0 note-on releases",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage (0x90, 60, 0)},
         false},
        {"repeated note-on needs one note-off",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (1, 60, (juce::uint8) 80), juce::MidiMessage::noteOff (1, 60)},
         false},
        {"all-notes-off on another channel",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (2, 61, (juce::uint8) 100), juce::MidiMessage::allNotesOff (5)},
         false},
        {"all-sound-off",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::allSoundOff (9)},
         false},
        {"note-off of another note keeps the held one",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 61)},
         true},
        {"same note on another channel is another note",
         {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 60)},
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.releaseResources();
        juce::MidiBuffer midi;
        int t = 10;
        for (const auto& m : c.messages)
            midi.addEvent (m, t += 10);
        run (midi);
        run();
        EXPECT_EQ (triggers(), (Triggers{c.heldAfter}));
    }
}

TEST_F (BlockRoadTest, EventsBeyondTheBlockEndStillChangeTheHeldNotes)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 700);
    run (midi);
    EXPECT_EQ (spans(), (Spans{{0, blockSize}}));
    EXPECT_EQ (triggers(), (Triggers{false}));
    run();
    EXPECT_EQ (triggers(), (Triggers{true}));
}

TEST_F (BlockRoadTest, MalformedNoteNumberSplitsButHoldsNothing)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage (0x9f, 200, 100), 50); // channel 16, note byte out of range
    run (midi);
    EXPECT_EQ (spans(), (Spans{{0, 50}, {50, 462}}));
    EXPECT_EQ (triggers(), (Triggers{false, false}));
}

TEST_F (BlockRoadTest, ReleaseResourcesClearsHeldNotes)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    run (midi);
    processor.releaseResources();
    processor.prepareToPlay (rate, blockSize);
    run();
    EXPECT_EQ (triggers(), (Triggers{false}));
}

TEST_F (BlockRoadTest, HostPositionRules)
{
    // Stopped: no position, but the tempo is still taken.
    auto stopped = playing (4800, 90.0);
    stopped.setIsPlaying (false);
    head.info = stopped;
    run();
    EXPECT_FALSE (processor.pieces[0].settings.hasPosition);
    EXPECT_DOUBLE_EQ (processor.pieces[0].settings.bpm, 90.0);

    // A tempo of 1 BPM or less is ignored.
    juce::AudioPlayHead::PositionInfo samplesOnly;
    samplesOnly.setIsPlaying (true);
    samplesOnly.setBpm (1.0);
    samplesOnly.setTimeInSamples (24000);
    head.info = samplesOnly;
    run();
    const auto& s = processor.pieces[0].settings;
    EXPECT_TRUE (s.hasPosition);
    EXPECT_DOUBLE_EQ (s.bpm, 90.0);
    EXPECT_EQ (s.samplePosition, 24000);
    EXPECT_DOUBLE_EQ (s.ppqPosition, 24000.0 / rate * 90.0 / 60.0);

    // Quarter notes only: the sample position is derived from them.
    juce::AudioPlayHead::PositionInfo ppqOnly;
    ppqOnly.setIsPlaying (true);
    ppqOnly.setPpqPosition (3.0);
    head.info = ppqOnly;
    run();
    EXPECT_EQ (processor.pieces[0].settings.samplePosition, std::llround (3.0 * 60.0 / 90.0 * rate));

    // No play head at all.
    processor.setPlayHead (nullptr);
    run();
    EXPECT_FALSE (processor.pieces[0].settings.hasPosition);
}

TEST_F (BlockRoadTest, APieceAfterTheEndOfThePositionRangeStartsWhereTheCountWrapsRound)
{
    // A note splits the block 100 samples past the largest position a host can send.
    head.info = playing (std::numeric_limits<int64_t>::max() - 99, 120.0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 200);
    run (midi);
    ASSERT_EQ (spans(), (Spans{{0, 200}, {200, blockSize - 200}}));
    EXPECT_EQ (processor.pieces[1].settings.samplePosition, std::numeric_limits<int64_t>::min() + 100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST (ProcessorSettings, SampleTimeOnlyHostUsesTheDefaultTempo)
{
    RecordingProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);
    FixedPlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (44100);
    head.info = info;
    processor.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);

    ASSERT_EQ (processor.pieces.size(), 1u);
    EXPECT_DOUBLE_EQ (processor.pieces[0].settings.bpm, 120.0);
    EXPECT_DOUBLE_EQ (processor.pieces[0].settings.ppqPosition, 2.0);
}

TEST (ProcessorSettings, RawValuesAreClampedAndRounded)
{
    HLVDProcessor processor;
    auto& tree = processor.getParameterTree();
    const auto setRaw = [&] (const char* id, float v) { tree.getRawParameterValue (id)->store (v); };

    const DropoutSettings defaults = processor.readSettings();
    EXPECT_FLOAT_EQ (defaults.chance, 0.35f);
    EXPECT_FLOAT_EQ (defaults.length, 100.0f);
    EXPECT_EQ (defaults.seed, 1);
    EXPECT_FALSE (defaults.bypass);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* id;
        float raw;
        int DropoutSettings::*field;
        int expected;
    } cases[] = {
        {"seed", 0.4f, &DropoutSettings::seed, 1},
        {"seed", 9999.6f, &DropoutSettings::seed, 9999},
        {"seed", -50.0f, &DropoutSettings::seed, 1},
        {"seed", 1e9f, &DropoutSettings::seed, 9999},
        {"type", 2.5f, &DropoutSettings::type, 3},
        {"type", 9.0f, &DropoutSettings::type, 5},
        {"type", -1.0f, &DropoutSettings::type, 0},
        {"grid", 1.5f, &DropoutSettings::grid, 2},
        {"grid", 7.0f, &DropoutSettings::grid, 2},
        // Beyond the range of an int: clamped before the conversion, never wrapped.
        {"type", 3.0e9f, &DropoutSettings::type, 5},
        {"type", -3.0e9f, &DropoutSettings::type, 0},
        {"grid", 3.0e9f, &DropoutSettings::grid, 2},
        {"seed", 3.0e9f, &DropoutSettings::seed, 9999},
        {"seed", -3.0e9f, &DropoutSettings::seed, 1},
        {"type", nan, &DropoutSettings::type, 0},
        {"grid", nan, &DropoutSettings::grid, 0},
        {"seed", nan, &DropoutSettings::seed, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + juce::String (c.raw));
        setRaw (c.id, c.raw);
        EXPECT_EQ (processor.readSettings().*(c.field), c.expected);
    }

    setRaw ("trigger", 0.5f);
    EXPECT_FALSE (processor.readSettings().trigger); // strictly above one half
    setRaw ("stereo", 0.51f);
    EXPECT_TRUE (processor.readSettings().stereo);
    setRaw ("input", 7.25f);
    EXPECT_FLOAT_EQ (processor.readSettings().inputDb, 7.25f);
}

TEST (ProcessorBuses, MonoOrStereoWithMatchingInput)
{
    HLVDProcessor processor;
    using Set = juce::AudioChannelSet;
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
}

TEST (ProcessorIdentity, HostFacingBasics)
{
    HLVDProcessor processor;
    EXPECT_EQ (processor.getName(), "Halvane Dropout Effect");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), processor.getParameterTree().getParameter ("bypass"));
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_TRUE (processor.hasEditor());
}
