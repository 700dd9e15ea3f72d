// The full preset menu built from a crowded presets folder, as the menu key builds it: the folder
// listed, sorted and made into items. Part of build/bench/hlvd_editor_bench, whose main points HOME
// at a temporary folder.

#include "editor/TesselEditor.h"
#include "plugin/PresetFile.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_BuildPresetMenu (benchmark::State& state)
{
    const auto folder = HLVDPresetFile::defaultFolder();
    folder.deleteRecursively();
    folder.createDirectory();

    HLVDProcessor processor;
    {
        const auto preset = folder.getChildFile ("Template.halvanepreset");
        HLVDPresetFile::save (processor, preset);
        const auto bytes = preset.loadFileAsString();
        preset.deleteFile();
        for (int i = 1; i <= (int) state.range (0); ++i)
            folder.getChildFile ("Preset " + juce::String (i) + ".halvanepreset")
                .replaceWithText (bytes, false, false, nullptr);
    }

    auto environment = TesselEditor::defaultEnvironment();
    environment.display = [] (const juce::Component&) { return std::optional<juce::Displays::Display>(); };
    TesselEditor editor (processor, environment);
    for (auto _ : state)
        benchmark::DoNotOptimize (editor.buildMainMenu (true).getNumItems());
    state.counters["listed"] = (double) editor.userPresetFiles.size();
    folder.deleteRecursively();
}

BENCHMARK (BM_BuildPresetMenu)->Arg (10000)->Arg (10010)->Unit (benchmark::kMillisecond);
} // namespace
