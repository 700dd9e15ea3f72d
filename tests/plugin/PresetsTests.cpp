/*
 * Pins the factory preset table and the functions that work on it: names and order, the category
 * taken from a name, the menu order, and the writing of a preset into a parameter tree. The table
 * checks compare plain data, while the apply tests build an HLVDProcessor and read its parameters
 * back afterwards. Several tests address presets by index, so inserting or moving an entry shifts
 * expectations in more than one place.
 */
#include "plugin/Presets.h"

#include "PluginTestSupport.h"

using namespace plugintest;

namespace
{
// The position in this list is the preset's index. Categories are not contiguous here: "Signal /
// TV Signal Loss" sits at 17, far from the other Signal entries at 1 to 4.
const char* const expectedNames[] = {
    "Init",
    "Signal / Breaking Up",
    "Signal / Packet Loss",
    "Signal / Failing Phone Line",
    "Signal / Clean Cuts",
    "Radio / Broken Radio",
    "Radio / Distant Transmission",
    "Skip / CD Skip",
    "Skip / Frozen Packet",
    "Skip / Skipping Scrape",
    "Tape / Tape Stall",
    "Tape / Worn Cassette",
    "Grid / Eighth Note Cuts",
    "Grid / Sixteenth Skips",
    "Subtle / Occasional Glitch",
    "Subtle / Wide Dropouts",
    "Subtle / Half Blend",
    "Signal / TV Signal Loss",
    "Tape / Tape Dropout",
    "Radio / Squelch Tail",
};
} // namespace

TEST (Presets, TableHoldsTwentyNamedPresetsInProgramOrder)
{
    const auto& all = HLVDPresets::all();
    // Fatal on purpose: the loop below indexes expectedNames by the size of the table, so a longer
    // table would read past the end of the list.
    ASSERT_EQ (all.size(), std::size (expectedNames));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_STREQ (all[i].name, expectedNames[i]) << i;

    // Init lists nothing, so applying it only sends parameters back to their defaults.
    EXPECT_TRUE (all[0].values.empty());

    using Values = std::vector<std::pair<std::string, float>>;
    // Copies the ids into std::string so that they compare as text. Comparing vectors also pins
    // the order in which a preset lists its values.
    const auto valuesOf = [&] (size_t i)
    {
        Values v;
        for (const auto& [id, value] : all[i].values)
            v.emplace_back (id, value);
        return v;
    };
    EXPECT_EQ (valuesOf (5), (Values{{"chance", 0.8f},
                                     {"length", 40.0f},
                                     {"damage", 0.7f},
                                     {"type", 2.0f},
                                     {"noise", 0.7f},
                                     {"output", 0.1f}}));
    EXPECT_EQ (valuesOf (16), (Values{{"mix", 0.5f}, {"output", 0.8f}}));
    EXPECT_EQ (valuesOf (9), (Values{{"chance", 0.6f},
                                     {"length", 150.0f},
                                     {"damage", 0.2f},
                                     {"type", 1.0f},
                                     {"grid", 2.0f},
                                     {"output", 0.4f}}));
}

TEST (Presets, EveryValueNamesARealParameterWithinItsRange)
{
    HLVDProcessor processor;
    for (size_t i = 0; i < HLVDPresets::all().size(); ++i)
    {
        const auto& preset = HLVDPresets::all()[i];
        SCOPED_TRACE (preset.name);
        for (const auto& [id, value] : preset.values)
        {
            const juce::String name (id);
            // A preset may list none of these. Bypass, trigger and seed have to survive a preset
            // change, and input goes back to its default, as the apply test below shows.
            EXPECT_FALSE (name == "bypass" || name == "trigger" || name == "seed" || name == "input") << id;
            EXPECT_TRUE (name != "mix" || i == 16) << "only Half Blend lists mix";
            auto* p = processor.getParameterTree().getParameter (name);
            // Fatal, because the range checks below dereference p.
            ASSERT_NE (p, nullptr) << id;
            EXPECT_GE (value, p->getNormalisableRange().start) << id;
            EXPECT_LE (value, p->getNormalisableRange().end) << id;
        }
    }
}

