#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "helpers/MidiFixtures.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** Fixture builders shared by the tests of the algorithms that read and write MIDI files (the
    algorithm library must be linked). */
namespace orvantis::test::algorithms
{
/** A folder for result files inside the test home, created empty. */
juce::File outputFolder();

/** Writes a format-1 file with a tempo track and one note track into the test home. */
juce::File writeInput (const std::vector<FixtureNote>& notes, const juce::String& name = "take.mid", int ticksPerQuarter = 480);

/** Writes a file of the given tracks (time stamps in ticks) with a raw time-format word. */
juce::File writeTracks (const std::vector<juce::MidiMessageSequence>& tracks, const juce::String& name, int timeFormat = 480);

/** A parameter object with the given properties. */
juce::var makeParams (std::initializer_list<std::pair<const char*, juce::var>> properties);

/** A "precomputedChords" array of { root, type, startTime, endTime }. */
juce::var makeChords (std::initializer_list<std::pair<double, double>> spans);

/** The notes of one track of a MIDI file, converted at the file's resolution. */
std::vector<MidiAlgorithms::NoteEvent> notesOfTrack (const juce::File& file, int track);

/** The time format word of a MIDI file (0 when unreadable). */
int timeFormatOf (const juce::File& file);

/** The tracks' events of a MIDI file as comparable text (time, bytes), track by track. */
juce::StringArray eventsOf (const juce::File& file);

/** Runs `algorithm` and returns its results. */
std::vector<BaseAlgorithm::Result> run (BaseAlgorithm& algorithm, const juce::File& input, const juce::var& values,
                                        int variationCount, juce::uint64 seed = 0);

/** The chord progression of MidiFixtures (four bars, four voices) as a file. */
juce::File chordProgressionInput (const juce::String& name = "chords.mid");

/** Runs `algorithm` for `variationCount` variants on a missing file and on a file that is not
    MIDI, and expects every Result to fail with "Failed to open source file" or "Failed to parse
    MIDI file", to name no file and to carry a label; returns the Results of both runs. */
std::vector<BaseAlgorithm::Result> expectUnreadableInputsFail (BaseAlgorithm& algorithm, int variationCount);

/** Runs `algorithm` on `input` into an output folder that cannot be created (a file stands in
    its way) and returns the Results. */
std::vector<BaseAlgorithm::Result> runIntoABlockedFolder (BaseAlgorithm& algorithm, const juce::File& input, int variationCount);

/** Runs `algorithm` once on `input` while no file can grow beyond 40 bytes, so that the result's
    write fails part way, and expects a failed Result ("Failed to write MIDI file") that names no
    file and no file left in the output folder. The limit stays for the rest of the test process
    (every test case runs in a process of its own). Only where the platform has file size limits:
    answers whether it could run. */
bool expectAFailedWriteLeavesNoFile (BaseAlgorithm& algorithm, const juce::File& input);

/** A note in ticks, on MIDI channel 0 unless given. */
MidiAlgorithms::NoteEvent note (int pitch, int start, int duration, int velocity = 100, int channel = 0);
} // namespace orvantis::test::algorithms
