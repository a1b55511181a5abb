#include "AllocationCounter.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "receiver/registry/MidiRing.h"
#include "settings/OVLogger.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// Blocks run before the measurement: every loop has wrapped several times by then, so the
// buffers have the size the steady state needs.
constexpr int warmUpBlocks = 2000;

/** A dense one-bar loop: four-note chords on every sixteenth note, each held for a sixteenth. */
juce::MidiBuffer denseLoop (int lowestNote)
{
    juce::MidiBuffer midi;
    const double sixteenth = sampleRate * 60.0 / tempo / 4.0;

    for (int step = 0; step < 16; ++step)
    {
        const auto on = (int) std::llround (step * sixteenth);
        const auto off = (int) std::llround ((step + 0.9) * sixteenth);
        for (int voice = 0; voice < 4; ++voice)
        {
            const int note = lowestNote + (step * 3 + voice * 4) % 24;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + voice * 10)), on);
            midi.addEvent (juce::MidiMessage::noteOff (1, note), off);
        }
    }

    return midi;
}

/** Receivers on the other tracks: they claim slots and drain their rings as their blocks run. */
struct Receivers
{
    Receivers()
    {
        for (int i = 0; i < 4; ++i)
            slots.push_back (registry.registerReceiver ("Bench " + juce::String (i), juce::Uuid().toString(), true));
    }

    ~Receivers()
    {
        for (auto slot : slots)
            if (slot >= 0)
                registry.unregisterReceiver (slot, {});
    }

    void drain()
    {
        struct Discard : MidiRing::RecordSink
        {
            void takeRecord (int, const juce::uint8*, int) noexcept override {}
        } discard;

        if (auto* data = registry.getData())
            for (auto slot : slots)
                if (slot >= 0)
                    MidiRing::drain (data->slots[slot], discard);
    }

    SharedReceiverRegistry registry;
    std::vector<int> slots;
};

// One host block of the main processor at 44.1 kHz / 512 samples, with the master phrase, an
// armed generation and five parallel streams (the host output and four receivers) all playing
// dense loops, and a few notes coming in from the host. The audio thread must not touch the
// heap once it plays: the allocations per block are reported and any fails the benchmark.
void processBlockWithEverythingPlaying (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Receivers receivers;

    OrvantisAudioProcessor processor;
    processor.setAutoRecordOnPlay (false);
    // The host's transport: playing at 120 BPM from the first bar line, moving with the blocks.
    orvantis::test::BlockDriver host (processor, sampleRate, blockSize);
    host.playHead().setPlaying (true);

    std::vector<OrvantisAudioProcessor::Stream> streams { { denseLoop (36), -1 } };
    for (auto slot : receivers.slots)
        streams.push_back ({ denseLoop (48 + 4 * slot), slot });

    processor.playGenerationsParallel (streams, tempo, 2.0);
    processor.requestAlignedPlayback (denseLoop (60), 2.0);
    processor.armGenerationForSync (denseLoop (72), tempo, 2.0, "benchmark-generation", -1);
    processor.requestArmedStart();

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    int block = 0;

    const auto runBlock = [&]
    {
        midi.clear();
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 10);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (2, 64), 400);

        host.processBlockInPlace (audio, midi);
        ++block;
    };

    for (int i = 0; i < warmUpBlocks; ++i)
    {
        runBlock();
        receivers.drain();
    }

    std::uint64_t allocations = 0;
    std::uint64_t measuredBlocks = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            orvantis::bench::ScopedAllocationCount count;
            runBlock();
            allocations += count.count();
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        ++measuredBlocks;

        receivers.drain();
    }

    state.counters["allocationsPerBlock"] = measuredBlocks > 0 ? (double) allocations / (double) measuredBlocks : 0.0;
    state.counters["allocations"] = (double) allocations;

    if (! processor.getGenerationEngine().isPlaying.load() || ! processor.getMasterEngine().isPlaying.load())
        state.SkipWithError ("the armed generation or the master phrase did not play");
    else if (allocations != 0)
        state.SkipWithError ("processBlock allocated on the audio thread");
}
} // namespace

BENCHMARK (processBlockWithEverythingPlaying)->UseManualTime()->Unit (benchmark::kNanosecond);

