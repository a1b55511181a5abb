/*
 * Checks how the arranger reads a MIDI file into a pattern and writes a pattern back as a result
 * file. Small sequences are built in memory, written to disk at a chosen resolution and loaded
 * again, which scales their ticks to 480 per quarter note. Writing keeps the pattern's own
 * resolution instead, and a failed write comes back as a result with a message.
 */
#include "BandTestSupport.h"

#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;

juce::MidiMessageSequence noteTrack (int start, int length, int pitch = 60)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), start);
    track.addEvent (juce::MidiMessage::noteOff (1, pitch), start + length);
    track.updateMatchedPairs();
    return track;
}

juce::MidiMessageSequence tempoTrack (std::initializer_list<std::pair<int, double>> changes)
{
    juce::MidiMessageSequence track;
    // A tempo event stores microseconds per quarter note, so 100 bpm is written as 600000; the cut
    // to a whole number is why tempos are compared with a tolerance.
    for (const auto& [tick, bpm] : changes)
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / bpm)), tick);
    return track;
}

TEST (ArrangerTrackFiles, AreReadAtFourHundredEightyTicksPerQuarter)
{
    // At 960 ticks per quarter note the values halve on reading: the start 960 becomes 480, the
    // length 480 becomes 240 and the tempo event moves from 7680 to 3840.
    auto notes = noteTrack (960, 480);
    notes.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 7680);
    const auto pattern = ArrangerAlgorithm::loadMidiFileEvents (writeTracks ({ notes }, "fine.mid", 960).getFullPathName());

    ASSERT_EQ (pattern.notes.size(), 1u);
    EXPECT_EQ (pattern.ticksPerQuarter, 480);
    EXPECT_EQ (pattern.notes[0].startTick, 480);
    EXPECT_EQ (pattern.notes[0].durationTicks, 240);
    ASSERT_EQ (pattern.tempoEvents.size(), 1u);
    EXPECT_EQ (pattern.tempoEvents[0].tick, 3840);

    // The other direction: one tick at 96 per quarter note grows to 480 / 96 = 5.
    const auto coarse = ArrangerAlgorithm::loadMidiFileEvents (writeTracks ({ noteTrack (0, 1) }, "coarse.mid", 96).getFullPathName());
    ASSERT_EQ (coarse.notes.size(), 1u);
    EXPECT_EQ (coarse.notes[0].durationTicks, 5);

    // A timecode file has no ticks per quarter note to scale by, so tick 480 stays 480.
    const auto timecode = ArrangerAlgorithm::loadMidiFileEvents (writeTracks ({ noteTrack (480, 480) }, "smpte.mid", 0).getFullPathName());
    ASSERT_EQ (timecode.notes.size(), 1u);
    EXPECT_EQ (timecode.notes[0].startTick, 480);
}

TEST (ArrangerTrackFiles, TakeTheTempoOfTheFirstTrackThatHasOne)
{
    // The 100 bpm track stands before the 140 bpm one, so the single event left shows that the
    // later tempo track is ignored.
    const auto file = writeTracks ({ tempoTrack ({ { 0, 100.0 } }), noteTrack (0, 9600), tempoTrack ({ { 0, 140.0 } }) }, "tracks.mid");
    const auto pattern = ArrangerAlgorithm::loadMidiFileEvents (file.getFullPathName());

    ASSERT_EQ (pattern.tempoEvents.size(), 1u);
    EXPECT_NEAR (pattern.tempoEvents[0].bpm, 100.0, 0.01);
    EXPECT_EQ (pattern.notes.size(), 1u);
    EXPECT_GE (pattern.lengthTicks, 9600);
}

TEST (ArrangerTrackFiles, AMissingFileReadsAsAnEmptyPattern)
{
    const auto pattern = ArrangerAlgorithm::loadMidiFileEvents (home().getChildFile ("gone.mid").getFullPathName());
    EXPECT_TRUE (pattern.notes.empty());
    EXPECT_EQ (pattern.ticksPerQuarter, 480);
    EXPECT_TRUE (ArrangerAlgorithm::loadMidiFileEvents ({}).notes.empty());
}

TEST (ArrangerTrackFiles, ACombinedTrackIsWrittenSortedAtItsResolution)
{
    ArrangerAlgorithm arranger;
    MidiAlgorithms::MidiPattern pattern;
    pattern.ticksPerQuarter = 960;
    pattern.notes = { { 64, 1920, 100, 90, 0 }, { 60, 0, 100, 90, 0 } };

    const auto result = arranger.writeCombinedResult (pattern, outputFolder(), "take.mid", "Bass");

    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.variantLabel, "Bass");
    EXPECT_TRUE (juce::File (result.outputFile).getFileName().startsWith ("take_Band_Bass_"));
    const auto midi = readMidiFile (juce::File (result.outputFile));
    EXPECT_EQ (midi.getTimeFormat(), 960);
    EXPECT_EQ (midi.getTrack (0)->getEventTime (0), 0.0);

    // A pattern without notes is a success and still leaves a file with one track.
    const auto empty = arranger.writeCombinedResult ({}, outputFolder(), "take.mid", "Drums");
    EXPECT_TRUE (empty.success);
    EXPECT_EQ (readMidiFile (juce::File (empty.outputFile)).getNumTracks(), 1);

    const auto unwritable = arranger.writeCombinedResult (pattern, home().getChildFile ("no-such-folder"), "take.mid", "Motif");
    EXPECT_FALSE (unwritable.success);
    EXPECT_EQ (unwritable.errorMessage, "Failed to write combined Motif");
    EXPECT_TRUE (unwritable.outputFile.isEmpty());
}
} // namespace
