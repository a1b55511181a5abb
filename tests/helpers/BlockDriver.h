#pragma once

#include "helpers/FakePlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

namespace orvantis::test
{
/** One rendered MIDI event at its absolute time in samples. */
struct TimedMidiEvent
{
    juce::int64 time = 0;
    juce::MidiMessage message;
};

/** Drives a processor block by block the way a host does: it owns a fake transport, gives the
    processor a fresh MIDI buffer with the test's input each block, and collects the output at
    absolute sample times. The tests, the host tests (on a loaded bundle) and the benchmarks
    (through processBlockInPlace) all drive their processors with it.

    renderBlocks() does the same for anything that fills a MIDI buffer per block (an engine).
*/
class BlockDriver
{
public:
    BlockDriver (juce::AudioProcessor& processor, double sampleRate = 44100.0, int blockSize = 512);
    ~BlockDriver();

    FakePlayHead& playHead() noexcept { return transport; }
    const FakePlayHead& playHead() const noexcept { return transport; }

    /** One block of `numSamples` (the block size when negative) with `input` as host MIDI;
        returns the block's output, positions inside the block. Advances the transport. */
    juce::MidiBuffer processBlock (const juce::MidiBuffer& input = {}, int numSamples = -1);

    /** One block on the caller's buffers, as a host's audio thread runs it: `midi` holds the
        input and comes back with the output, `audio` is left as the processor leaves it.
        Advances the transport. Allocates nothing itself, so a benchmark can count the block's
        heap use. */
    void processBlockInPlace (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

    /** Moves the transport and the sample count on by `numSamples` without a block. */
    void advance (int numSamples);

    /** `numBlocks` blocks without input; every output event at its absolute time. */
    std::vector<TimedMidiEvent> run (int numBlocks);

    /** Samples processed so far. */
    juce::int64 getSamplesProcessed() const noexcept { return samplesProcessed; }

    /** Blocks without input until the play head has passed `ppq` (it must be playing); every
        output event at its absolute time. */
    std::vector<TimedMidiEvent> runUntilPpq (double ppq);

    /** The loudest sample the processor left in its output so far. Each block's buffer comes
        filled with 0.5, as a host's buffer may hold anything. */
    float getLoudestOutputSample() const noexcept { return loudestSample; }

    /** Calls `fill (buffer, numSamples)` for `numBlocks` blocks of `blockSize` samples and
        collects what it adds at absolute times. */
    static std::vector<TimedMidiEvent> renderBlocks (const std::function<void (juce::MidiBuffer&, int)>& fill, int numBlocks,
                                                     int blockSize);

private:
    juce::AudioProcessor& processor;
    double rate;
    int blockSize;
    FakePlayHead transport;
    juce::AudioBuffer<float> audio;
    juce::int64 samplesProcessed = 0;
    float loudestSample = 0.0f;
};

/** One block from a stopped host whose tempo is `bpm`, as a host reports its tempo before it
    plays; a tempo of 0 is a host that reports none. */
void reportHostTempo (juce::AudioProcessor& processor, double bpm, double sampleRate = 44100.0);

/** The events of `buffer`, `offset` added to their positions. */
std::vector<TimedMidiEvent> eventsOf (const juce::MidiBuffer& buffer, juce::int64 offset = 0);

/** The note-ons of `events` as (time, note). */
std::vector<std::pair<juce::int64, int>> noteOnsOf (const std::vector<TimedMidiEvent>& events);

/** The pitches of the note-ons of `events`, in time order. */
std::vector<int> noteOnPitchesOf (const std::vector<TimedMidiEvent>& events);

/** A loop of `midi` (times in samples at `sampleRate` from 0, `loopSeconds` long, made at and
    played under `tempo`) that enters on the host's bar line at `barLinePpq`, at the line's place
    in the loop: samples from the line to the first note-on heard, coming round the loop's start
    once; -1 when the loop strikes no note. */
juce::int64 samplesFromBarLineToFirstNoteOn (const juce::MidiBuffer& midi, double loopSeconds, double tempo, double sampleRate,
                                             double barLinePpq);

/** How many all-notes-off messages (controller 123) `events` holds. */
int countAllNotesOff (const std::vector<TimedMidiEvent>& events);

/** The events of `events` that satisfy `matches`. */
std::vector<TimedMidiEvent> filterEvents (const std::vector<TimedMidiEvent>& events,
                                          const std::function<bool (const juce::MidiMessage&)>& matches);
} // namespace orvantis::test
