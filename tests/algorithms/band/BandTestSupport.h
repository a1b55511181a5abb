#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/band/ArrangerAlgorithm.h"
#include "helpers/AlgorithmTestFiles.h"
#include "helpers/MidiFixtures.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/** Fixture builders of the tests of the band arranger and its generators, beside the shared ones
    for every algorithm that reads and writes MIDI files. */
namespace orvantis::test::band
{
using namespace orvantis::test::algorithms;

/** A four-bar melody that repeats a two-bar figure, as a file. */
juce::File melodyInput (const juce::String& name = "melody.mid");

/** The notes of every track of a MIDI file at 480 ticks per quarter note. */
std::vector<MidiAlgorithms::NoteEvent> notesIn (const juce::String& path);

/** The names of the files in `folder`. */
juce::StringArray fileNamesIn (const juce::File& folder);

/** An arranger that records every sub-algorithm run and lets a test script any of them; the
    parts without a script run the real embedded algorithm. */
class RecordingArranger : public ArrangerAlgorithm
{
public:
    using Script = std::function<std::vector<Result> (const juce::File& source, const juce::File& outputDir, const Parameters& params)>;

    struct Call
    {
        Part part;
        juce::File source;
        juce::var values;
        juce::uint64 seed;
    };

    RecordingArranger();
    ~RecordingArranger() override;

    /** Every sub-run in order. */
    std::vector<Call> calls;

    /** The scripts by part. */
    std::map<Part, Script> scripts;

    /** The calls of one part. */
    std::vector<Call> callsOf (Part part) const;

    /** A script that writes one note of `pitch` lasting a beat at each of `startBeats`. */
    static Script writes (std::vector<double> startBeats, int pitch = 60);

    /** A script that reports one failed result. */
    static Script fails (const juce::String& message);

protected:
    BaseAlgorithm& subAlgorithm (Part part) override;

private:
    class Recorder;
    std::map<Part, std::unique_ptr<Recorder>> recorders;
};
} // namespace orvantis::test::band
