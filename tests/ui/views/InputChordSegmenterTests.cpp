/*
 * Checks how the MIDI of a loop becomes named chords, from static helpers up to the visible roll.
 * The first tests feed hand-timed events or ready-made phrases to functions that label a chord,
 * turn events into notes in ticks, and return segments in seconds. The later ones build a
 * ShownRoll, call run() on it and read the outcome back from the roll: the segments in its model,
 * its chord lane and its header button.
 */
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "ui/views/InputChordSegmenter.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;

juce::MidiBuffer events (std::initializer_list<std::pair<double, juce::MidiMessage>> list)
{
    // Positions are rounded to the nearest sample. Events at the same time keep their list order,
    // which the zero-length note at 2.0 s needs: its on must come before its off.
    juce::MidiBuffer buffer;
    for (const auto& [seconds, message] : list)
        buffer.addEvent (message, juce::roundToInt (seconds * rate));
    return buffer;
}

// JUCE counts channels from 1 here, while the collected notes count from 0.
juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

std::vector<FixtureNote> onChannel (std::vector<FixtureNote> notes, int channel)
{
    for (auto& note : notes)
        note.channel = channel;
    return notes;
}

/** A roll that shows `notes` (120 BPM) with its loop over the whole clip. */
struct ShownRoll
{
    explicit ShownRoll (const std::vector<FixtureNote>& notes, double tempo = 120.0)
    {
        roll.setSize (800, 300);
        roll.setMidiData (makeBuffer (notes, tempo), rate, -1.0, tempo);
    }
    PianoRoll roll;
};

// Six notes of one beat, each starting as the one before it ends, so no two sound together. At 120
// BPM the phrase ends at 3.0 s.
std::vector<FixtureNote> melody()
{
    return { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 }, { 64, 2.0, 1.0 }, { 65, 3.0, 1.0 }, { 67, 4.0, 1.0 }, { 69, 5.0, 1.0 } };
}
} // namespace

TEST (InputChordSegmenter, LabelsChordsByRootAndQuality)
{
    // Each row is root, quality, expected label. A quality without a short form is appended as it
    // is, and case matters: "Major" becomes "maj" but "major" stays. The last two rows show roots
    // wrapping round the octave, 12 to C and -1 to B.
    const std::tuple<int, const char*, const char*> cases[] = {
        { 0, "Major", "Cmaj" },   { 9, "Min7", "Am7" },      { 6, "HalfDim7", "F#m7b5" }, { 7, "Dom7", "G7" },
        { 5, "Maj7", "Fmaj7" },   { 2, "Minor", "Dm" },      { 11, "Dim7", "Bdim7" },     { 4, "MinMaj7", "EmM7" },
        { 1, "Sus2", "C#sus2" },  { 3, "Sus4", "D#sus4" },   { 8, "Aug", "G#aug" },       { 10, "Dim", "A#dim" },
        { 0, "Add9", "Cadd9" },   { 9, "Min9", "Am9" },      { 5, "Maj9", "Fmaj9" },      { 7, "Dom9", "G9" },
        { 2, "Min11", "Dm11" },   { 4, "5", "E5" },          { 0, "Quartal", "Cquartal" }, { 0, "major", "Cmajor" },
        { 12, "Major", "Cmaj" },  { -1, "Major", "Bmaj" },
    };

    for (const auto& [root, quality, label] : cases)
        EXPECT_EQ (InputChordSegmenter::chordLabel (root, quality), juce::String (label)) << quality;
}

