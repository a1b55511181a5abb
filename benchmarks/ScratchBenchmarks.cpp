// Making clips from scratch runs on the message thread inside the Generate click: the generation
// of eight results on its own, and whole clicks of the create overlay in the real window (the
// generation, the new rows, the arming, the history and settings writes), each click's time
// reported with the slowest one against a frame of 16 ms.

#include "settings/SettingsManager.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/CreateFromScratchOverlay.h"
#include "ui/quick/ScratchGenerator.h"
#include "ui/shell/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace
{
constexpr double frameMs = 1000.0 / 60.0;

/** Eight results of eight bars with everything that draws more: Mixed, Vary and ninths. */
ScratchChoices::Chords busiestChords()
{
    ScratchChoices::Chords choices;
    choices.keyIndex = 9;
    choices.genre = "RnB";
    choices.mood = "Dreamy";
    choices.bars = 8;
    choices.count = 8;
    choices.rhythm = "Mixed";
    choices.vary = true;
    return choices;
}

void scratchChordsCountEight (benchmark::State& state)
{
    juce::Random random (42);
    const auto choices = busiestChords();
    for (auto _ : state)
    {
        auto results = ScratchGenerator::makeChords (choices, 124.0, 48000.0, random);
        benchmark::DoNotOptimize (results.size());
    }
}

void scratchMelodiesCountEight (benchmark::State& state)
{
    juce::Random random (42);
    ScratchChoices::Melody choices;
    choices.bars = 4;
    choices.count = 8;
    choices.noteLength = "Short";
    choices.phrasing = "Loose";
    for (auto _ : state)
    {
        auto results = ScratchGenerator::makeMelodies (choices, 124.0, 48000.0, random);
        benchmark::DoNotOptimize (results.size());
    }
}

/** The window with the overlay open, as its create button leaves it. */
struct OpenOverlay
{
    OpenOverlay()
    {
        editor.getLeftPanel().setCreateOverlayOpen (true);
        overlay = editor.getLeftPanel().getCreateOverlay();
    }

    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor { processor };
    CreateFromScratchOverlay* overlay = nullptr;
};

/** Times `click` once per iteration; reports the slowest against a frame. */
template <typename Click> void timeClicks (benchmark::State& state, Click&& click)
{
    double slowestMs = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        click();
        const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        slowestMs = juce::jmax (slowestMs, elapsed);
        state.SetIterationTime (elapsed / 1000.0);
    }
    state.counters["slowestMs"] = slowestMs;
    state.counters["frameMs"] = frameMs;
}

/** Generate on the Chords tab with eight results: they become rows and the first is armed. */
void generateClickChordsCountEight (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    SettingsManager::getInstance()->setAlgorithmIntParam ("scratch", "tab", CreateFromScratchOverlay::chordsTab);
    OpenOverlay window;
    auto& overlay = *window.overlay;
    overlay.getChordControls().count.setSelectedIndex (7);
    overlay.getChordControls().bars.setSelectedIndex (2);
    if (overlay.getActiveTab() != CreateFromScratchOverlay::chordsTab)
        state.SkipWithError ("the Chords tab is not shown");
    auto& generate = overlay.getGenerateButton();
    timeClicks (state, [&generate] { generate.onClick(); });
    state.counters["generations"] = window.processor.getGenerationManager().getNumGenerations();
}

/** A chip of the form: the choice is stored and the settings file written at once. */
void chipClickSavesTheChoice (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OpenOverlay window;
    auto& key = window.overlay->getMelodyControls().key;
    int next = 0;
    timeClicks (state, [&key, &next] { key.chips[(size_t) (++next % 12)]->onClick(); });
}
} // namespace

BENCHMARK (scratchChordsCountEight)->Unit (benchmark::kMillisecond);
BENCHMARK (scratchMelodiesCountEight)->Unit (benchmark::kMillisecond);
BENCHMARK (generateClickChordsCountEight)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (30);
BENCHMARK (chipClickSavesTheChoice)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (50);
