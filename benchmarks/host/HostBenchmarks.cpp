// The master and an empty plug-in through JUCE's own VST3 hosting, as a DAW runs them, in one run:
// how long a window takes from the host asking for the editor until it is on the screen, and what
// a block costs at the host boundary. Needs an X display (run under xvfb-run).
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;
constexpr int warmUpBlocks = 2000;
constexpr int settleMilliseconds = 1000;
constexpr juce::uint32 hostBackground = 0xffff00ffu;

juce::File masterBundle()
{
    return juce::File (ORVANTIS_MASTER_BUNDLE);
}
juce::File emptyBundle()
{
    return juce::File (ORVANTIS_EMPTY_REFERENCE_BUNDLE);
}

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** The default Xlib handler ends the process on any X error, and every JUCE copy (the host's and
    each bundle's) installs its own as its windows come and go. */
void tolerateXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** What the X server shows at a point of the screen, read over a connection of its own. */
class ScreenProbe
{
public:
    ScreenProbe() : display (XOpenDisplay (nullptr)) {}
    ~ScreenProbe()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    juce::uint32 pixelAt (juce::Point<int> point) const
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;

        const auto pixel = (juce::uint32) XGetPixel (image, 0, 0) | 0xff000000u;
        XDestroyImage (image);
        return pixel;
    }

private:
    Display* display;
};

/** True once every probed point of the editor shows neither the host window's own colour nor an
    unpainted (black) window: the plug-in's first paint has reached the screen. */
bool editorIsOnScreen (const ScreenProbe& probe, const juce::Component& editor)
{
    const juce::Point<int> points[] = { { 452, 300 }, { 700, 300 }, { 700, 592 } };
    const auto origin = editor.getScreenPosition();

    for (const auto point : points)
    {
        const auto pixel = probe.pixelAt (origin + point);
        if (pixel == hostBackground || pixel == 0xff000000u)
            return false;
    }

    return true;
}

/** Opens the plug-in's editor in a host window, waits for its first paint on the screen and closes
    it again; the milliseconds from asking for the editor until it was on the screen, or a negative
    number when it never got there. */
double openEditorOnce (juce::AudioPluginInstance& plugin, const ScreenProbe& probe)
{
    const auto start = std::chrono::steady_clock::now();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    tolerateXErrors();
    if (editor == nullptr)
        return -1.0;

    auto window = std::make_unique<juce::DocumentWindow> ("host", juce::Colour (hostBackground), 0);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (20, 20);
    window->setVisible (true);
    tolerateXErrors();

    const auto deadline = start + std::chrono::seconds (20);
    bool shown = false;

    while (! (shown = editorIsOnScreen (probe, *editor)) && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    // The embedding posts callbacks that point at the editor: they run before it goes.
    window->clearContentComponent();
    runMessageLoopFor (150);
    window.reset();
    editor.reset();
    runMessageLoopFor (50);
    tolerateXErrors();

    return shown ? elapsed : -1.0;
}

/** Each iteration opens the bundle's editor in a window; the time is the wall time from the host's
    createEditorIfNeeded until the first paint is on the screen. The first opening of the run (the
    bundle's fonts and images still cold) is reported on its own as "firstMs". The argument is the
    pause in milliseconds between loading the bundle and asking for the first editor: 0 is a host
    that opens the window the moment it has loaded the plug-in, a longer one a user who clicks. */
void editorShown (benchmark::State& state, const juce::File& bundle)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        return;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    ScreenProbe probe;
    auto plugin = loadBundle (bundle);

    if (plugin == nullptr || ! probe.isOpen())
    {
        state.SkipWithError ("the bundle did not load or the screen cannot be read");
        return;
    }

    juce::Thread::sleep ((int) state.range (0));
    double first = -1.0;

    for (auto _ : state)
    {
        const auto ms = openEditorOnce (*plugin, probe);
        if (ms < 0.0)
        {
            state.SkipWithError ("the editor never reached the screen");
            break;
        }

        if (first < 0.0)
            first = ms;
        state.SetIterationTime (ms / 1000.0);
    }

    state.counters["firstMs"] = first;
    plugin->releaseResources();
    plugin.reset();
    runMessageLoopFor (50);
}

/** The host's transport: playing at 120 BPM from the first bar line, moving with the blocks. */
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / sampleRate);
        return info;
    }

    void advance (int numSamples)
    {
        samples += numSamples;
        ppq += numSamples * tempo / 60.0 / sampleRate;
    }

    double ppq = 0.0;
    juce::int64 samples = 0;
};

/** One plug-in as the block benchmarks drive it: its own transport, buffers and incoming notes,
    the same for either bundle. */
class HostedBlocks
{
public:
    explicit HostedBlocks (std::unique_ptr<juce::AudioPluginInstance> loaded)
        : plugin (std::move (loaded)),
          audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize)
    {
        plugin->setPlayHead (&playHead);
        midi.ensureSize (16384);
    }

    ~HostedBlocks()
    {
        plugin->setPlayHead (nullptr);
        plugin->releaseResources();
    }

    void runBlock()
    {
        midi.clear();
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block / 8 % 12, (juce::uint8) 100), 10);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block / 8 % 12), 400);

        plugin->processBlock (audio, midi);
        playHead.advance (blockSize);
        ++block;
    }

    /** Runs `count` blocks; their mean wall time in nanoseconds, and their heap calls added to
        `allocations`. */
    double runRound (int count, std::uint64_t& allocations)
    {
        orvantis::bench::ScopedAllocationCount heapCalls;
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < count; ++i)
            runBlock();

        const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        allocations += heapCalls.count();
        return elapsed / count;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    RunningPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int block = 0;
};

