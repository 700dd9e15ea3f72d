// A host that hands the processor audio before it has prepared it.
#include "PluginTestSupport.h"

#include <random>

using namespace plugintest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> noiseBlock (unsigned seed)
{
    juce::AudioBuffer<float> buffer (2, block);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            buffer.setSample (ch, i, dist (rng));
    return buffer;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}
} // namespace

TEST (ProcessorLifecycle, BlocksBeforePrepareToPlayPassUntouchedAndTheHeldNoteCarriesOn)
{
    HLVDProcessor early;
    automate (early, "chance", 1.0f);

    // Before any preparation: a note-on and a controller message.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 200);
    const auto input = noiseBlock (5);
    for (int round = 0; round < 3; ++round)
    {
        auto buffer = input;
        early.processBlock (buffer, midi);
        ASSERT_TRUE (sameSamples (buffer, input)) << round;
        midi.clear();
    }
    EXPECT_EQ (early.getEngine().outPeakMax.load(), 0.0f);

    // Once prepared it renders exactly like a fresh instance whose trigger is on: the note held
    // before is still held, and nothing else of the early blocks is left.
    HLVDProcessor fresh;
    automate (fresh, "chance", 1.0f);
    automate (fresh, "trigger", 1.0f);
    for (auto* p : {&early, &fresh})
    {
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
    }
    for (unsigned b = 0; b < 20; ++b)
    {
        auto a = noiseBlock (b), c = noiseBlock (b);
        juce::MidiBuffer none;
        early.processBlock (a, none);
        fresh.processBlock (c, none);
        ASSERT_TRUE (sameSamples (a, c)) << "block " << b;
    }
}
