#include "BenchmarkGenerations.h"
#include "core/processor/PluginProcessor.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A generation of 32 notes over two bars, as an algorithm typically makes them. */
Generation makeGeneration (int index)
{
    return orvantis::benchmarks::benchmarkGeneration ("Acid Bass", index % 2 == 0 ? "acidbass" : "chordgen", index,
                                                      [index] (int n) { return 36 + (n * 7 + index) % 36; });
}

juce::Array<Generation> makeList (int count)
{
    juce::Array<Generation> list;
    for (int i = 0; i < count; ++i)
        list.add (makeGeneration (i));
    return list;
}

/** A whole rebuild in which every one of 200 rows is bound to a generation it did not show
    before (a restored state, or every row moved by a deletion at the top): pool, binding,
    thumbnails, piano rolls and layout. */
void tableRebuildWith200NewBindings (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    GenerationsTable table (processor.getGenerationManager(), processor);
    table.setSize (700, 600);

    const juce::Array<Generation> lists[] { makeList (200), makeList (200) };
    processor.getGenerationManager().restoreGenerations (lists[1]);
    int next = 0;

    for (auto _ : state)
    {
        processor.getGenerationManager().restoreGenerations (lists[next]);  // rebuilds the table
        next = 1 - next;
    }
    state.counters["rows"] = table.getNumRows();
}

/** Delete All on 200 generations: one undoable batch removal and its single coalesced rebuild. */
void tableDeleteAllOf200 (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    GenerationsTable table (processor.getGenerationManager(), processor);
    table.setSize (700, 600);
    const auto list = makeList (200);
    juce::StringArray ids;
    for (const auto& g : list)
        ids.add (g.id);

    for (auto _ : state)
    {
        state.PauseTiming();
        processor.getGenerationManager().restoreGenerations (list);
        state.ResumeTiming();

        processor.getGenerationManager().removeGenerationsUndoable (ids);
        table.flushPendingRebuild();
    }
}

/** One full paint of a table showing 30 rows (header included), in receiver mode. */
void tableFullPaintOf30Rows (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    GenerationsTable table (processor.getGenerationManager(), processor);
    processor.getGenerationManager().restoreGenerations (makeList (30));
    table.setReceiverMode (true);
    table.setSize (700, GenerationsTable::headerHeight + 30 * GenerationsTable::collapsedRowHeight);

    for (auto _ : state)
    {
        auto image = table.createComponentSnapshot (table.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);
    }
    state.counters["rows"] = table.getNumRows();
}
} // namespace

BENCHMARK (tableRebuildWith200NewBindings)->Unit (benchmark::kMillisecond);
BENCHMARK (tableDeleteAllOf200)->Unit (benchmark::kMillisecond);
BENCHMARK (tableFullPaintOf30Rows)->Unit (benchmark::kMillisecond);