TEST (Presets, CategoryIsTheTextBeforeTheFirstSeparator)
{
    // The separator is a slash with a space on both sides. "Signal/Tight" has none and gives an
    // empty category, " / Lead" has nothing in front of it, and "A / B / C" is cut at the first
    // one.
    const struct
    {
        const char* name;
        const char* category;
    } cases[] = {
        {"Init", ""},    {"Signal / TV Signal Loss", "Signal"}, {"A / B / C", "A"}, {"Signal/Tight", ""},
        {" / Lead", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (HLVDPresets::categoryOf ({c.name, {}}), juce::String (c.category));
    }
}

TEST (Presets, MenuGroupsByCategoryInOrderOfFirstAppearance)
{
    // Init has no category and comes first. Signal is first met at 1, so it gathers 1 to 4 and
    // then 17; Radio follows with 5, 6 and 19, and Tape takes 10, 11 and 18. Within a group the
    // indices keep ascending.
    const std::vector<int> expected{0, 1, 2, 3, 4, 17, 5, 6, 19, 7, 8, 9, 10, 11, 18, 12, 13, 14, 15, 16};
    EXPECT_EQ (HLVDPresets::menuOrder(), expected);
}

TEST (Presets, ApplyReturnsUnlistedParametersToDefaultsAndLeavesBypassTriggerAndSeed)
{
    HLVDProcessor processor;
    // Each value is moved off its default first, so that "left alone" and "returned to default"
    // can be told apart.
    automate (processor, "bypass", 1.0f);
    automate (processor, "trigger", 1.0f);
    automate (processor, "seed", 4321.0f);
    automate (processor, "input", 6.0f);

    auto& tree = processor.getParameterTree();
    HLVDPresets::apply (HLVDPresets::all()[5], tree); // Broken Radio
    EXPECT_FLOAT_EQ (plain (processor, "chance"), 0.8f);
    EXPECT_NEAR (plain (processor, "length"), 40.0f, 1.0e-3f);
    EXPECT_EQ (plain (processor, "type"), 2.0f);
    EXPECT_FLOAT_EQ (plain (processor, "input"), 0.0f);

    HLVDPresets::apply (HLVDPresets::all()[16], tree); // Half Blend
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.5f);
    EXPECT_NEAR (plain (processor, "output"), 0.8f, 1.0e-5f);
    // These are the ids Half Blend does not list, apart from the three that apply must not touch.
    // Broken Radio had set chance to 0.8, for example, and nothing of that may remain.
    for (const char* id : {"chance", "length", "damage", "type", "grid", "stereo", "input", "noise"})
    {
        auto& p = param (processor, id);
        EXPECT_FLOAT_EQ (p.getValue(), p.getDefaultValue()) << id;
    }

    // The presets run one after another on the same processor, so the three values have to survive
    // the whole sequence.
    for (const auto& preset : HLVDPresets::all())
    {
        HLVDPresets::apply (preset, tree);
        EXPECT_EQ (plain (processor, "bypass"), 1.0f) << preset.name;
        EXPECT_EQ (plain (processor, "trigger"), 1.0f) << preset.name;
        EXPECT_EQ (plain (processor, "seed"), 4321.0f) << preset.name;
    }
}

TEST (Presets, ApplyingTheSamePresetTwiceSendsNothingTheSecondTime)
{
    HLVDProcessor processor;
    HostSpy spy (processor);

    HLVDPresets::apply (HLVDPresets::all()[9], processor.getParameterTree());
    EXPECT_EQ (spy.changed.size(), 6u); // every listed value differs from its default
    EXPECT_EQ (spy.gestures, 6);

    // Reset so that the second call is counted alone. A parameter that already holds its target
    // must cause neither a change nor a gesture.
    spy.changed.clear();
    spy.gestures = 0;
    HLVDPresets::apply (HLVDPresets::all()[9], processor.getParameterTree());
    EXPECT_TRUE (spy.changed.empty());
    EXPECT_EQ (spy.gestures, 0);
}
