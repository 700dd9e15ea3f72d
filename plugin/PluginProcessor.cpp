#include "plugin/PluginProcessor.h"

#include "editor/TesselEditor.h"

#include "plugin/ExactParameter.h"
#include "plugin/Presets.h"
#include "plugin/UntrustedNumber.h"
#include "plugin/UntrustedXml.h"

#include <charconv>
#include <cmath>
#include <optional>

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

// The parameter tree's state type. Read from here, never from the tree, whose handle a host thread
// may be replacing.
const juce::Identifier stateType ("HalvaneDropout");
const juce::Identifier programProperty ("program");
const juce::Identifier compareType ("COMPARE");
const juce::Identifier activeProperty ("active");
const juce::Identifier otherType ("OTHER");
const juce::Identifier presetProperty ("preset");
const juce::Identifier valueType ("P");
const juce::Identifier idProperty ("id");
const juce::Identifier vProperty ("v");
const juce::Identifier paramType ("PARAM");
const juce::Identifier paramValueProperty ("value");
const juce::Identifier mappingsType ("MIDI_MAPPINGS");

juce::String idOf (const juce::AudioProcessorParameter& p)
{
    if (auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&p))
        return withID->getParameterID();
    return {};
}

/** A plain value from outside, made safe: no number or NaN takes the default, anything else is
    clamped into the parameter's range before it is normalised (the length mapping's logarithm has no
    answer below it). */
float normalisedFromPlain (const juce::RangedAudioParameter& p, std::optional<double> plain)
{
    if (!plain.has_value() || std::isnan (*plain))
        return p.getDefaultValue();
    const auto& range = p.getNormalisableRange();
    return p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, *plain));
}

/** A raw value as an index lo..hi: clamped while still a float, so that no value converts beyond an
    int's range; NaN gives lo. */
int clampedIndex (float raw, int lo, int hi)
{
    if (!(raw > (float) lo))
        return lo;
    if (raw >= (float) hi)
        return hi;
    return (int) std::lroundf (raw);
}

/** The shortest text that reads back as exactly `value`. */
juce::String exactText (double value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

/** The plain value a state stores for a parameter, as text: the number the parameter tree writes
    when it reads back as the very normalised value the parameter holds, else the unsnapped plain
    value with every digit a double needs. So states keep their usual numbers, and a host gets back
    bit for bit what it saved. */
juce::String storedText (const hlvd::ExactParameter& p)
{
    const float normalised = p.getValue();
    const auto usual = juce::var ((double) p.convertFrom0to1 (normalised)).toString();
    const auto read = hlvd::readUntrustedNumber (usual);
    if (read.has_value() && p.normalisedFromStored (*read) == normalised)
        return usual;
    return exactText (p.storedPlain (normalised));
}

/** The value of the last PARAM child for `id`, the one the parameter tree takes; null when it has
    none. */
const juce::var* storedValue (const juce::ValueTree& state, const juce::String& id)
{
    const juce::var* found = nullptr;
    for (const auto& child : state)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            found = child.getPropertyPointer (paramValueProperty);
    return found;
}

/** Sets a parameter inside its own gesture, telling the host. */
void setWithGesture (juce::AudioProcessorParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

} // namespace

juce::AudioProcessor::BusesProperties HLVDProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

HLVDProcessor::HLVDProcessor()
    : juce::AudioProcessor (makeBuses())
    , apvts (*this, nullptr, stateType, HLVDParams::createLayout())
    , history (*this, 128, settingsLock)
    , midiLearn (apvts, treeLock)
    , hostAnnouncer (*this)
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
    s.type = clampedIndex (raw (rawType), 0, 5);
    s.trigger = raw (rawTrigger) > 0.5f;
    s.grid = clampedIndex (raw (rawGrid), 0, 2);
    s.stereo = raw (rawStereo) > 0.5f;
    s.seed = clampedIndex (raw (rawSeed), HLVDParams::minSeed, HLVDParams::maxSeed);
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
        piece.samplePosition = advancedPosition (block.samplePosition, rendered);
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
    return new TesselEditor (*this);
}

bool HLVDProcessor::hasEditor() const
{
    return true;
}

int HLVDProcessor::getNumPrograms()
{
    return (int) HLVDPresets::all().size();
}

int HLVDProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void HLVDProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    const juce::ScopedLock sl (settingsLock);
    // A host may load a program on its own thread; only the user's own actions become undo steps.
    if (juce::MessageManager::existsAndIsCurrentThread())
        history.checkpoint();

    const auto before = parameterValues();
    {
        const hlvd::UndoHistory::ScopedSuppress quiet (history);
        currentProgram = index;
        userPresetName.clear();
        HLVDPresets::apply (HLVDPresets::all()[(size_t) index], apvts);
    }
    // The host may not have heard the changes just made (see HostAnnouncer). A host that selected
    // the program from another thread is still inside its call to the program parameter, which
    // takes the new number once this returns; reporting the program from the message thread
    // meanwhile would race with that call, so only a change made on the message thread reports it.
    hostAnnouncer.announce (changedSince (before), juce::MessageManager::existsAndIsCurrentThread());
}

const juce::String HLVDProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};
    return HLVDPresets::all()[(size_t) index].name;
}

void HLVDProcessor::changeProgramName (int, const juce::String&) {}

void HLVDProcessor::resetToDefaults()
{
    const juce::ScopedLock sl (settingsLock);
    history.checkpoint();

    const auto before = parameterValues();
    {
        const hlvd::UndoHistory::ScopedSuppress quiet (history);
        currentProgram = 0;
        userPresetName.clear();
        HLVDPresets::apply (HLVDPresets::all().front(), apvts);

        if (auto* seed = apvts.getParameter ("seed");
            std::abs (seed->getValue() - seed->getDefaultValue()) > 1.0e-7f)
            setWithGesture (*seed, seed->getDefaultValue());
    }
    hostAnnouncer.announce (changedSince (before), true);
}

HLVDProcessor::ParameterValues HLVDProcessor::parameterValues() const
{
    ParameterValues values{};
    const auto& params = getParameters();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = params[(int) i]->getValue();
    return values;
}

std::uint32_t HLVDProcessor::changedSince (const ParameterValues& before) const
{
    const auto now = parameterValues();
    std::uint32_t bits = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (!(now[i] == before[i]))
            bits |= std::uint32_t{1} << i;
    return bits;
}

juce::String HLVDProcessor::presetTag() const
{
    const juce::ScopedLock sl (settingsLock);
    if (userPresetName.isNotEmpty())
        return "user:" + userPresetName;
    return "program:" + juce::String (currentProgram.load());
}

void HLVDProcessor::applyPresetTag (const juce::String& tag)
{
    const juce::ScopedLock sl (settingsLock);
    if (tag.startsWith ("user:"))
    {
        userPresetName = tag.fromFirstOccurrenceOf ("user:", false, false);
    }
    else if (tag.startsWith ("program:"))
    {
        userPresetName.clear();
        // A tag may come from a stored state: read as any outside number.
        const auto digits = tag.fromFirstOccurrenceOf ("program:", false, false);
        const int n = hlvd::readUntrustedInteger (digits).value_or (0);
        currentProgram = (n >= 0 && n < getNumPrograms()) ? n : 0;
    }
}

juce::String HLVDProcessor::getUserPresetName() const
{
    const juce::ScopedLock sl (settingsLock);
    return userPresetName;
}

void HLVDProcessor::setUserPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (settingsLock);
    userPresetName = name;
}

hlvd::Snapshot HLVDProcessor::getOtherSlot() const
{
    const juce::ScopedLock sl (compareLock);
    return otherSlot;
}

hlvd::UndoHistory::Stacks HLVDProcessor::getOtherStacks() const
{
    const juce::ScopedLock sl (settingsLock);
    return otherStacks;
}

void HLVDProcessor::selectCompareSlot (Slot slot)
{
    const juce::ScopedLock sl (settingsLock);
    if (slot == compareSlot.load())
        return;

    auto cur = history.capture();
    hlvd::Snapshot target;
    {
        const juce::ScopedLock cl (compareLock);
        target = otherSlot.isEmpty() ? cur : otherSlot;
        otherSlot = std::move (cur);
        compareSlot = slot;
    }

    std::swap (history.stacks, otherStacks);

    const hlvd::UndoHistory::ScopedSuppress quiet (history);
    history.apply (target);
}