namespace
{
// The block the host benchmark compares with an empty plug-in's, without the host: the processor
// as a session loads it (auto-record on), the transport playing from the first bar line, a note
// coming in every few blocks and recorded, nothing armed or playing. What every block of a
// session pays however little it does. The message thread takes its turn between rounds of
// blocks, as it does beside a host's audio thread, so the take keeps its room.
void processBlockWhileRecordingWithNothingPlaying (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;

    OrvantisAudioProcessor processor;
    orvantis::test::BlockDriver host (processor, sampleRate, blockSize);
    host.playHead().setPlaying (true);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    int block = 0;

    const auto prepareInput = [&]
    {
        midi.clear();
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block / 8 % 12, (juce::uint8) 100), 10);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block / 8 % 12), 400);
    };
    // A turn with nothing to do sleeps a millisecond: often enough for the ticker to keep the
    // take's room (it grows by a few bytes a block), seldom enough for a short run.
    const auto messageThreadTurn = [&]
    {
        if (++block % 256 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    };

    for (int i = 0; i < warmUpBlocks; ++i)
    {
        prepareInput();
        host.processBlockInPlace (audio, midi);
        messageThreadTurn();
    }

    std::uint64_t allocations = 0;
    std::uint64_t measuredBlocks = 0;

    for (auto _ : state)
    {
        prepareInput();
        const auto start = std::chrono::steady_clock::now();
        {
            orvantis::bench::ScopedAllocationCount count;
            host.processBlockInPlace (audio, midi);
            allocations += count.count();
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        ++measuredBlocks;
        messageThreadTurn();
    }

    state.counters["allocationsPerBlock"] = measuredBlocks > 0 ? (double) allocations / (double) measuredBlocks : 0.0;

    if (processor.getRecordState() != RecordState::Recording)
        state.SkipWithError ("the host's start did not start a recording");
    else if (allocations != 0)
        state.SkipWithError ("processBlock allocated on the audio thread");
}
} // namespace

BENCHMARK (processBlockWhileRecordingWithNothingPlaying)->UseManualTime()->Unit (benchmark::kNanosecond);

