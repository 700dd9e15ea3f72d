#include "plugin/Presets.h"

#include <cmath>

const std::vector<HLVDPresets::Preset>& HLVDPresets::all()
{
    static const std::vector<Preset> table{
        {"Init", {}},
        {"Signal / Breaking Up", {{"chance", 0.7f}, {"length", 100.0f}, {"damage", 0.5f}, {"output", 0.8f}}},
        {"Signal / Packet Loss", {{"chance", 0.5f}, {"length", 100.0f}, {"damage", 0.6f}, {"output", 0.6f}}},
        {"Signal / Failing Phone Line",
         {{"chance", 0.45f}, {"length", 100.0f}, {"damage", 1.0f}, {"output", 0.6f}}},
        {"Signal / Clean Cuts",
         {{"chance", 0.35f}, {"length", 100.0f}, {"damage", 0.0f}, {"noise", 0.0f}, {"output", 0.5f}}},
        {"Radio / Broken Radio",
         {{"chance", 0.8f},
          {"length", 40.0f},
          {"damage", 0.7f},
          {"type", 2.0f},
          {"noise", 0.7f},
          {"output", 0.1f}}},
        {"Radio / Distant Transmission",
         {{"chance", 0.4f},
          {"length", 150.0f},
          {"damage", 0.85f},
          {"type", 2.0f},
          {"noise", 0.7f},
          {"output", 0.2f}}},
        {"Skip / CD Skip", {{"chance", 0.3f}, {"length", 200.0f}, {"damage", 0.0f}, {"type", 1.0f}}},
        {"Skip / Frozen Packet", {{"chance", 0.25f}, {"length", 400.0f}, {"damage", 0.3f}, {"type", 1.0f}}},
        {"Skip / Skipping Scrape",
         {{"chance", 0.6f},
          {"length", 150.0f},
          {"damage", 0.2f},
          {"type", 1.0f},
          {"grid", 2.0f},
          {"output", 0.4f}}},
        {"Tape / Tape Stall", {{"chance", 0.25f}, {"length", 300.0f}, {"damage", 0.2f}, {"type", 3.0f}}},
        {"Tape / Worn Cassette",
         {{"chance", 0.4f}, {"length", 150.0f}, {"damage", 0.35f}, {"type", 3.0f}, {"stereo", 1.0f}}},
        {"Grid / Eighth Note Cuts",
         {{"chance", 0.35f}, {"length", 120.0f}, {"damage", 0.2f}, {"grid", 1.0f}, {"output", 0.5f}}},
        {"Grid / Sixteenth Skips",
         {{"chance", 0.3f},
          {"length", 60.0f},
          {"damage", 0.2f},
          {"type", 1.0f},
          {"grid", 2.0f},
          {"output", 0.2f}}},
        {"Subtle / Occasional Glitch",
         {{"chance", 0.1f}, {"length", 60.0f}, {"damage", 0.2f}, {"noise", 0.35f}, {"output", 0.1f}}},
        {"Subtle / Wide Dropouts",
         {{"chance", 0.25f},
          {"length", 80.0f},
          {"damage", 0.25f},
          {"stereo", 1.0f},
          {"noise", 0.35f},
          {"output", 0.3f}}},
        {"Subtle / Half Blend", {{"mix", 0.5f}, {"output", 0.8f}}},
        {"Signal / TV Signal Loss",
         {{"chance", 0.3f}, {"length", 300.0f}, {"damage", 0.3f}, {"type", 4.0f}, {"output", 0.7f}}},
        {"Tape / Tape Dropout",
         {{"chance", 0.35f}, {"length", 150.0f}, {"damage", 0.15f}, {"type", 5.0f}, {"output", 0.6f}}},
        {"Radio / Squelch Tail",
         {{"chance", 0.25f}, {"length", 250.0f}, {"damage", 0.7f}, {"noise", 0.8f}, {"output", 0.5f}}},
    };
    return table;
}

juce::String HLVDPresets::categoryOf (const Preset& preset)
{
    const juce::String name (preset.name);
    const int split = name.indexOf (" / ");
    return split < 0 ? juce::String() : name.substring (0, split);
}

const std::vector<int>& HLVDPresets::menuOrder()
{
    static const std::vector<int> order = []
    {
        const auto& presets = all();
        std::vector<int> result;
        juce::StringArray categories;

        for (int i = 0; i < (int) presets.size(); ++i)
        {
            const auto category = categoryOf (presets[(size_t) i]);
            if (category.isEmpty())
                result.push_back (i);
            else if (!categories.contains (category, false))
                categories.add (category);
        }

        for (const auto& category : categories)
            for (int i = 0; i < (int) presets.size(); ++i)
                if (categoryOf (presets[(size_t) i]) == category)
                    result.push_back (i);

        return result;
    }();
    return order;
}

void HLVDPresets::apply (const Preset& preset, juce::AudioProcessorValueTreeState& tree)
{
    for (auto* base : tree.processor.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (param == nullptr)
            continue;

        const auto& id = param->getParameterID();
        if (id == "bypass" || id == "trigger" || id == "seed")
            continue;

        float target = param->getDefaultValue();
        for (const auto& [valueID, plain] : preset.values)
            if (id == valueID)
                target = param->convertTo0to1 (plain);

        if (std::abs (param->getValue() - target) > 1.0e-7f)
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (target);
            param->endChangeGesture();
        }
    }
}
