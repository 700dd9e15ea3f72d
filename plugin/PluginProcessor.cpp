#include "plugin/PluginProcessor.h"

#include <cmath>

namespace
{
enum RawIndex
{
    rawChance,
    rawLength,
    rawDamage,
    rawMix,
    rawType,
    rawTrigger,
    rawGrid,
    rawStereo,
    rawSeed,
    rawInput,
    rawOutput,
    rawBypass,
    rawNoise
};
} // namespace

juce::AudioProcessor::BusesProperties HLVDProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

HLVDProcessor::HLVDProcessor()
    : juce::AudioProcessor (makeBuses())
    , apvts (*this, nullptr, "HalvaneDropout", HLVDParams::createLayout())
    , history (*this, 128)
    , midiLearn (apvts)
{
    for (int i = 0; i < HLVDParams::numParameters; ++i)
        rawParams[(size_t) i] = apvts.getRawParameterValue (HLVDParams::ids[i]);

    setLatencySamples (0);

    // Set last: until now a snapshot carries no tag.
    history.getTag = [this] { return presetTag(); };
    history.applyTag = [this] (const juce::String& tag) { applyPresetTag (tag); };
}

HLVDProcessor::~HLVDProcessor() = default;

const juce::String HLVDProcessor::getName() const
{
    return "Halvane Dropout Effect";
}

void HLVDProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, juce::jmax (1, getTotalNumOutputChannels()));
}

void HLVDProcessor::releaseResources()
{
    engine.reset();
    heldNotes.fill (0);
    heldCount = 0;
}

DropoutSettings HLVDProcessor::readSettings() const
{
    const auto raw = [this] (int index) { return rawParams[(size_t) index]->load(); };

    DropoutSettings s;
    s.chance = raw (rawChance);
    s.length = raw (rawLength);
    s.damage = raw (rawDamage);
    s.noise = raw (rawNoise);
    s.mix = raw (rawMix);
    s.type = juce::jlimit (0, 5, (int) std::lroundf (raw (rawType)));
    s.trigger = raw (rawTrigger) > 0.5f;
    s.grid = juce::jlimit (0, 2, (int) std::lroundf (raw (rawGrid)));
    s.stereo = raw (rawStereo) > 0.5f;
    s.seed = juce::jmax (HLVDParams::minSeed, (int) juce::jmin ((long) HLVDParams::maxSeed, std::lroundf (raw (rawSeed))));
    s.inputDb = raw (rawInput);
    s.outputDb = raw (rawOutput);
    s.bypass = raw (rawBypass) > 0.5f;
    s.bpm = hostBpm;
    s.hasPosition = hasPosition;
    s.ppqPosition = ppqPosition;
    s.samplePosition = samplePosition;
    return s;
}

void HLVDProcessor::readHostPosition()
{
    hasPosition = false;

    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 1.0)
        hostBpm = *bpm;

    if (! position->getIsPlaying())
        return;

    const double rate = currentRate();
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue())
    {
        hasPosition = true;
        ppqPosition = *ppq;
        if (const auto samples = position->getTimeInSamples(); samples.hasValue())
            samplePosition = *samples;
        else
            samplePosition = std::llround (ppqPosition * 60.0 / hostBpm * rate);
    }
    else if (const auto samples = position->getTimeInSamples(); samples.hasValue())
    {
        hasPosition = true;
        samplePosition = *samples;
        ppqPosition = (double) samplePosition / rate * hostBpm / 60.0;
    }
}

double HLVDProcessor::currentRate() const
{
    // Before the host has told us a rate, position conversions still need a finite one.
    return getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
}

void HLVDProcessor::updateHeldNotes (const juce::MidiMessage& message)
{
    if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        heldNotes.fill (0);
        heldCount = 0;
        return;
    }

    const int index = (message.getChannel() - 1) * 128 + message.getNoteNumber();
    if (index < 0 || index >= (int) heldNotes.size())
        return;

    auto& entry = heldNotes[(size_t) index];
    if (message.isNoteOn (false))
    {
        if (entry == 0)
        {
            entry = 1;
            ++heldCount;
        }
    }
    else if (entry == 1)
    {
        entry = 0;
        --heldCount;
    }
}

void HLVDProcessor::renderPiece (juce::AudioBuffer<float>& piece, const DropoutSettings& settings, int)
{
    engine.process (piece, settings);
}

void HLVDProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    midiLearn.processMidi (midi);

    const int numSamples = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    readHostPosition();
    const DropoutSettings block = readSettings();

    const double rate = currentRate();
    int rendered = 0;

    const auto renderUpTo = [&] (int offset)
    {
        const int end = juce::jmax (rendered, juce::jmin (offset, numSamples));
        if (end <= rendered)
            return;

        DropoutSettings piece = block;
        piece.trigger = block.trigger || heldCount > 0;
        piece.samplePosition = block.samplePosition + rendered;
        piece.ppqPosition = block.ppqPosition + (double) rendered * block.bpm / 60.0 / rate;

        buffer.setNotClear();
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), rendered,
                                       end - rendered);
        renderPiece (view, piece, rendered);
        rendered = end;
    };

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const bool classified = message.isNoteOn (false) || message.isNoteOff (true) || message.isAllNotesOff()
                                || message.isAllSoundOff();
        if (! classified)
            continue;

        renderUpTo (metadata.samplePosition);
        updateHeldNotes (message);
    }

    renderUpTo (numSamples);
}

double HLVDProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool HLVDProcessor::acceptsMidi() const
{
    return true;
}

bool HLVDProcessor::producesMidi() const
{
    return false;
}

bool HLVDProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorParameter* HLVDProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* HLVDProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool HLVDProcessor::hasEditor() const
{
    return true;
}

int HLVDProcessor::getNumPrograms()
{
    return 1;
}

int HLVDProcessor::getCurrentProgram()
{
    return currentProgram;
}

void HLVDProcessor::setCurrentProgram (int index)
{
    if (index >= 0 && index < getNumPrograms())
        currentProgram = index;
}

const juce::String HLVDProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Init") : juce::String();
}

void HLVDProcessor::changeProgramName (int, const juce::String&) {}

juce::String HLVDProcessor::presetTag() const
{
    if (userPresetName.isNotEmpty())
        return "user:" + userPresetName;
    return "program:" + juce::String (currentProgram);
}

void HLVDProcessor::applyPresetTag (const juce::String& tag)
{
    if (tag.startsWith ("user:"))
    {
        userPresetName = tag.fromFirstOccurrenceOf ("user:", false, false);
    }
    else if (tag.startsWith ("program:"))
    {
        userPresetName.clear();
        const int n = tag.fromFirstOccurrenceOf ("program:", false, false).getIntValue();
        currentProgram = (n >= 0 && n < getNumPrograms()) ? n : 0;
    }
}

void HLVDProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void HLVDProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

bool HLVDProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HLVDProcessor();
}