namespace
{
// The block in which an armed generation starts on the bar line, taking over from another one:
// what a start costs on the audio thread. A start copies the armed clip into the engine, which
// grows its event lists only when the new clip is longer than any before. The engine swaps the
// list it plays with the one it builds into, so two starts made before the measured ones size
// both, and every later start must leave the heap alone.
void blockThatStartsAnArmedGeneration (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OrvantisAudioProcessor processor;
    processor.setAutoRecordOnPlay (false);
    // The host's transport: playing at 120 BPM from the first bar line, moving with the blocks.
    orvantis::test::BlockDriver host (processor, sampleRate, blockSize);
    host.playHead().setPlaying (true);

    const auto clip = denseLoop (60);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    std::uint64_t allocations = 0, starts = 0;

    const auto startOnce = [&]
    {
        processor.armGenerationForSync (clip, tempo, 2.0, "benchmark-generation", -1);
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
        midi.clear();
        host.processBlockInPlace (audio, midi);
    };
    startOnce();
    startOnce();

    for (auto _ : state)
    {
        processor.armGenerationForSync (clip, tempo, 2.0, "benchmark-generation", -1);
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
        midi.clear();

        const auto start = std::chrono::steady_clock::now();
        {
            orvantis::bench::ScopedAllocationCount count;
            processor.processBlock (audio, midi);
            allocations += count.count();
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        host.advance (blockSize);
        ++starts;
    }

    state.counters["allocationsPerStart"] = starts > 0 ? (double) allocations / (double) starts : 0.0;

    if (allocations != 0)
        state.SkipWithError ("a start allocated on the audio thread");
}
} // namespace

BENCHMARK (blockThatStartsAnArmedGeneration)->UseManualTime()->Unit (benchmark::kNanosecond);

namespace
{
// A host's audio thread running its blocks on its own while the message thread arms a generation,
// arms another before the bar comes, and then does the same with a group: every arming, request
// and group of engines reaches the blocks as a hand-off, and the starts at the bar line must leave
// the heap alone on the audio thread however the message thread's calls fall between the blocks.
// The time is the mean block of each round; the allocations and frees of every block count.
void armingAndStartingAtTheBarWhileTheMessageThreadReArms (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Receivers receivers;

    OrvantisAudioProcessor processor;
    processor.setAutoRecordOnPlay (false);
    // The host's transport: playing at 120 BPM from the first bar line, moving with the blocks.
    orvantis::test::BlockDriver host (processor, sampleRate, blockSize);
    host.playHead().setPlaying (true);

    std::atomic<bool> running { true };
    std::atomic<std::uint64_t> allocations { 0 }, blocks { 0 }, busyNanoseconds { 0 };

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (16384);

            while (running.load())
            {
                midi.clear();
                const auto start = std::chrono::steady_clock::now();
                {
                    orvantis::bench::ScopedAllocationCount count;
                    processor.processBlock (audio, midi);
                    allocations += count.count();
                }
                busyNanoseconds +=
                    (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
                host.advance (blockSize);
                ++blocks;

                // Paced so that a bar passes in a few tens of milliseconds, with room for the
                // message thread's calls between the blocks.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    const auto waitFor = [&] (const std::function<bool()>& happened)
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (happened())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            receivers.drain();
        }
        return false;
    };

    const auto receiverSlot = [&] (int index) { return receivers.slots[(size_t) index % receivers.slots.size()]; };
    int round = 0;
    bool failed = false;

    const auto playRound = [&]
    {
        ++round;
        const auto id = "bench-armed-" + juce::String (round);

        // A generation for a receiver, then another for the host output before the bar.
        processor.armGenerationForSync (denseLoop (48), tempo, 2.0, id + "-first", receiverSlot (round));
        processor.requestArmedStart();
        processor.armGenerationForSync (denseLoop (60), tempo, 2.0, id, -1);
        processor.requestArmedStart();
        failed |= ! waitFor ([&] { return processor.getPlayingGenerationId() == id; });

        // A group, then another in its place before the bar.
        std::vector<OrvantisAudioProcessor::Stream> streams { { denseLoop (36), -1 }, { denseLoop (52), receiverSlot (round + 1) } };
        processor.armParallelGroupForSync (streams, tempo, 2.0);
        streams.push_back ({ denseLoop (64), receiverSlot (round + 2) });
        processor.armParallelGroupForSync (streams, tempo, 2.0);
        failed |= ! waitFor (
            [&] { return ! processor.getGenerationEngine().isPlaying.load() && processor.getParallelPlaybackProgress() >= 0.0f; });
    };

    // The first rounds size the engines' event lists for clips of this length.
    for (int i = 0; i < 3; ++i)
        playRound();

    allocations = 0;
    const auto measuredFrom = blocks.load();

    for (auto _ : state)
    {
        const auto blocksBefore = blocks.load();
        const auto busyBefore = busyNanoseconds.load();
        playRound();
        const auto roundBlocks = juce::jmax<std::uint64_t> (1, blocks.load() - blocksBefore);
        state.SetIterationTime ((double) (busyNanoseconds.load() - busyBefore) * 1.0e-9 / (double) roundBlocks);
    }

    running = false;
    audioThread.join();

    const auto measuredBlocks = blocks.load() - measuredFrom;
    state.counters["blocks"] = (double) measuredBlocks;
    state.counters["allocations"] = (double) allocations.load();
    state.counters["allocationsPerBlock"] = measuredBlocks > 0 ? (double) allocations.load() / (double) measuredBlocks : 0.0;

    if (failed)
        state.SkipWithError ("an armed generation or group did not start");
    else if (allocations.load() != 0)
        state.SkipWithError ("a block allocated or freed on the audio thread while the message thread re-armed");
}
} // namespace

BENCHMARK (armingAndStartingAtTheBarWhileTheMessageThreadReArms)->UseManualTime()->Iterations (12)->Unit (benchmark::kNanosecond);

//==============================================================================
// Blocks in which something starts or stops: each must leave the heap alone as much as a plain
// block does. The blocks run on a thread of their own, as a host's audio thread would (the
// processor hands work to the message thread only when it runs elsewhere), while this thread
// is the message thread and runs its loop between the events.
namespace
{
/** A host's audio thread: runs one block at a time and counts what it allocated. */
class AudioThread
{
public:
    struct Result
    {
        std::uint64_t allocations = 0;
        double seconds = 0.0;
    };

