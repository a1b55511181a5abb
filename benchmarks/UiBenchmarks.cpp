#include "ui/shell/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The window is drawn by the software renderer into an image, as on a host's screen without
// its compositor; no display is needed. Each benchmark holds the GUI framework for its run.
juce::Image paintWhole (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Opening the window: the editor built at its default size and painted once. */
void editorConstructionAndFirstPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    for (auto _ : state)
    {
        auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        auto image = paintWhole (*editor);
        benchmark::DoNotOptimize (image);

        state.PauseTiming();
        editor.reset();  // closing saves the window state: not part of opening
        state.ResumeTiming();
    }
}

/** One full repaint of the open window at its default size. */
void editorFullRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    for (auto _ : state)
    {
        auto image = paintWhole (editor);
        benchmark::DoNotOptimize (image);
    }
    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
}
} // namespace

BENCHMARK (editorConstructionAndFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullRepaint)->Unit (benchmark::kMillisecond);
