// The update card's release notes, as the editor shows them: how long the message-loop step that
// puts them on the card takes (the card's configure and a paint of it), for the notes of an
// ordinary release and for the largest notes an update list may carry (a list is at most 1 MiB,
// so about 785,000 characters of notes). Built into hlvd_editor_bench.

#include "editor/TesselEditor.h"
#include "update/LocalHttpServer.h"
#include "update/TestSigning.h"
#include "update/UpdateOverlay.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace juce
{
// The framework's own step of its message loop (Linux); the plug-in is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using brevmoor::update::UpdateChecker;

constexpr size_t kLargestNotes = 785000;

std::string repeated (const std::string& piece, size_t bytes)
{
    std::string s;
    while (s.size() + piece.size() <= bytes)
        s += piece;
    return s;
}

void BM_ShowReleaseNotes (benchmark::State& state, const std::function<std::string()>& notes)
{
    HLVDProcessor processor;
    TesselEditor editor (processor, TesselEditor::defaultEnvironment());
    editor.setSize (960, 600);

    updatetest::LocalHttpServer server;
    const updatetest::TestKey key;
    auto payload = updatetest::goodPayload();
    payload["products"]["HalvaneDropout"]["notes"] = notes();
    server.route ("/updates/manifest.json", {200, updatetest::envelope (key, payload.dump()), {}});

    UpdateChecker::Service service;
    service.listAddress = server.url ("/updates/manifest.json");
    service.publicKey = key.publicKey;
    service.allowHttpLocal = true;
    service.platformKey = "linux-x64";
    auto& checker = editor.updateChecker;
    checker.useService (service);
    checker.checkNow();
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    while (checker.getCard() == UpdateChecker::Card::checking && juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    if (checker.getCard() != UpdateChecker::Card::available)
    {
        state.SkipWithError (("the notes were not offered: " + checker.getProblemBody()).toRawUTF8());
        return;
    }

    auto& card = *checker.getOverlay();
    juce::Image image (juce::Image::RGB, card.getWidth(), card.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        state.PauseTiming();
        card.notesEditor.clear();
        state.ResumeTiming();
        card.configure();
        juce::Graphics g (image);
        card.paintEntireComponent (g, true);
    }
    state.counters["chars"] = (double) card.notesEditor.getTotalNumChars();
}

BENCHMARK_CAPTURE (BM_ShowReleaseNotes, ordinary, [] { return std::string ("Fewer clicks."); })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_ShowReleaseNotes, oneWordOf20000Letters, [] { return std::string (20000, 'x'); })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_ShowReleaseNotes, largestOneWord, [] { return std::string (kLargestNotes, 'x'); })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_ShowReleaseNotes, largestInWords,
                   [] { return repeated ("Fewer clicks. ", kLargestNotes); })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_ShowReleaseNotes, largestInOneLetterWords,
                   [] { return repeated ("a ", kLargestNotes); })
    ->Unit (benchmark::kMillisecond);
// A line feed takes two bytes in the list's JSON.
BENCHMARK_CAPTURE (BM_ShowReleaseNotes, largestInLines,
                   [] { return repeated ("a\n", kLargestNotes * 2 / 3); })
    ->Unit (benchmark::kMillisecond);
} // namespace
