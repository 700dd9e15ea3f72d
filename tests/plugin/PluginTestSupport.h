#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plugintest
{
inline juce::RangedAudioParameter& param (HLVDProcessor& p, const char* id)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

/** The plain value (ms, dB, index) of a parameter. */
inline float plain (HLVDProcessor& p, const char* id)
{
    auto& parameter = param (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

/** Sets a plain value the way host automation does: no gesture. */
inline void automate (HLVDProcessor& p, const char* id, float value)
{
    auto& parameter = param (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

/** Sets a plain value the way the editor's knobs do: inside a gesture, on the calling thread. */
inline void edit (HLVDProcessor& p, const char* id, float value)
{
    auto& parameter = param (p, id);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

/** All 13 normalised values in parameter order. */
inline std::vector<float> values (HLVDProcessor& p)
{
    std::vector<float> result;
    for (auto* parameter : p.getParameters())
        result.push_back (parameter->getValue());
    return result;
}

/** `count` copies of some bytes, valid UTF-8 or not (a juce::String would decode them). */
inline std::string repeated (const std::string& bytes, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += bytes;
    return result;
}

/** " a0=\"\" a1=\"\" ...": that many distinct attributes. */
inline juce::String manyAttributes (int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << " a" << i << "=\"\"";
    return out.toString();
}

/** "<t0/><t1/>...": that many elements, each with a name of its own. */
inline juce::String manyNames (int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << "<t" << i << "/>";
    return out.toString();
}

inline juce::MemoryBlock saveState (HLVDProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void loadState (HLVDProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** Counts what the host would be told: value changes and gesture begins. */
struct HostSpy : juce::AudioProcessorListener
{
    explicit HostSpy (HLVDProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostSpy() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    HLVDProcessor& processor;
    std::vector<int> changed;
    int gestures = 0;
};
} // namespace plugintest
