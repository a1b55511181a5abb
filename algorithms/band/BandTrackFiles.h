#pragma once

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <vector>

/** What the band's generators share in reading their input's notes and writing one-track
    result files. */
class BandTrackFiles
{
public:
    BandTrackFiles() = delete;

    /** The notes of every track that holds events, in track order, at `ticksPerQuarter`. */
    static std::vector<MidiAlgorithms::NoteEvent> notesOfAllTracks (const juce::MidiFile& midi, int ticksPerQuarter);

    /** Sorts by start tick, keeping the order of notes that start together. */
    static void sortByStart (std::vector<MidiAlgorithms::NoteEvent>& notes);

    /** Where the last note ends (not the end of the note that starts last); 0 without notes. */
    static juce::int64 latestNoteEnd (const std::vector<MidiAlgorithms::NoteEvent>& notes);

    /** Writes `pattern` as the one track of a file with the resolution of `input`, named from
        `inputFile` with `fileTag` and `suffix`. On success `result` gets the file and the success
        flag; otherwise its error message ("Failed to create output file" when it cannot be
        opened). Returns whether it succeeded. */
    static bool writePattern (const MidiAlgorithms::MidiPattern& pattern,
                              const AlgorithmFileIO::Input& input,
                              const juce::File& inputFile,
                              const juce::File& outputDir,
                              const juce::String& fileTag,
                              const juce::String& suffix,
                              BaseAlgorithm::Result& result);
};