    AudioThread() : thread ([this] { run(); }) {}

    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    Result perform (const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> guard (mutex);
        pending = &job;
        wake.notify_all();
        wake.wait (guard, [this] { return pending == nullptr; });
        return result;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            wake.wait (guard, [this] { return quit || pending != nullptr; });
            if (quit)
                return;

            const auto start = std::chrono::steady_clock::now();
            {
                orvantis::bench::ScopedAllocationCount count;
                (*pending)();
                result.allocations = count.count();
            }
            result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    Result result;
    bool quit = false;
    std::thread thread;
};

/** The processor, its transport and its audio thread; counts every block's allocations. */
struct EventRig
{
    explicit EventRig (bool withReceivers = true)
    {
        if (withReceivers)
            receivers = std::make_unique<Receivers>();

        processor.setAutoRecordOnPlay (false);
        // The host's transport, which the message thread moves between blocks.
        host = std::make_unique<orvantis::test::BlockDriver> (processor, sampleRate, blockSize);
        host->playHead().setPlaying (true);
        midi.ensureSize (16384);
    }

    ~EventRig() { host.reset(); }

    orvantis::test::FakePlayHead& transport() { return host->playHead(); }

    /** Runs one block on the audio thread with `input` as the host's MIDI. */
    AudioThread::Result runBlock (const juce::MidiBuffer* input = nullptr)
    {
        midi.clear();
        if (input != nullptr)
            midi.addEvents (*input, 0, blockSize, 0);

        const auto result = audioThread.perform ([this] { processor.processBlock (audio, midi); });

        host->advance (blockSize);

        allocations += result.allocations;
        if (receivers != nullptr)
            receivers->drain();
        return result;
    }

    /** Runs blocks until `happened` answers true; the time is that of the last block. */
    double runUntil (const std::function<bool()>& happened, int maxBlocks = 2000)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            const auto result = runBlock();
            if (happened())
                return result.seconds;
        }

        failed = true;
        return 0.0;
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            runBlock();
    }

    /** Lets the message thread do what the blocks handed it. */
    static void runMessageLoop (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** Moves the transport to just before the next bar line, so the next blocks cross it. */
    void goToBarEnd() { transport().setPpqPosition (std::floor (transport().getPpqPosition() / 4.0 + 1.0) * 4.0 - 0.01); }

    int receiverSlot (int index) const
    {
        return receivers != nullptr && index < (int) receivers->slots.size() ? receivers->slots[(size_t) index] : -1;
    }

    std::unique_ptr<Receivers> receivers;
    OrvantisAudioProcessor processor;
    std::unique_ptr<orvantis::test::BlockDriver> host;
    AudioThread audioThread;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
    std::uint64_t allocations = 0;
    bool failed = false;
};

/** One kind of event: `prepare` sets the scene once, `occur` makes the event happen once
    (message-thread calls, then the blocks up to and including the one it happens in) and
    returns that block's time. */
struct EventScenario
{
    const char* name;
    std::function<void (EventRig&)> prepare;
    std::function<double (EventRig&)> occur;
    std::function<void (EventRig&)> finish {}; ///< undoes what `prepare` changed beyond the rig
};

constexpr int warmUpEvents = 3;

// An event takes up to a bar of blocks to come round: a fixed count keeps the run short.
constexpr int eventsMeasured = 12;

void blockInWhichAnEventHappens (benchmark::State& state, const EventScenario& scenario)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EventRig rig;
    scenario.prepare (rig);

    // The first events size the buffers that a start fills (an engine's event list grows to
    // the longest clip it was given); later events of the same size must not touch the heap.
    for (int i = 0; i < warmUpEvents; ++i)
    {
        scenario.occur (rig);
        EventRig::runMessageLoop();
    }

    rig.allocations = 0;
    std::uint64_t events = 0;

    for (auto _ : state)
    {
        state.SetIterationTime (scenario.occur (rig));
        ++events;

        state.PauseTiming();
        EventRig::runMessageLoop (5);
        state.ResumeTiming();
    }

    if (scenario.finish)
        scenario.finish (rig);

    state.counters["events"] = (double) events;
    state.counters["allocations"] = (double) rig.allocations;
    state.counters["allocationsPerEvent"] = events > 0 ? (double) rig.allocations / (double) events : 0.0;

