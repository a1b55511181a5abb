// The master and an empty plug-in through JUCE's own VST3 hosting, as a DAW runs them, in one run:
// how long a window takes from the host asking for the editor until it is on the screen, and what
// a block costs at the host boundary. Needs an X display (run under xvfb-run).
#include "AllocationCounter.h"

#if ORVANTIS_HOST_WINDOW
#include "helpers/TestHome.h"
#include "plugins/EditorClicks.h"
#include "plugins/PluginHost.h"
#endif

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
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
juce::File effectReceiverBundle()
{
    return juce::File (ORVANTIS_RECEIVER_FX_BUNDLE);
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
    the same for either bundle. It counts the note-ons the plug-in puts out, so a benchmark can
    show what it measured played. */
class HostedBlocks
{
public:
    explicit HostedBlocks (std::unique_ptr<juce::AudioPluginInstance> loaded, bool withIncomingNotes = true)
        : plugin (std::move (loaded)),
          audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize),
          incomingNotes (withIncomingNotes)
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
        if (incomingNotes && block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block / 8 % 12, (juce::uint8) 100), 10);
        if (incomingNotes && block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block / 8 % 12), 400);

        plugin->processBlock (audio, midi);
        playHead.advance (blockSize);
        ++block;

        for (const auto event : midi)
            noteOnsOut += (event.data[0] & 0xf0) == 0x90 && event.numBytes == 3 && event.data[2] > 0 ? 1 : 0;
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

    juce::AudioPluginInstance& instance() { return *plugin; }

    /** The note-ons the plug-in has put out since it was loaded, its own and the host's it let through. */
    std::uint64_t noteOnsOut = 0;

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    RunningPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    bool incomingNotes;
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

/** Runs the master and the empty plug-in side by side in the same conditions: each iteration is a
    round of blocks of one and the same number of blocks of the other, their order swapped every
    round, each round timed as a whole (no clock read between blocks). What the machine does
    meanwhile falls on both alike, and a round that another process disturbed moves the median of
    the rounds little. `betweenRounds` runs untimed after each round (the tracks of other plug-ins).
    Reported: the median over the rounds of each one's mean block ("masterNs", "emptyNs"), the
    median of the rounds' ratios ("ratio"), the heap calls per block on the audio thread of each
    and the note-ons each put out per round. */
void compareSideBySide (benchmark::State& state, HostedBlocks& empty, HostedBlocks& master, const std::function<void()>& betweenRounds)
{
    constexpr int blocksPerRound = 256;

    std::uint64_t emptyAllocations = 0, masterAllocations = 0, ignored = 0;
    for (int i = 0; i < warmUpBlocks / blocksPerRound; ++i)
    {
        empty.runRound (blocksPerRound, ignored);
        master.runRound (blocksPerRound, ignored);
        betweenRounds();
    }

    std::vector<double> emptyRounds, masterRounds, ratios;
    const auto masterNoteOnsBefore = master.noteOnsOut, emptyNoteOnsBefore = empty.noteOnsOut;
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
        betweenRounds();

        emptyRounds.push_back (emptyNs);
        masterRounds.push_back (masterNs);
        ratios.push_back (masterNs / emptyNs);
        state.SetIterationTime ((emptyNs + masterNs) * blocksPerRound * 1.0e-9);
    }

    const auto rounds = (double) emptyRounds.size();
    const auto blocks = rounds * blocksPerRound;
    state.counters["masterNs"] = median (masterRounds);
    state.counters["emptyNs"] = median (emptyRounds);
    state.counters["ratio"] = median (ratios);
    state.counters["masterAllocationsPerBlock"] = blocks > 0 ? (double) masterAllocations / blocks : 0.0;
    state.counters["emptyAllocationsPerBlock"] = blocks > 0 ? (double) emptyAllocations / blocks : 0.0;
    state.counters["masterNoteOnsPerRound"] = rounds > 0 ? (double) (master.noteOnsOut - masterNoteOnsBefore) / rounds : 0.0;
    state.counters["emptyNoteOnsPerRound"] = rounds > 0 ? (double) (empty.noteOnsOut - emptyNoteOnsBefore) / rounds : 0.0;

    if (masterAllocations != 0)
        state.SkipWithError ("a block of the master allocated on the audio thread");
}

/** The master as a session loads it (auto-record on) beside the empty plug-in: the transport
    playing and the incoming notes recorded, nothing armed or playing. */
void masterAgainstEmptyBlockThroughHost (benchmark::State& state)
{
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
    compareSideBySide (state, empty, master, [] {});
}

#if ORVANTIS_HOST_WINDOW
/** Runs the master's and the receiver's blocks, the message thread taking its turn between a few
    of them as beside a host's audio thread, until `done` answers true or the tests' deadline
    passes; returns `done()`. */
bool playUntil (HostedBlocks& master, HostedBlocks& receiver, const std::function<bool()>& done)
{
    return orvantis::test::runMessageLoopUntil (
        [&]
        {
            for (int i = 0; i < 8; ++i)
            {
                master.runBlock();
                receiver.runBlock();
            }
            return done();
        });
}

/** The master's saved state says auto-record is off. */
bool autoRecordIsOff (juce::AudioPluginInstance& master)
{
    const auto xml = orvantis::test::savedState (master);
    return xml != nullptr && xml->hasAttribute ("autoRecordOnPlay") && ! xml->getBoolAttribute ("autoRecordOnPlay");
}