/** One host block at 44.1 kHz / 512 samples through the VST3 boundary, the transport playing and
    a note coming in every few blocks (the master records it). The heap calls made on the audio
    thread per block are reported, host side included. */
void blockThroughHost (benchmark::State& state, const juce::File& bundle)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto plugin = loadBundle (bundle);

    if (plugin == nullptr)
    {
        state.SkipWithError ("the bundle did not load");
        return;
    }

    // What a bundle does on its own threads once at load (decoding icons, filling font tables)
    // ends first, so that the blocks timed are the steady ones a session plays.
    juce::Thread::sleep (settleMilliseconds);

    HostedBlocks hosted (std::move (plugin));
    for (int i = 0; i < warmUpBlocks; ++i)
        hosted.runBlock();

    std::uint64_t allocations = 0;
    std::uint64_t measuredBlocks = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            orvantis::bench::ScopedAllocationCount count;
            hosted.runBlock();
            allocations += count.count();
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        ++measuredBlocks;
    }

    state.counters["allocationsPerBlock"] = measuredBlocks > 0 ? (double) allocations / (double) measuredBlocks : 0.0;

    if (allocations != 0)
        state.SkipWithError ("a block allocated on the audio thread");
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

/** The master and the empty plug-in loaded side by side and measured in the same conditions:
    each iteration is a round of blocks of one and the same number of blocks of the other, their
    order swapped every round, each round timed as a whole (no clock read between blocks). What
    the machine does meanwhile falls on both alike, and a round that another process disturbed
    moves the median of the rounds little. Reported: the median over the rounds of each one's
    mean block ("masterNs", "emptyNs"), the median of the rounds' ratios ("ratio"), and the heap
    calls per block on the audio thread of each. */
void masterAgainstEmptyBlockThroughHost (benchmark::State& state)
{
    constexpr int blocksPerRound = 256;

    juce::ScopedJuceInitialiser_GUI gui;
    auto emptyPlugin = loadBundle (emptyBundle());
    auto masterPlugin = loadBundle (masterBundle());

    if (emptyPlugin == nullptr || masterPlugin == nullptr)
    {
        state.SkipWithError ("a bundle did not load");
        return;
    }

    juce::Thread::sleep (settleMilliseconds);

    HostedBlocks empty (std::move (emptyPlugin));
    HostedBlocks master (std::move (masterPlugin));

    std::uint64_t emptyAllocations = 0, masterAllocations = 0, ignored = 0;
    for (int i = 0; i < warmUpBlocks / blocksPerRound; ++i)
    {
        empty.runRound (blocksPerRound, ignored);
        master.runRound (blocksPerRound, ignored);
    }

    std::vector<double> emptyRounds, masterRounds, ratios;
    bool masterFirst = false;

    for (auto _ : state)
    {
        double emptyNs = 0.0, masterNs = 0.0;
        if (masterFirst)
        {
            masterNs = master.runRound (blocksPerRound, masterAllocations);
            emptyNs = empty.runRound (blocksPerRound, emptyAllocations);
        }
        else
        {
            emptyNs = empty.runRound (blocksPerRound, emptyAllocations);
            masterNs = master.runRound (blocksPerRound, masterAllocations);
        }
        masterFirst = ! masterFirst;

        emptyRounds.push_back (emptyNs);
        masterRounds.push_back (masterNs);
        ratios.push_back (masterNs / emptyNs);
        state.SetIterationTime ((emptyNs + masterNs) * blocksPerRound * 1.0e-9);
    }

    const auto blocks = (double) emptyRounds.size() * blocksPerRound;
    state.counters["masterNs"] = median (masterRounds);
    state.counters["emptyNs"] = median (emptyRounds);
    state.counters["ratio"] = median (ratios);
    state.counters["masterAllocationsPerBlock"] = blocks > 0 ? (double) masterAllocations / blocks : 0.0;
    state.counters["emptyAllocationsPerBlock"] = blocks > 0 ? (double) emptyAllocations / blocks : 0.0;

    if (masterAllocations != 0)
        state.SkipWithError ("a block of the master allocated on the audio thread");
}

void emptyEditorShown (benchmark::State& state)
{
    editorShown (state, emptyBundle());
}
void masterEditorShown (benchmark::State& state)
{
    editorShown (state, masterBundle());
}
void emptyBlockThroughHost (benchmark::State& state)
{
    blockThroughHost (state, emptyBundle());
}
void masterBlockThroughHost (benchmark::State& state)
{
    blockThroughHost (state, masterBundle());
}
} // namespace

// Targets: the master's window within 100 ms and within twice the empty plug-in's time; its block
// within 1.1 times the empty plug-in's, with no heap call.
BENCHMARK (emptyEditorShown)->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond)->Arg (0)->Arg (500);
BENCHMARK (masterEditorShown)->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond)->Arg (0)->Arg (500);
BENCHMARK (emptyBlockThroughHost)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (masterBlockThroughHost)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (masterAgainstEmptyBlockThroughHost)->UseManualTime()->Iterations (2000)->Unit (benchmark::kMicrosecond);
