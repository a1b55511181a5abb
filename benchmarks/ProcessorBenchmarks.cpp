#include "AllocationCounter.h"
#include "core/PluginProcessor.h"
#include "receiver/MidiRing.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// Blocks run before the measurement: every loop has wrapped several times by then, so the
// buffers have the size the steady state needs.
constexpr int warmUpBlocks = 2000;

/** The host's transport: playing at 120 BPM from the first bar line, moving with the blocks. */
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setIsPlaying (true);
        info.setPpqPosition (ppq);
        info.setTimeInSamples (samples);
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
    processor.autoRecordOnPlay = false;
    RunningPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::vector<OrvantisAudioProcessor::Stream> streams { { denseLoop (36), -1 } };
    for (auto slot : receivers.slots)
        streams.push_back ({ denseLoop (48 + 4 * slot), slot });

    processor.playGenerationsParallel (streams, tempo, 2.0);
    processor.requestAlignedPlayback (denseLoop (60), 2.0);
    processor.armGenerationForSync (denseLoop (72), tempo, 2.0, "benchmark-generation", -1);
    processor.pendingGenAlignedPlayback = true;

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

        processor.processBlock (audio, midi);
        playHead.advance (blockSize);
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

    if (! processor.generationEngine.isPlaying.load() || ! processor.masterEngine.isPlaying.load())
        state.SkipWithError ("the armed generation or the master phrase did not play");
    else if (allocations != 0)
        state.SkipWithError ("processBlock allocated on the audio thread");

    processor.setPlayHead (nullptr);
    processor.releaseResources();
}
} // namespace

BENCHMARK (processBlockWithEverythingPlaying)->UseManualTime()->Unit (benchmark::kNanosecond);

namespace
{
// The block in which an armed generation starts on the bar line, taking over from another one:
// what a start costs on the audio thread. Allocations are reported, not judged: a start copies
// the armed clip into the engine, which grows its event list only when the new clip is longer
// than any before.
void blockThatStartsAnArmedGeneration (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OrvantisAudioProcessor processor;
    processor.autoRecordOnPlay = false;
    RunningPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto clip = denseLoop (60);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    std::uint64_t allocations = 0, starts = 0;

    for (auto _ : state)
    {
        processor.armGenerationForSync (clip, tempo, 2.0, "benchmark-generation", -1);
        processor.genStartImmediately = true;
        processor.pendingGenAlignedPlayback = true;
        midi.clear();

        const auto start = std::chrono::steady_clock::now();
        {
            orvantis::bench::ScopedAllocationCount count;
            processor.processBlock (audio, midi);
            allocations += count.count();
        }
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        playHead.advance (blockSize);
        ++starts;
    }

    state.counters["allocationsPerStart"] = starts > 0 ? (double) allocations / (double) starts : 0.0;
    processor.setPlayHead (nullptr);
}
} // namespace

BENCHMARK (blockThatStartsAnArmedGeneration)->UseManualTime()->Unit (benchmark::kNanosecond);