/** Brings the master to everything playing as a producer does it in its window, the host's
    transport running: a chord progression dropped on the roll, three generations made in the Pro
    tab, auto-record switched off, the master phrase's Play, the first generation routed to the
    receiver on another track, then every generation ticked and Play Selected, so the master phrase,
    the generations on the host output and the one on the receiver all play. The window is closed
    again before the blocks are measured. Empty when a step did not take. */
juce::String startEverythingInTheWindow (HostedBlocks& master, HostedBlocks& receiver)
{
    using orvantis::test::HostWindow;
    auto& plugin = master.instance();
    HostWindow shown (plugin);

    if (shown.editor == nullptr || ! shown.drawn)
        return "the master's window did not open";
    if (! shown.dropPhrase ("chords1.mid"))
        return "the roll did not take the phrase";
    if (! shown.generateInProTab ({ "Acid", "Extract Bass", "Shuffle" }) || ! shown.resizeTo (900, 600))
        return "the Pro tab's generations did not arrive";

    // The switches are settings the next run of the benchmark in this process finds as they were.
    if (! autoRecordIsOff (plugin))
        shown.click ({ 48, 98 }); // the auto-record switch: the host's start records over nothing
    if (! orvantis::test::runMessageLoopUntil ([&] { return autoRecordIsOff (plugin); }))
        return "auto-record did not switch off";

    shown.click ({ 108, 57 }); // the master phrase's Play: it starts on the next bar line
    const auto before = master.noteOnsOut;
    if (! playUntil (master, receiver, [&] { return master.noteOnsOut > before + 8; }))
        return "the master phrase did not play";

    const juce::Point<int> panel (454, 0);
    const auto routingSwitch = panel + juce::Point<int> (26, 24);
    if (! shown.showsSwitchOn (routingSwitch))
        shown.click (routingSwitch);
    if (! orvantis::test::runMessageLoopUntil ([&] { return shown.showsSwitchOn (routingSwitch); }))
        return "the receiver routing did not switch on";
    shown.click ({ 548, 203 }); // the first row's chip of the receiver in slot 1
    if (! orvantis::test::runMessageLoopUntil ([&] { return orvantis::test::firstGenerationRouted (plugin); }))
        return "the first generation was not routed to the receiver";

    shown.click (panel + juce::Point<int> (290, 96)); // Select All
    shown.click (panel + juce::Point<int> (55, 96));  // Play Selected
    const auto receiverBefore = receiver.noteOnsOut;
    if (! playUntil (master, receiver, [&] { return receiver.noteOnsOut > receiverBefore + 8; }))
        return "the selected generations did not play";

    return {};
}

/** The master with everything playing beside the empty plug-in, a receiver on a third track
    playing what the master routes to it; the receiver's blocks run between the rounds, untimed.
    Also reported: the note-ons the receiver put out per round. */
void masterWithEverythingPlayingAgainstEmptyBlockThroughHost (benchmark::State& state)
{
    if (! haveDisplay())
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        return;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    tolerateXErrors();
    auto emptyPlugin = loadBundle (emptyBundle());
    auto receiverPlugin = loadBundle (orvantis::test::receiverFxBundle());
    auto masterPlugin = loadBundle (masterBundle());

    if (emptyPlugin == nullptr || receiverPlugin == nullptr || masterPlugin == nullptr)
    {
        state.SkipWithError ("a bundle did not load");
        return;
    }

    HostedBlocks empty (std::move (emptyPlugin));
    HostedBlocks receiver (std::move (receiverPlugin), false);
    HostedBlocks master (std::move (masterPlugin));
    receiver.runBlock(); // it registers its slot

    if (const auto failed = startEverythingInTheWindow (master, receiver); failed.isNotEmpty())
    {
        state.SkipWithError (failed.toRawUTF8());
        return;
    }

    juce::Thread::sleep (settleMilliseconds);

    const auto receiverNoteOnsBefore = receiver.noteOnsOut;
    std::uint64_t rounds = 0;
    compareSideBySide (state, empty, master,
                       [&]
                       {
                           for (int i = 0; i < 256; ++i)
                               receiver.runBlock();
                           ++rounds;
                       });
    state.counters["receiverNoteOnsPerRound"] = rounds > 0 ? (double) (receiver.noteOnsOut - receiverNoteOnsBefore) / (double) rounds : 0.0;
}
#endif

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
void receiverFxBlockThroughHost (benchmark::State& state)
{
    blockThroughHost (state, effectReceiverBundle());
}
} // namespace

// Targets: the master's window within 100 ms and within twice the empty plug-in's time; its block
// within 1.1 times the empty plug-in's, with no heap call; the effect receiver's block (its audio
// input passed through) with no heap call either.
BENCHMARK (emptyEditorShown)->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond)->Arg (0)->Arg (500);
BENCHMARK (masterEditorShown)->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond)->Arg (0)->Arg (500);
BENCHMARK (emptyBlockThroughHost)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (masterBlockThroughHost)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (receiverFxBlockThroughHost)->UseManualTime()->Unit (benchmark::kNanosecond);
BENCHMARK (masterAgainstEmptyBlockThroughHost)->UseManualTime()->Iterations (2000)->Unit (benchmark::kMicrosecond);
#if ORVANTIS_HOST_WINDOW
BENCHMARK (masterWithEverythingPlayingAgainstEmptyBlockThroughHost)->UseManualTime()->Iterations (2000)->Unit (benchmark::kMicrosecond);
#endif