TEST (InputChordSegmenter, ReadsNotesAtTheRecordingTempo)
{
    // 120 BPM: one beat is 0.5 s, 480 ticks.
    const auto notes = InputChordSegmenter::collectNotes (events ({ { 0.0, on (60) }, { 0.5, off (60) },
                                                                    { 1.0, on (64, 10) }, { 1.2, off (64, 10) },   // drums: left out
                                                                    { 1.5, off (70) },                             // off without on
                                                                    { 2.0, on (67) }, { 2.0, off (67) },           // zero length
                                                                    { 2.5, on (72) }, { 2.6, on (72) },            // second on wins
                                                                    { 3.0, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 0) },
                                                                    { 3.5, on (48) } }),                           // still sounding
                                                          rate, 120.0, 4.0);

    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[0].startTick, 0);
    EXPECT_EQ (notes[0].durationTicks, 480);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_EQ (notes[0].channel, 0);
    EXPECT_EQ (notes[1].pitch, 67);
    // On and off share one sample, which would make 0 ticks; the length is raised to 1.
    EXPECT_EQ (notes[1].durationTicks, 1);
    EXPECT_EQ (notes[2].pitch, 72);
    // Counted from the second on at 2.6 s, which is tick 2496; the first at 2.5 s would give 2400.
    EXPECT_EQ (notes[2].startTick, juce::roundToInt (2.6 / 0.5 * 480));
    EXPECT_EQ (notes[3].pitch, 48);
    // 3.5 s is 7 beats, 3360 ticks. The loop ends at 4.0 s, tick 3840, which leaves 480.
    EXPECT_EQ (notes[3].startTick, 3360);
    EXPECT_EQ (notes[3].durationTicks, 480);   // ends at the loop end

    // A note in the last 10 ms of the loop keeps 10 ms: 9.6 ticks, rounded to 10.
    const auto late = InputChordSegmenter::collectNotes (events ({ { 3.999, on (50) } }), rate, 120.0, 4.0);
    // Only 1 ms is left before the loop end, about one tick, so the minimum length decides.
    ASSERT_EQ (late.size(), 1u);
    EXPECT_EQ (late[0].durationTicks, 10);

    // A tempo of 0 (or not a number) reads as 120.
    const auto zero = InputChordSegmenter::collectNotes (events ({ { 0.5, on (60) }, { 1.0, off (60) } }), rate, 0.0, 4.0);
    const auto nan = InputChordSegmenter::collectNotes (events ({ { 0.5, on (60) }, { 1.0, off (60) } }), rate, std::nan (""), 4.0);
    ASSERT_EQ (zero.size(), 1u);
    EXPECT_EQ (zero[0].startTick, 480);
    EXPECT_EQ (zero[0].durationTicks, 480);
    ASSERT_EQ (nan.size(), 1u);
    EXPECT_EQ (nan[0].startTick, 480);
}

TEST (InputChordSegmenter, FindsTheChordsOfAProgressionOnTheRollsTimeline)
{
    const auto progression = makeBuffer (fourBarChordProgression());
    // The phrase fills 8 s of the buffer from time 0, although the loop starts at 4.0 s: the loop
    // start is added to the results, not used to skip events.
    const auto result = InputChordSegmenter::analyse (progression, rate, 120.0, 4.0, 12.0);

    ASSERT_TRUE (result.isChordInput);
    ASSERT_EQ (result.segments.size(), 4u);
    EXPECT_EQ (result.segments[0].name, "Cmaj");
    EXPECT_EQ (result.segments[0].type, "Major");
    EXPECT_EQ (result.segments[0].root, 0);
    EXPECT_EQ (result.segments[1].name, "Am");
    // Offset by the loop start: a bar at 120 BPM from the loop at 4.0 s runs 4.0 to 6.0 s.
    EXPECT_DOUBLE_EQ (result.segments[0].startTime, 4.0);
    EXPECT_DOUBLE_EQ (result.segments[0].endTime, 6.0);
    EXPECT_DOUBLE_EQ (result.segments[3].endTime, 12.0);
    for (const auto& segment : result.segments)
    {
        EXPECT_GT (segment.confidence, 0.0f);
        EXPECT_LE (segment.confidence, 1.0f);
    }

    // The same phrase with a tempo of 0 reads as 120 BPM: the same times, no NaN.
    const auto zero = InputChordSegmenter::analyse (progression, rate, 0.0, 4.0, 12.0);
    ASSERT_EQ (zero.segments.size(), 4u);
    EXPECT_DOUBLE_EQ (zero.segments[2].startTime, result.segments[2].startTime);
}

