#include "core/PluginProcessor.h"
#include "ui/generations/RightPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
Generation makeGeneration (int index)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = "Chords " + juce::String (index) + ".mid";
    generation.transformationType = "Chords";
    generation.algorithmName = "chordgen";
    generation.isSelectedForPlay = index % 3 == 0;
    for (int n = 0; n < 32; ++n)
    {
        const auto start = n * 5512;
        generation.midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), start);
        generation.midi.addEvent (juce::MidiMessage::noteOff (1, 48 + n % 24), start + 5000);
    }
    return generation;
}

/** One full paint of the right panel (switches, buttons and the table) with 30 rows in view. */
void rightPanelFullPaintWith30Rows (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    juce::Array<Generation> list;
    for (int i = 0; i < 30; ++i)
        list.add (makeGeneration (i));
    processor.generationManager.addGenerations (list);

    RightPanel panel (processor.generationManager, processor);
    panel.setSize (900, 30 * GenerationsTable::collapsedRowHeight + panel.getHeaderHeight() + GenerationsTable::headerHeight + 24);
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
    juce::Array<Generation> list;
    for (int i = 0; i < 200; ++i)
        list.add (makeGeneration (i));
    processor.generationManager.addGenerations (list);
    RightPanel panel (processor.generationManager, processor);
    panel.setSize (900, 600);

    for (auto _ : state)
        panel.timerCallback();
}
} // namespace

BENCHMARK (rightPanelFullPaintWith30Rows)->Unit (benchmark::kMillisecond);
BENCHMARK (rightPanelPollWith200Generations)->Unit (benchmark::kMicrosecond);
