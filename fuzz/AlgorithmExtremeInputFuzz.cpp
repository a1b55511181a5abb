// Every registered algorithm on MIDI files that are well formed but extreme: any division from 1
// to 32767 ticks per quarter, a span of up to the bar cap, every key at once, notes of no length,
// thousands of overlapping notes of one pitch, dense runs across the whole span. The files are
// built from the fuzzer's bytes, so every input is one an algorithm must answer; each successful
// result must load as the request runner loads it. The note count stays below what a linear
// algorithm answers well within a second under the sanitizers; results as long as the whole bar
// cap (a line over 4096 bars) take a second or two there, a few milliseconds in Release. A unit
// far slower than that means a cost that grows faster than the input: the inputs that showed one
// are kept in the corpus, named for what they hold.
//
// Input layout: one byte choosing the algorithm, one the variation count, two bytes the division
// and two the span in bars, then shapes of 8 bytes each: kind, pitch, count (16 bits), start and
// length (fractions of the span, 16 bits each).
#include "AlgorithmFuzzTargets.h"
#include "FuzzSupport.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "core/engines/AlgorithmMidiFiles.h"

#include <algorithm>

namespace
{
constexpr int maximumVariations = 3;
constexpr int maximumTicksPerQuarter = 32767;
constexpr int maximumNotes = 6000;

orvantis::fuzz::AlgorithmFuzzTargets* targets = nullptr;

/** Builds the note track: every shape adds notes until the file holds maximumNotes. */
class ExtremeTrack
{
public:
    explicit ExtremeTrack (double spanTicks) : span (spanTicks) {}

    void addShape (orvantis::fuzz::InputReader& in)
    {
        const auto kind = in.byte() % 5;
        const auto pitch = in.byte() % 128;
        const auto count = 1 + in.word() % 4096;
        const auto start = fraction (in.word());
        const auto length = fraction (in.word());

        switch (kind)
        {
        case 0: // every key at once
            for (int key = 0; key < 128; ++key)
                note (key, start, length);
            break;
        case 1: // overlapping notes of one pitch, all sounding together
            for (int i = 0; i < count; ++i)
                note (pitch, start + length * i / count, length);
            break;
        case 2: // notes of no length
            for (int i = 0; i < count; ++i)
                note ((pitch + i) % 128, start + length * i / count, 0.0);
            break;
        case 3: // a dense run from the start to the end of the span
            for (int i = 0; i < count; ++i)
                note ((pitch + 7 * (i % 5)) % 128, span * i / count, length / count);
            break;
        default: // one note, anywhere up to the end of the span
            note (pitch, start, length);
            break;
        }
    }

    bool isFull() const noexcept { return notes >= maximumNotes; }

    /** The events in time order, those at one time in the order they were made: what adding each
        to a sequence as it is made gives, without the scan back from the sequence's end that
        costs each event added before the last one (quadratic, seconds under the sanitizers). */
    juce::MidiMessageSequence getTrack()
    {
        std::stable_sort (events.begin(), events.end(),
                          [] (const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); });

        juce::MidiMessageSequence track;
        for (const auto& event : events)
            track.addEvent (event);
        return track;
    }

private:
    double fraction (uint16_t value) const noexcept { return std::floor (span * value / 65535.0); }

    void note (int key, double start, double length)
    {
        if (isFull())
            return;

        const auto on = std::floor (std::min (start, span));
        const auto off = std::floor (std::min (start + std::max (length, 0.0), span));
        events.push_back (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100).withTimeStamp (on));
        events.push_back (juce::MidiMessage::noteOff (1, key).withTimeStamp (off));
        ++notes;
    }

    double span;
    std::vector<juce::MidiMessage> events;
    int notes = 0;
};

/** A format-1 file as the request runner writes one: a tempo track and the note track. */
void writeInput (const juce::MidiMessageSequence& notes, int ticksPerQuarter)
{
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (tempo);
    midi.addTrack (notes);

    const auto& inputFile = targets->inputFile();
    inputFile.deleteFile();
    juce::FileOutputStream out (inputFile);
    if (! midi.writeTo (out, 1))
        orvantis::fuzz::fail ("an extreme input file could not be written");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    targets = new orvantis::fuzz::AlgorithmFuzzTargets ("extreme.mid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::InputReader in (data, size);

    auto& algorithm = targets->pick (in.byte());
    const auto variations = 1 + in.byte() % maximumVariations;
    const auto ticksPerQuarter = 1 + in.word() % maximumTicksPerQuarter;
    const auto bars = 1 + in.word() % AlgorithmFileIO::maximumInputBars;

    ExtremeTrack track ((double) bars * 4.0 * ticksPerQuarter);
    while (in.size() > 0 && ! track.isFull())
        track.addShape (in);

    writeInput (track.getTrack(), ticksPerQuarter);

    BaseAlgorithm::Parameters parameters;
    parameters.seed = 1 + size;
    const auto results = algorithm.process (targets->inputFile(), targets->outputFolder(), parameters, variations);

    for (const auto& result : results)
    {
        if (result.success && ! AlgorithmMidiFiles::loadMidiFile (result.outputFile, 120.0, 44100.0).ok)
            orvantis::fuzz::fail ("an algorithm's result on a well-formed input does not load");

        if (result.outputFile.isNotEmpty())
            juce::File (result.outputFile).deleteFile();
    }

    return 0;
}