void HLVDProcessor::copyAToB()
{
    const juce::ScopedLock sl (settingsLock);
    auto cur = history.capture();

    if (compareSlot.load() == Slot::B)
    {
        hlvd::Snapshot a;
        {
            const juce::ScopedLock cl (compareLock);
            a = otherSlot;
        }
        if (! a.isEmpty() && a != cur)
        {
            history.checkpoint();
            const hlvd::UndoHistory::ScopedSuppress quiet (history);
            history.apply (a);
        }
        return;
    }

    hlvd::Snapshot oldB;
    {
        const juce::ScopedLock cl (compareLock);
        oldB = otherSlot;
        otherSlot = cur;
    }

    if (! oldB.isEmpty() && oldB != cur)
    {
        otherStacks.undo.push_back (std::move (oldB));
        if ((int) otherStacks.undo.size() > history.capacity)
            otherStacks.undo.erase (otherStacks.undo.begin());
    }
    otherStacks.redo.clear();
    otherStacks.now = std::move (cur);
}

juce::ValueTree HLVDProcessor::writeCompare() const
{
    const juce::ScopedLock cl (compareLock);
    juce::ValueTree compare (compareType);
    compare.setProperty (activeProperty, compareSlot.load() == Slot::B ? "B" : "A", nullptr);

    if (! otherSlot.isEmpty())
    {
        juce::ValueTree other (otherType);
        other.setProperty (presetProperty, otherSlot.tag, nullptr);

        const auto& params = getParameters();
        const auto n = juce::jmin ((size_t) params.size(), otherSlot.values.size());
        for (size_t i = 0; i < n; ++i)
        {
            const auto id = idOf (*params[(int) i]);
            if (id.isEmpty())
                continue;
            juce::ValueTree value (valueType);
            value.setProperty (idProperty, id, nullptr);
            value.setProperty (vProperty, (double) otherSlot.values[i], nullptr);
            other.appendChild (value, nullptr);
        }
        compare.appendChild (other, nullptr);
    }
    return compare;
}

void HLVDProcessor::readCompare (const juce::ValueTree& compare)
{
    hlvd::Snapshot snap;
    if (const auto other = compare.getChildWithName (otherType); other.isValid())
    {
        snap.tag = other.getProperty (presetProperty, juce::String()).toString();
        for (auto* p : getParameters())
        {
            float v = p->getDefaultValue();
            if (const auto id = idOf (*p); id.isNotEmpty())
                if (const auto child = other.getChildWithProperty (idProperty, id); child.isValid())
                    if (const auto* stored = child.getPropertyPointer (vProperty))
                        // A NaN would survive the clamp and reach the engine; it takes the default.
                        if (const auto d = hlvd::readUntrustedNumber (*stored);
                            d.has_value() && !std::isnan (*d))
                            v = (float) juce::jlimit (0.0, 1.0, *d);
            snap.values.push_back (v);
        }
    }

    const juce::ScopedLock cl (compareLock);
    otherSlot = std::move (snap);
    compareSlot = compare.getProperty (activeProperty).toString() == "B" ? Slot::B : Slot::A;
}

void HLVDProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        // Whole-settings operations (an A/B switch, an undo, a program, a restore) hold settingsLock
        // while they set one parameter after another: a save taken under it holds the settings from
        // before one of them or after it, never a mix.
        const juce::ScopedLock sl (settingsLock);
        {
            const juce::ScopedLock tl (treeLock);
            state = apvts.copyState();
        }
        state.setProperty (programProperty, (int) currentProgram.load(), nullptr);
        for (auto child : state)
            if (child.hasType (paramType))
                if (const auto* p = dynamic_cast<const hlvd::ExactParameter*> (
                        apvts.getParameter (child.getProperty (idProperty).toString())))
                    child.setProperty (paramValueProperty, storedText (*p), nullptr);
        state.appendChild (writeCompare(), nullptr);
    }

    if (const auto xml = state.createXml())
        hlvd::writeStateXml (*xml, destData);
}

void HLVDProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = hlvd::parseUntrustedState (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    const auto stored = juce::ValueTree::fromXml (*xml);
    if (!stored.isValid())
        return;

    const int program = hlvd::readUntrustedInteger (stored.getProperty (programProperty)).value_or (0);
    const auto compare = stored.getChildWithName (compareType);
    const auto tree = parameterStateFrom (stored);

    // The parameter tree writes its own single-precision numbers over the tree it is given.
    const auto storedPlains = tree.createCopy();

    const juce::ScopedLock sl (settingsLock);
    {
        const juce::ScopedLock tl (treeLock);
        apvts.replaceState (tree);
        currentProgram = (program >= 0 && program < getNumPrograms()) ? program : 0;

        // The tree took each value in single precision; the stored plain value, read in double
        // precision, gives back the very normalised value that was saved.
        for (auto* base : getParameters())
        {
            auto* p = dynamic_cast<hlvd::ExactParameter*> (base);
            if (p == nullptr)
                continue;
            if (const auto* plain = storedValue (storedPlains, p->getParameterID()))
            {
                const float target = p->normalisedFromStored ((double) *plain);
                if (target != p->getValue())
                    p->setValueNotifyingHost (target);
            }
        }

        midiLearn.restoreFromState();
    }

    readCompare (compare);
    history.clear();
    otherStacks = {};
}

juce::ValueTree HLVDProcessor::parameterStateFrom (const juce::ValueTree& stored) const
{
    // Only what is read reaches the parameter tree: a PARAM per parameter with its id and a number
    // the tree can read, and the first MIDI_MAPPINGS with what the mappings are made of. The tree
    // takes a value from any child that carries a parameter's id, and whatever else were kept would
    // be saved back: a later MIDI_MAPPINGS or a COMPARE, being first next time, would outlive every
    // later change, and names and attributes that nothing reads, together with those a save adds
    // ("program", a moved parameter's "value", the A/B data), could take the saved state past what
    // the reader accepts, so that the next load refused it whole. The tag test ignores case, but the
    // tree keeps our own type, so what we save next is what we would have saved anyway.
    juce::ValueTree tree (stateType);

    bool mappingsTaken = false;
    for (const auto& child : stored)
    {
        if (child.hasType (paramType))
        {
            const auto* p = apvts.getParameter (child.getProperty (idProperty).toString());
            if (p == nullptr)
                continue;
            juce::ValueTree param (paramType);
            param.setProperty (idProperty, p->getParameterID(), nullptr);
            if (const auto* value = child.getPropertyPointer (paramValueProperty))
            {
                const auto plain = hlvd::readUntrustedNumber (*value);
                const auto& range = p->getNormalisableRange();
                // A number inside the range is kept, anything else becomes what a restore makes of
                // it; either way the tree gets a number, never text for its own number reader.
                const double safe = plain.has_value() && *plain >= range.start && *plain <= range.end
                                        ? *plain
                                        : (double) p->convertFrom0to1 (normalisedFromPlain (*p, plain));
                param.setProperty (paramValueProperty, safe, nullptr);
            }
            tree.appendChild (param, nullptr);
        }
        else if (child.hasType (mappingsType) && !mappingsTaken)
        {
            mappingsTaken = true;
            tree.appendChild (MidiLearnManager::storedMappings (child), nullptr);
        }
    }
    return tree;
}

std::unique_ptr<juce::XmlElement> HLVDProcessor::userPresetXml()
{
    auto state = apvts.copyState();
    state.setProperty (programProperty, (int) currentProgram.load(), nullptr);
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (mappingsType))
            state.removeChild (i, nullptr);
    return state.createXml();
}

bool HLVDProcessor::loadUserPresetState (const juce::XmlElement& document, const juce::String& name)
{
    if (! document.getTagName().equalsIgnoreCase (stateType.toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (document);

    const juce::ScopedLock sl (settingsLock);
    history.checkpoint();

    {
        const hlvd::UndoHistory::ScopedSuppress quiet (history);
        for (auto* base : getParameters())
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
            if (p == nullptr)
                continue;
            const auto& id = p->getParameterID();
            if (id == "bypass" || id == "trigger")
                continue;

            const auto child = tree.getChildWithProperty (idProperty, id);
            const auto* stored = child.isValid() ? child.getPropertyPointer (paramValueProperty) : nullptr;
            if (id == "seed" && stored == nullptr)
                continue;

            const float target = stored != nullptr
                                     ? normalisedFromPlain (*p, hlvd::readUntrustedNumber (*stored))
                                     : p->getDefaultValue();
            if (std::abs (p->getValue() - target) > 1.0e-7f)
                setWithGesture (*p, target);
        }
    }

    const int program = hlvd::readUntrustedInteger (tree.getProperty (programProperty)).value_or (0);
    currentProgram = (program >= 0 && program < getNumPrograms()) ? program : 0;
    userPresetName = name;
    return true;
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
