/*
 * Times the right panel in two situations: painting it whole, and polling it while nothing
 * changes. Both build a real processor, fill its generation manager and attach a panel to it
 * before the timed loop starts.
 */
#include "BenchmarkGenerations.h"
#include "core/processor/PluginProcessor.h"
#include "ui/generations/RightPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
Generation makeGeneration (int index)
{
    auto generation = orvantis::benchmarks::benchmarkGeneration ("Chords", "chordgen", index, [] (int n) { return 48 + n % 24; });
    // Indices 0, 3, 6 and so on are selected, so a paint meets rows in both states.
    generation.isSelectedForPlay = index % 3 == 0;
    return generation;
}

void addGenerations (OrvantisAudioProcessor& processor, int count)
{
    // Collected first and handed over in one call, not one call per generation.
    juce::Array<Generation> list;
    for (int i = 0; i < count; ++i)
        list.add (makeGeneration (i));
    processor.getGenerationManager().addGenerations (list);
}

/** One full paint of the right panel (switches, buttons and the table) with 30 rows in view. */
void rightPanelFullPaintWith30Rows (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the panel and the processor that need
    // JUCE's GUI set up.
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    addGenerations (processor, 30);

    RightPanel panel (processor.getGenerationManager(), processor);
    panel.setSize (900, 30 * GenerationsTable::collapsedRowHeight + panel.getHeaderHeight() + GenerationsTable::headerHeight + 24);
    // Called by hand, since no message loop runs here to fire the timer.
    panel.timerCallback();

    for (auto _ : state)
    {
        auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
}

/** The 200 ms poll with 200 generations, nothing playing. */
void rightPanelPollWith200Generations (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    addGenerations (processor, 200);
    RightPanel panel (processor.getGenerationManager(), processor);
    panel.setSize (900, 600);

    // The list stays the same between calls, so this is the cost of a poll that finds nothing new.
    for (auto _ : state)
        panel.timerCallback();
}
} // namespace

BENCHMARK (rightPanelFullPaintWith30Rows)->Unit (benchmark::kMillisecond);
BENCHMARK (rightPanelPollWith200Generations)->Unit (benchmark::kMicrosecond);