TEST (InputChordSegmenter, MelodiesDrumsAndEmptyLoopsGiveNoChords)
{
    // In turn: single notes, chords on the drum channel, an empty buffer, a loop that ends where
    // it starts, and an end that is not a number. The last two pass real chords, so the loop times
    // alone decide.
    EXPECT_FALSE (InputChordSegmenter::analyse (makeBuffer (melody()), rate, 120.0, 0.0, 4.0).isChordInput);
    EXPECT_FALSE (InputChordSegmenter::analyse (makeBuffer (onChannel (fourBarChordProgression(), 10)), rate, 120.0, 0.0, 8.0).isChordInput);
    EXPECT_FALSE (InputChordSegmenter::analyse ({}, rate, 120.0, 0.0, 8.0).isChordInput);
    EXPECT_FALSE (InputChordSegmenter::analyse (makeBuffer (fourBarChordProgression()), rate, 120.0, 4.0, 4.0).isChordInput);
    EXPECT_FALSE (InputChordSegmenter::analyse (makeBuffer (fourBarChordProgression()), rate, 120.0, 4.0, std::nan ("")).isChordInput);
}

TEST (InputChordSegmenter, FillsTheRollsChordLaneAndLogsIt)
{
    enableDebugLogging();
    ShownRoll shown (fourBarChordProgression());
    auto& roll = shown.roll;
    // Hidden first, so that finding it visible afterwards is the work of run().
    roll.setChordButtonShown (false);

    const auto result = InputChordSegmenter::run (roll, 120.0);
    ASSERT_TRUE (result.isChordInput);
    ASSERT_EQ (roll.getModel().getChordSegments().size(), 4u);
    EXPECT_TRUE (roll.isChordLaneShown());
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible());
    EXPECT_EQ (roll.getModel().getChordSegments()[3].name, "Gmaj");
    EXPECT_TRUE (logContains ("Chord segmentation: Cmaj[0.0-2.0s] Am[2.0-4.0s]")) << logMessages().joinIntoString ("\n");
    EXPECT_EQ (InputChordSegmenter::describe ({}), "Chord segmentation: ");
}

TEST (InputChordSegmenter, AMelodyClearsTheLaneButKeepsTheChordButton)
{
    ShownRoll shown (melody());
    auto& roll = shown.roll;
    // Segment, lane and button are all set by hand, as run() must be seen to take away the first
    // two and leave the third.
    roll.getModel().setChordSegments ({ { "Cmaj", 0.0, 2.0, 1.0f, 0, "Major" } });
    roll.setChordLaneShown (true);
    roll.setChordButtonShown (true);

    EXPECT_FALSE (InputChordSegmenter::run (roll, 120.0).isChordInput);
    EXPECT_TRUE (roll.getModel().getChordSegments().empty());
    EXPECT_FALSE (roll.isChordLaneShown());
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible());
}

TEST (InputChordSegmenter, OnlyTheLoopRegionIsRead)
{
    // Two bars of melody, then two bars of chords; with the loop on the chords the lane fills.
    auto notes = melody();
    // Takes the first two bars of chords and moves them by 8 beats, to 4.0 to 8.0 s. The melody
    // has ended at 3.0 s, so a loop can hold either one without the other.
    for (auto note : fourBarChordProgression())
        if (note.startBeats < 8.0)
        {
            note.startBeats += 8.0;
            notes.push_back (note);
        }

    ShownRoll shown (notes);
    auto& roll = shown.roll;
    roll.getModel().setLoop (4.0, 8.0);

    InputChordSegmenter::run (roll, 120.0);
    ASSERT_EQ (roll.getModel().getChordSegments().size(), 2u);
    // The start is on the roll's timeline; counted from the loop start it would be 0.0.
    EXPECT_DOUBLE_EQ (roll.getModel().getChordSegments()[0].startTime, 4.0);
    EXPECT_EQ (roll.getModel().getChordSegments()[0].name, "Cmaj");

    // Now over the melody alone: the segments of the run before must go, though their notes are
    // still in the clip.
    roll.getModel().setLoop (0.0, 3.0);
    InputChordSegmenter::run (roll, 120.0);
    EXPECT_TRUE (roll.getModel().getChordSegments().empty());
}