    if (rig.failed)
        state.SkipWithError ("the event did not happen");
    else if (rig.allocations != 0)
        state.SkipWithError ("a block in which the event happened allocated on the audio thread");
}

juce::MidiBuffer oneNoteIn()
{
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    input.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    return input;
}

/** A clip of `numEvents` events spread over two seconds, longer than any a rig has played yet. */
juce::MidiBuffer longClip (int numEvents)
{
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) numEvents * 8);
    const double spacing = 2.0 * sampleRate / (double) numEvents;
    for (int i = 0; i + 1 < numEvents; i += 2)
    {
        const int note = 36 + (i / 2) % 48;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), (int) (i * spacing));
        midi.addEvent (juce::MidiMessage::noteOff (1, note), (int) ((i + 1) * spacing));
    }
    return midi;
}

/** Sets the level that the audio thread's debug lines see. */
void useDebugLevel (bool debug)
{
    auto* logging = new juce::DynamicObject();
    logging->setProperty ("level", debug ? "DEBUG" : "INFO");
    auto* document = new juce::DynamicObject();
    document->setProperty ("logging", juce::var (logging));
    OVLogger::noteLevelSetting (juce::var (document));
}

/** A dense stream to the host output and one to each of three receivers. */
std::vector<OrvantisAudioProcessor::Stream> hostAndThreeReceiverStreams (const EventRig& rig)
{
    std::vector<OrvantisAudioProcessor::Stream> streams { { denseLoop (36), -1 } };
    for (int i = 0; i < 3; ++i)
        streams.push_back ({ denseLoop (48 + 4 * i), rig.receiverSlot (i) });
    return streams;
}

/** DAW-Sync on, and the host-and-three-receivers group armed and started at the bar. */
void startSyncedGroup (EventRig& rig)
{
    rig.processor.setSyncToDawEnabled (true);
    rig.processor.armParallelGroupForSync (hostAndThreeReceiverStreams (rig), tempo, 2.0);
    rig.goToBarEnd();
    rig.runUntil ([&] { return rig.processor.getParallelPlaybackProgress() >= 0.0f; });
}

/** Runs blocks until `happened`, giving the message thread a turn after each. */
double runUntilWithMessageThread (EventRig& rig, const std::function<bool()>& happened)
{
    double slowest = 0.0;
    for (int i = 0; i < 400; ++i)
    {
        slowest = juce::jmax (slowest, rig.runBlock().seconds);
        if (happened())
            return slowest;
        EventRig::runMessageLoop (2);
    }

    rig.failed = true;
    return slowest;
}

OrvantisAudioProcessor::LiveClipState liveClip (const juce::String& id, int lowestNote, int slot, double seconds = 2.0)
{
    OrvantisAudioProcessor::LiveClipState clip;
    clip.generationId = id;
    clip.midi = denseLoop (lowestNote);
    clip.tempo = tempo;
    clip.loopLengthSeconds = seconds;
    clip.slot = slot;
    return clip;
}

