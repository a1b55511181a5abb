// The master's window on a real screen (run under xvfb-run): how much it repaints while nobody
// touches it. Every repaint of the window's peer paints from its top component down, so counting
// that component's paintOverChildren calls counts the repaints, and its clip says where they were.
#include "ui/shell/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <map>
#include <typeinfo>

namespace
{
constexpr int settleMs = 1000;
constexpr int idleMs = 2000;

/** The window's top component: holds the editor and counts the repaints that reach the screen. */
class CountingWindow : public juce::Component
{
public:
    explicit CountingWindow (juce::Component& content) : editor (content)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds();
        ++repaints;
        pixels += (double) clip.getWidth() * clip.getHeight();

        // Named for the innermost component under the middle of the repainted area.
        if (auto* hit = getComponentAt (clip.getCentre()))
            ++byComponent[typeid (*hit).name()];
    }

    void reset()
    {
        repaints = 0;
        pixels = 0.0;
        byComponent.clear();
    }

    juce::Component& editor;
    int repaints = 0;
    double pixels = 0.0;
    std::map<std::string, int> byComponent;
};

/** The default Xlib handler ends the process on any X error (Xvfb lacks atoms a desktop has). */
void tolerateXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The open window left alone for two seconds after it settled: the repaints it made, the share
    of the window they covered, and (in the log) where they were. Nothing changes on its own in an
    idle window whose host is stopped, so each repaint is one that was not needed. */
void idleWindowRepaints (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    CountingWindow window (*editor);
    tolerateXErrors();
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    tolerateXErrors();
    runMessageLoopFor (settleMs);

    // The first paint of the window is counted too, so a counter that saw nothing is a fault of
    // the measurement rather than a quiet window.
    state.counters["repaintsWhileOpening"] = window.repaints;
    if (window.repaints == 0)
        state.SkipWithError ("the window never painted");

    int repaints = 0;
    double windowsRepainted = 0.0;

    for (auto _ : state)
    {
        window.reset();
        runMessageLoopFor (idleMs);
        repaints += window.repaints;
        windowsRepainted += window.pixels / ((double) window.getWidth() * window.getHeight());
    }

    const auto runs = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["repaintsPer2s"] = repaints / runs;
    state.counters["windowsPer2s"] = windowsRepainted / runs;

    for (const auto& [name, count] : window.byComponent)
        std::fprintf (stderr, "  idle repaints at %s: %d\n", name.c_str(), count);

    window.removeFromDesktop();
    window.removeChildComponent (editor.get());
    editor.reset();
}
} // namespace

// Target: no repaint at all while the window is idle.
BENCHMARK (idleWindowRepaints)->Iterations (1)->Unit (benchmark::kMillisecond);
