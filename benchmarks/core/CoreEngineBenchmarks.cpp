#include "AllocationCounter.h"
#include "core/engines/AlgorithmMidiFiles.h"
#include "core/engines/LoopCanonicalization.h"
#include "core/engines/PlaybackEngine.h"
#include "settings/OVLogger.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double tempo = 120.0;
constexpr int blockSize = 512;
constexpr double barSeconds = 4.0 * 60.0 / tempo;

/** Eight bars of 1000 sixteenth-ish notes (2000 events), spread over three octaves and channels. */
juce::MidiBuffer denseEightBarLoop()
{
    juce::MidiBuffer midi;
    const auto loopSamples = (int) (8 * barSeconds * sampleRate);
    constexpr int numNotes = 1000;
    const auto spacing = loopSamples / numNotes;

    for (int i = 0; i < numNotes; ++i)
    {
        const auto start = i * spacing;
        const auto channel = 1 + i % 4;
        const auto pitch = 36 + (i * 7) % 36;
        midi.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) (60 + i % 60)), start);
        midi.addEvent (juce::MidiMessage::noteOff (channel, pitch), start + spacing * 3 / 4);
    }

    return midi;
}

void reportAllocations (benchmark::State& state, std::uint64_t allocations, const char* what)
{
    state.counters["allocations"] = (double) allocations;
    if (allocations != 0)
        state.SkipWithError (what);
}

// One audio block of a looping engine playing a dense phrase: the audio thread's cost per engine.
// At a host tempo other than the phrase's, every event time is scaled.
void fillNextBlockOfDenseLoop (benchmark::State& state, double hostTempo)
{
    const OVLogger::ScopedRealtimeContext audioThread;
    PlaybackEngine engine;
    engine.setSampleRate (sampleRate);
    engine.playWithLoopRegion (denseEightBarLoop(), 0.0, 8 * barSeconds, tempo, hostTempo);

    juce::MidiBuffer out;
    out.ensureSize (8192);
    std::uint64_t allocations = 0;

    for (auto _ : state)
    {
        out.clear();
        const orvantis::bench::ScopedAllocationCount count;
        engine.fillNextBlock (out, blockSize, hostTempo);
        allocations += count.count();
        benchmark::DoNotOptimize (out.data.getRawDataPointer());
    }

    reportAllocations (state, allocations, "fillNextBlock allocated on the audio thread");
    state.counters["blocks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE (fillNextBlockOfDenseLoop, atThePhrasesTempo, tempo);
BENCHMARK_CAPTURE (fillNextBlockOfDenseLoop, atHalfTheTempo, tempo / 2.0);

// A bar-aligned start of the dense loop on the audio thread, once the engine has made room.
void restartDenseLoopOnTheAudioThread (benchmark::State& state)
{
    const auto loop = denseEightBarLoop();
    PlaybackEngine engine;
    engine.setSampleRate (sampleRate);
    engine.playWithLoopRegion (loop, 0.0, 8 * barSeconds, tempo, tempo);

    const OVLogger::ScopedRealtimeContext audioThread;
    std::uint64_t allocations = 0;

    for (auto _ : state)
    {
        engine.reserveEvents (loop.getNumEvents()); // when the start is arranged

        const orvantis::bench::ScopedAllocationCount count;
        engine.playWithLoopRegion (loop, 0.0, 8 * barSeconds, tempo, tempo);
        allocations += count.count();
    }

    reportAllocations (state, allocations, "starting a prepared run allocated on the audio thread");
}
BENCHMARK (restartDenseLoopOnTheAudioThread)->Unit (benchmark::kMicrosecond);

// Tiling the dense loop over a 16-bar playback window, as playing a selection does per generation.
void canonicalizeDenseLoopOverSixteenBars (benchmark::State& state)
{
    const auto loop = denseEightBarLoop();

    for (auto _ : state)
    {
        auto result = orvantis::canonicalizeLoopForPlayback (loop, sampleRate, 48000.0, 0.0, 8 * barSeconds, 16 * barSeconds, 64);
        benchmark::DoNotOptimize (result.midi.data.getRawDataPointer());
        if (! result.success)
            state.SkipWithError ("canonicalization failed");
    }
}
BENCHMARK (canonicalizeDenseLoopOverSixteenBars)->Unit (benchmark::kMicrosecond);

// What a request costs apart from the algorithm: writing the input file, reading a result of the
// same size back and trimming it to the loop.
void requestOverheadForAnEightBarInput (benchmark::State& state)
{
    const auto input = denseEightBarLoop();
    AlgorithmMidiFiles::Timing timing;
    timing.recordingTempo = tempo;
    timing.hostTempo = tempo;
    timing.sampleRate = sampleRate;

    const auto resultPath = AlgorithmMidiFiles::createTempMidiFile (input, 8 * barSeconds, timing);
    if (resultPath.isEmpty())
    {
        state.SkipWithError ("no result file");
        return;
    }

    for (auto _ : state)
    {
        const auto inputPath = AlgorithmMidiFiles::createTempMidiFile (input, 8 * barSeconds, timing);
        auto loaded = AlgorithmMidiFiles::loadMidiFileToBuffer (resultPath, tempo, sampleRate);
        auto trimmed = AlgorithmMidiFiles::trimMidiBufferToDuration (loaded, (int) (7.5 * barSeconds * sampleRate));
        benchmark::DoNotOptimize (trimmed.data.getRawDataPointer());
        juce::File (inputPath).deleteFile();
    }

    juce::File (resultPath).deleteFile();
}
BENCHMARK (requestOverheadForAnEightBarInput)->Unit (benchmark::kMicrosecond);

/** A result file of two note tracks that overlap in time, `eventCount` note events in all: the
    second track's notes fall between the first's, as an algorithm that writes one track per
    voice would write them. */
juce::File writeResultOfTwoOverlappingTracks (int eventCount)
{
    constexpr int ticksPerQuarter = 480;
    constexpr int step = ticksPerQuarter / 4;
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);

    for (int voice = 0; voice < 2; ++voice)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < eventCount / 4; ++i)
        {
            const auto start = i * step + voice * step / 2;
            track.addEvent (juce::MidiMessage::noteOn (1 + voice, 60 + voice * 4, (juce::uint8) 90), start);
            track.addEvent (juce::MidiMessage::noteOff (1 + voice, 60 + voice * 4), start + step - 1);
        }
        file.addTrack (track);
    }

    auto result = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("two-tracks", ".mid");
    juce::FileOutputStream out (result);
    file.writeTo (out, 1);
    return result;
}

// Loading a result whose note tracks overlap in time, at 16k, 64k and 128k events: the time per
// event stays the same (the "Complexity" line reads O(N)).
void loadResultOfTwoOverlappingTracks (benchmark::State& state)
{
    const auto eventCount = (int) state.range (0);
    const auto file = writeResultOfTwoOverlappingTracks (eventCount);

    for (auto _ : state)
    {
        auto loaded = AlgorithmMidiFiles::loadMidiFile (file.getFullPathName(), tempo, sampleRate);
        if (loaded.midi.getNumEvents() != eventCount)
            state.SkipWithError ("the result did not load whole");
        benchmark::DoNotOptimize (loaded.midi.data.getRawDataPointer());
    }

    file.deleteFile();
    state.SetComplexityN (eventCount);
    state.counters["time per event"] = benchmark::Counter ((double) eventCount * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (loadResultOfTwoOverlappingTracks)->Arg (16384)->Arg (65536)->Arg (131072)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oN);
} // namespace