const std::vector<EventScenario>& eventScenarios()
{
    static const std::vector<EventScenario> scenarios {
        { "MasterPhraseAlignedStart", [] (EventRig&) {},
          [] (EventRig& rig)
          {
              rig.processor.requestAlignedPlayback (denseLoop (60), 2.0);
              rig.goToBarEnd();
              return rig.runUntil ([&] { return ! rig.processor.isMasterStartPending(); });
          } },

        { "MasterPhraseStartWhileStopped", [] (EventRig& rig) { rig.transport().setPlaying (false); },
          [] (EventRig& rig)
          {
              rig.processor.requestAlignedPlayback (denseLoop (60), 2.0);
              return rig.runUntil ([&] { return ! rig.processor.isMasterStartPending(); });
          } },

        { "ArmedGenerationStartAtBar", [] (EventRig&) {},
          [] (EventRig& rig)
          {
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", -1);
              rig.processor.requestArmedStart();
              rig.goToBarEnd();
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "ArmedGenerationFollowsMaster",
          [] (EventRig& rig)
          {
              rig.processor.setPlayBothEnabled (true);
              rig.processor.requestAlignedPlayback (denseLoop (36), 2.0);
              rig.runUntil ([&] { return rig.processor.getMasterEngine().isPlaying.load(); });
          },
          [] (EventRig& rig)
          {
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", rig.receiverSlot (0));
              rig.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "ArmedGenerationSwitchAtLoopEnd", [] (EventRig&) {},
          [] (EventRig& rig)
          {
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", -1);
              rig.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::atLoopEnd);
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "ArmedGenerationStartWhileStopped", [] (EventRig& rig) { rig.transport().setPlaying (false); },
          [] (EventRig& rig)
          {
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", -1);
              rig.processor.requestArmedStart();
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "ParallelGroupAlignedStart", [] (EventRig&) {},
          [] (EventRig& rig)
          {
              const auto streams = hostAndThreeReceiverStreams (rig);

              rig.processor.armParallelGroupForSync (streams, tempo, 2.0);
              rig.goToBarEnd();
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "ParallelGroupStartsAgainAfterHostStop", startSyncedGroup,
          [] (EventRig& rig)
          {
              // The host's stop ends the group; its start plays the same group again at the bar,
              // from engines the message thread built in between.
              rig.transport().setPlaying (false);
              const auto stopTime = rig.runUntil ([&] { return rig.processor.getParallelPlaybackProgress() < 0.0f; });
              rig.runBlocks (2);
              EventRig::runMessageLoop (60);

              rig.transport().setPlaying (true);
              rig.goToBarEnd();
              const auto startTime = rig.runUntil ([&] { return rig.processor.getParallelPlaybackProgress() >= 0.0f; });
              return juce::jmax (stopTime, startTime);
          } },

        { "AutoRecordStartAndStop",
          [] (EventRig& rig)
          {
              rig.processor.setAutoRecordOnPlay (true);
              rig.transport().setPlaying (false);
              rig.runBlocks (2);
          },
          [] (EventRig& rig)
          {
              // A take with notes, then one that brings none (the previous take comes back).
              double slowest = 0.0;
              for (const bool withNotes : { true, false })
              {
                  rig.transport().setPlaying (true);
                  slowest = juce::jmax (slowest, rig.runUntil ([&] { return rig.processor.getRecordState() == RecordState::Recording; }));

                  const auto notes = oneNoteIn();
                  for (int i = 0; i < 8; ++i)
                      rig.runBlock (withNotes ? &notes : nullptr);

                  rig.transport().setPlaying (false);
                  slowest = juce::jmax (slowest, rig.runUntil ([&] { return rig.processor.getRecordState() != RecordState::Recording; }));
                  rig.runBlocks (2);
                  EventRig::runMessageLoop (5);
              }
              return slowest;
          } },

        { "DawStopAndRestartWithSync",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.setPlayBothEnabled (true);
              rig.processor.requestAlignedPlayback (denseLoop (36), 2.0);
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", -1);
              rig.processor.requestArmedStart();
              rig.runUntil (
                  [&] { return rig.processor.getGenerationEngine().isPlaying.load() && rig.processor.getMasterEngine().isPlaying.load(); });
          },
          [] (EventRig& rig)
          {
              rig.transport().setPlaying (false);
              const auto stopTime = rig.runUntil ([&] { return ! rig.processor.getGenerationEngine().isPlaying.load(); });
              rig.runBlocks (2);

              // Playing again re-arms the generation and starts the cached master phrase.
              rig.transport().setPlaying (true);
              rig.goToBarEnd();
              const auto startTime = rig.runUntil (
                  [&] { return rig.processor.getGenerationEngine().isPlaying.load() && rig.processor.getMasterEngine().isPlaying.load(); });
              return juce::jmax (stopTime, startTime);
          } },

        { "MasterAutoStartFromRecording",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.setPlayBothEnabled (true);
          },
          [] (EventRig& rig)
          {
              // Nothing cached: playing starts the take as the master phrase.
              rig.transport().setPlaying (false);
              rig.processor.requestAlignedPlayback ({}, 0.0);
              rig.runBlocks (2);
              rig.processor.installMasterTake (denseLoop (40), tempo);

              rig.transport().setPlaying (true);
              rig.goToBarEnd();
              return rig.runUntil ([&] { return rig.processor.getMasterEngine().isPlaying.load(); });
          } },

        { "GenerationLoopResetOnHostJump",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-generation", -1);
              rig.processor.requestArmedStart();
              rig.runUntil ([&] { return rig.processor.getGenerationEngine().isPlaying.load(); });
          },
          [] (EventRig& rig)
          {
              rig.runBlocks (20);
              rig.transport().setPpqPosition (0.0);
              const auto result = rig.runBlock();
              return result.seconds;
          } },

        { "LiveClipRebuildAtBar",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.setLiveModeEnabled (true);
              rig.runBlocks (2);
          },
          [] (EventRig& rig)
          {
              const int slot = rig.receiverSlot (1);
              rig.processor.setLiveClip (liveClip ("bench-live", 48, slot));
              rig.goToBarEnd();
              const auto time = rig.runUntil ([&] { return rig.processor.getLiveProgressForGenId ("bench-live") > 0.0f; });

              rig.processor.removeLiveClip ("bench-live");
              rig.runBlocks (2);
              return time;
          } },

        { "LiveClipPhaseAlignedRebuild",
          [] (EventRig& rig)
          {
              rig.processor.setLiveModeEnabled (true);
              rig.processor.setLiveClip (liveClip ("bench-host", 36, -1));
              rig.runBlocks (4);
          },
          [] (EventRig& rig)
          {
              const int slot = rig.receiverSlot (2);
              rig.processor.setLiveClip (liveClip ("bench-phase", 60, slot));
              const auto time = rig.runUntil ([&] { return rig.processor.getLiveProgressForGenId ("bench-phase") > 0.0f; });

              rig.processor.removeLiveClip ("bench-phase");
              rig.runBlocks (2);
              return time;
          } },

        { "LiveClipRebuildOvertakenWhileQueued",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.setLiveModeEnabled (true);
              rig.runBlocks (2);
          },
          [] (EventRig& rig)
          {
              // Two slots wait for the bar; one is changed again and the other called off after
              // the blocks took their orders: the block drops the overtaken ones and serves the newest.
              const int slot = rig.receiverSlot (1);
              const int calledOff = rig.receiverSlot (2);
              rig.processor.setLiveClip (liveClip ("bench-first", 48, slot));
              rig.processor.setLiveClip (liveClip ("bench-gone", 60, calledOff));
              rig.runBlocks (2);
              rig.processor.setLiveClip (liveClip ("bench-first", 52, slot));
              rig.processor.removeLiveClip ("bench-gone");
              rig.goToBarEnd();
              const auto time = rig.runUntil ([&] { return rig.processor.getLiveProgressForGenId ("bench-first") > 0.0f; });

              rig.processor.removeLiveClip ("bench-first");
              rig.runBlocks (2);
              return time;
          } },

        { "LiveClipsClearedByARecordingStart",
          [] (EventRig& rig)
          {
              rig.processor.setLiveModeEnabled (true);
              rig.processor.setAutoRecordOnPlay (true);
              rig.transport().setPlaying (false);
              rig.runBlocks (2);
          },
          [] (EventRig& rig)
          {
              // The host's start begins a recording, whose stop of all playback in the block asks
              // for the live clips to be cleared.
              rig.processor.setLiveClip (liveClip ("bench-host", 36, -1));
              rig.processor.setLiveClip (liveClip ("bench-slot", 48, rig.receiverSlot (1)));
              rig.runBlocks (4);
              rig.transport().setPlaying (true);
              const auto time = rig.runUntil ([&] { return rig.processor.getNumLiveClips() == 0; });

              rig.transport().setPlaying (false);
              rig.runBlocks (2);
              return time;
          },
          [] (EventRig& rig) { rig.processor.setAutoRecordOnPlay (false); } },

        // The paths on which something prepared is missing when its moment comes: the block asks
        // for it and the start follows in the block after it is ready.
        { "LiveClipRebuildPreparedAgainAfterRateChange",
          [] (EventRig& rig)
          {
              rig.processor.setSyncToDawEnabled (true);
              rig.processor.setLiveModeEnabled (true);
              rig.runBlocks (2);
          },
          [] (EventRig& rig)
          {
              static bool otherRate = false;
              const int slot = rig.receiverSlot (1);
              rig.processor.setLiveClip (liveClip ("bench-rate", 48, slot));
              otherRate = ! otherRate;
              rig.processor.prepareToPlay (otherRate ? 48000.0 : sampleRate, blockSize);
              rig.goToBarEnd();
              const auto time =
                  runUntilWithMessageThread (rig, [&] { return rig.processor.getLiveProgressForGenId ("bench-rate") > 0.0f; });

              rig.processor.removeLiveClip ("bench-rate");
              rig.runBlocks (2);
              return time;
          } },

        { "ParallelGroupRestartsBeforeItIsPreparedAgain", startSyncedGroup,
          [] (EventRig& rig)
          {
              // Stopped and played again before the message thread made the group's next engines.
              rig.transport().setPlaying (false);
              const auto stopTime = rig.runUntil ([&] { return rig.processor.getParallelPlaybackProgress() < 0.0f; });
              rig.transport().setPlaying (true);
              const auto startTime = runUntilWithMessageThread (rig, [&] { return rig.processor.getParallelPlaybackProgress() >= 0.0f; });
              return juce::jmax (stopTime, startTime);
          } },

        { "FirstStartOfATwentyThousandEventClip", [] (EventRig&) {},
          [] (EventRig& rig)
          {
              // Each clip is longer than the last, so every start is the engine's first of that size.
              static int numEvents = 20000;
              numEvents += 200;
              rig.processor.armGenerationForSync (longClip (numEvents), tempo, 2.0, "bench-long", -1);
              rig.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
              return rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
          } },

        { "StopWithManyRetiredEnginesWaiting", [] (EventRig& rig) { rig.processor.setSyncToDawEnabled (true); },
          [] (EventRig& rig)
          {
              // Many groups replaced one after another with no turn of the message thread in
              // between, then the host stops and the block retires the last group's engines.
              for (int round = 0; round < 8; ++round)
              {
                  const auto streams = hostAndThreeReceiverStreams (rig);
                  rig.processor.playGenerationsParallel (streams, tempo, 2.0);
              }

              rig.runBlocks (2);
              rig.transport().setPlaying (false);
              const auto time = rig.runUntil ([&] { return rig.processor.getParallelPlaybackProgress() < 0.0f; });
              rig.transport().setPlaying (true);
              rig.runBlocks (2);
              return time;
          } },

        { "ArmedGenerationStartWithDebugLogging",
          [] (EventRig& rig)
          {
              useDebugLevel (true);
              rig.processor.requestAlignedPlayback (denseLoop (36), 2.0);
              rig.runUntil ([&] { return ! rig.processor.isMasterStartPending(); });
          },
          [] (EventRig& rig)
          {
              rig.processor.armGenerationForSync (denseLoop (60), tempo, 2.0, "bench-debug", -1);
              rig.processor.requestArmedStart();
              rig.goToBarEnd();
              const auto time = rig.runUntil ([&] { return ! rig.processor.isArmedStartRequested(); });
              rig.runBlocks (4);
              return time;
          },
          [] (EventRig&) { useDebugLevel (false); } },

        { "LongRecordingOfDenseInput",
          [] (EventRig& rig)
          {
              rig.processor.setAutoRecordOnPlay (true);
              rig.transport().setPlaying (false);
              rig.runBlocks (2);
              rig.transport().setPlaying (true);
              rig.runUntil ([&] { return rig.processor.getRecordState() == RecordState::Recording; });
          },
          [] (EventRig& rig)
          {
              // One recording goes on through every event: its take outgrows its first storage
              // many times over, with the message thread's turns in between as in a host.
              juce::MidiBuffer dense;
              for (int i = 0; i < 32; ++i)
                  dense.addEvent (juce::MidiMessage::controllerEvent (1, 1, i), i * 8);

              double slowest = 0.0;
              for (int i = 0; i < 150; ++i)
              {
                  slowest = juce::jmax (slowest, rig.runBlock (&dense).seconds);
                  EventRig::runMessageLoop (2);
              }
              return slowest;
          } },
    };

    return scenarios;
}

const bool eventBenchmarksRegistered = []
{
    for (const auto& scenario : eventScenarios())
        benchmark::RegisterBenchmark ((juce::String ("blockInWhichAnEventHappens/") + scenario.name).toRawUTF8(),
                                      [&scenario] (benchmark::State& state) { blockInWhichAnEventHappens (state, scenario); })
            ->UseManualTime()
            ->Iterations (eventsMeasured)
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
