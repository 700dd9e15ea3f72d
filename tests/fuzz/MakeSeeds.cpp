// Writes the seed corpora: real saved states (the framework's binary envelope around our XML) and
// real preset files, from a few processors set up the ways users set them up.
#include "FuzzSupport.h"

#include "plugin/PresetFile.h"

namespace
{
void set (HLVDProcessor& p, const char* id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void learn (HLVDProcessor& p, int channel, int cc, const char* id)
{
    auto& manager = p.getMidiLearn();
    manager.startLearn();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 0), 0);
    manager.processMidi (midi);
    manager.timerCallback();
    manager.completeLearn (id);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: hlvd_fuzz_seeds <state corpus folder> <preset corpus folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File stateDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File presetDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    stateDir.createDirectory();
    presetDir.createDirectory();

    int written = 0;
    const auto keep = [&] (HLVDProcessor& p, const juce::String& name)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        stateDir.getChildFile (name + ".state").replaceWithData (state.getData(), state.getSize());
        HLVDPresetFile::save (p, presetDir.getChildFile (name));
        ++written;
    };

    {
        HLVDProcessor p;
        keep (p, "defaults");
    }
    for (int program : {5, 9, 16})
    {
        HLVDProcessor p;
        p.setCurrentProgram (program);
        set (p, "seed", (float) (program * 111));
        keep (p, "program-" + juce::String (program));
    }
    {
        HLVDProcessor p;
        learn (p, 1, 7, "mix");
        learn (p, 3, 74, "damage");
        learn (p, 16, 1, "chance");
        set (p, "bypass", 1.0f);
        keep (p, "mappings");
    }
    {
        HLVDProcessor p;
        p.setCurrentProgram (11);
        p.selectCompareSlot (HLVDProcessor::Slot::B);
        set (p, "length", 750.0f);
        set (p, "output", -12.5f);
        learn (p, 2, 20, "noise");
        keep (p, "compare-b");
        p.selectCompareSlot (HLVDProcessor::Slot::A);
        keep (p, "compare-a");
    }

    std::printf ("wrote %d states to %s and as many presets to %s\n", written,
                 stateDir.getFullPathName().toRawUTF8(), presetDir.getFullPathName().toRawUTF8());
    return 0;
}
