/*
 * MIDI buffers with known event times are loaded into a piano roll or its bare model, and the
 * tests check the notes, pitch range, loop and edits that follow. The first group works through
 * the PianoRoll component, so header buttons, zoom and the loop callback are covered as well. The
 * later group uses PianoRollModel alone and counts listener notifications. Notes are addressed by
 * their index in the loaded clip, and a deletion hides a note without renumbering the others, so
 * indexes stay usable until the next clip is set.
 */
#include "ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;

// Builds a buffer from times in seconds, cut down to whole samples. JUCE places an event after
// those already at the same sample, so the list order decides how simultaneous events are read.
juce::MidiBuffer events (std::initializer_list<std::pair<double, juce::MidiMessage>> list)
{
    juce::MidiBuffer buffer;
    for (const auto& [seconds, message] : list)
        buffer.addEvent (message, (int) (seconds * rate));
    return buffer;
}

// A velocity of 0 makes a note-on that MIDI treats as a note-off, which one test below uses.
juce::MidiMessage on (int pitch, int velocity = 100, int channel = 1) { return juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) velocity); }
juce::MidiMessage off (int pitch, int channel = 1) { return juce::MidiMessage::noteOff (channel, pitch); }
} // namespace

// Overlapping notes of one pitch are paired first in, first out. The off at 1.0 s ends the note
// from 0.0 s and the off at 2.0 s the one from 0.5 s, for lengths of 1.0 and 1.5 s; pairing with
// the newest note would give 0.5 and 2.0 s. With a length of 0 passed in, the clip ends at its
// last event.
TEST (PianoRollModel, NoteOffsEndTheOldestOpenNoteOfTheirKey)
{
    PianoRoll roll;
    roll.setMidiData (events ({ { 0.0, on (60) }, { 0.5, on (60) }, { 1.0, off (60) }, { 2.0, off (60) } }), rate, 0.0, 120.0);

    ASSERT_EQ (roll.getModel().getNotes().size(), 2);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].duration, 1.0);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[1].startTime, 0.5);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[1].duration, 1.5);
    EXPECT_DOUBLE_EQ (roll.getModel().getLengthSeconds(), 2.0);
}

TEST (PianoRollModel, VelocityZeroClosesAndZeroLengthNotesAreDropped)
{
    PianoRoll roll;
    // The on and off of pitch 64 share a sample, so that note has no length and is dropped. The
    // off for 65 has no open note and is ignored.
    roll.setMidiData (events ({ { 0.0, on (62) }, { 1.0, on (62, 0) }, { 1.0, on (64) }, { 1.0, off (64) }, { 1.5, off (65) } }), rate, 0.0, 0.0);

    ASSERT_EQ (roll.getModel().getNotes().size(), 1);
    EXPECT_EQ (roll.getModel().getNotes()[0].pitch, 62);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].duration, 1.0);
    EXPECT_EQ (roll.getModel().getTempo(), 120.0) << "a tempo of 0 reads as 120";
}

// A note that is still held has no end of its own. Outside a recording it gets 0.25 s.
TEST (PianoRollModel, OpenNotesLastAQuarterSecondOrRunToTheRecordedLength)
{
    PianoRoll roll;
    roll.setMidiData (events ({ { 6.0, on (60) }, { 9.0, on (61) } }), rate, 0.0, 120.0);
    ASSERT_EQ (roll.getModel().getNotes().size(), 2);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].duration, 0.25);

    roll.startRecording();
    // While recording, the passed length is the time reached so far. The note from 6.0 s runs to
    // 8.0 s and lasts 2.0 s; the one at 9.0 s starts after that point and falls back to 0.25 s.
    roll.setMidiData (events ({ { 6.0, on (60) }, { 9.0, on (61) } }), rate, 8.0, 120.0);
    ASSERT_EQ (roll.getModel().getNotes().size(), 2);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].duration, 2.0);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[1].duration, 0.25);
}

TEST (PianoRollModel, PitchRangeFollowsTheNotes)
{
    struct Case { std::vector<int> pitches; int low, high; };
    // Three semitones are added on each side and the result is held within 0-127: 60 to 64 becomes
    // 57 to 67, and 2 to 126 becomes 0 to 127. Without notes the range is 48 to 84.
    const Case cases[] = { { {}, 48, 84 }, { { 60, 64 }, 57, 67 }, { { 2, 126 }, 0, 127 }, { { 4, 123 }, 1, 126 } };

    for (const auto& c : cases)
    {
        std::vector<FixtureNote> notes;
        for (const auto pitch : c.pitches)
            notes.push_back ({ pitch, 0.0, 1.0 });

        PianoRoll roll;
        roll.setMidiData (makeBuffer (notes), rate, 0.0, 120.0);
        EXPECT_EQ (roll.getLowestPitch(), c.low);
        EXPECT_EQ (roll.getHighestPitch(), c.high);
        // The chord button appears only when the clip has notes.
        EXPECT_EQ (roll.getHeaderButton (PianoRoll::HeaderButton::chord).isVisible(), ! c.pitches.empty());
    }
}

// A note belongs to the loop by its start time: the loop start counts as inside, with a small
// tolerance, and the loop end as outside. Times in the result are relative to the loop start.
TEST (PianoRollModel, LoopRegionDataTakesVisibleNotesStartingInTheLoop)
{
    PianoRoll roll;
    // 1.99995 s falls on sample 88197, three samples before the loop start at 88200. It is close
    // enough to be kept.
    roll.setMidiData (events ({ { 1.99995, on (60) }, { 2.5, off (60) },  // starts a hair before the loop
                                { 2.5, on (62) }, { 3.0, off (62) },      // deleted below
                                { 3.5, on (64) }, { 4.5, off (64) },      // runs past the loop end
                                { 4.0, on (65) }, { 4.2, off (65) } }),   // starts on the loop end
                      rate, 8.0, 120.0);
    ASSERT_EQ (roll.getModel().getNotes().size(), 4);

    roll.getModel().setLoop (2.0, 4.0);
    // Indexes follow start time, so 1 is the note of pitch 62.
    roll.getModel().selectNote (1);
    roll.deleteSelection();

    const auto loop = roll.getLoopRegionMidiData();
    juce::Array<std::pair<int, juce::MidiMessage>> seen;
    for (const auto metadata : loop)
        seen.add ({ metadata.samplePosition, metadata.getMessage() });

    // Two notes remain, 60 and 64, each as a note-on and a note-off.
    ASSERT_EQ (seen.size(), 4);
    // The early start would give sample -3, so it is moved up to 0.
    EXPECT_EQ (seen[0].first, 0) << "never before sample 0";
    EXPECT_EQ (seen[0].second.getNoteNumber(), 60);
    EXPECT_EQ (seen[1].second.getNoteNumber(), 60);
    EXPECT_TRUE (seen[1].second.isNoteOff());
    EXPECT_EQ (seen[2].first, (int) (1.5 * rate));
    // The note would end at 4.5 s, 2.5 s into the loop. Its off is pulled back to the loop's
    // length of 2.0 s so that no note is left sounding.
    EXPECT_EQ (seen[3].first, (int) (2.0 * rate)) << "cut at the loop length";
    EXPECT_EQ (seen[3].second.getNoteNumber(), 64);
}

// Only the newest deletion is remembered. A second one replaces the first as the undo step, and
// the earlier note then returns only through a full reset.
TEST (PianoRollModel, OneUndoStepBringsBackOnlyTheLastDeletion)
{
    PianoRoll roll;
    roll.setMidiData (makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 } }), rate, 0.0, 120.0);
    int changes = 0;
    roll.setLoopRegionChangedHandler ([&] { ++changes; });

    roll.getModel().selectNote (0);
    roll.deleteSelection();
    roll.getModel().selectNote (1);
    roll.deleteSelection();
    EXPECT_TRUE (roll.getModel().getSelection().isEmpty());
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::undo).isVisible());

    EXPECT_TRUE (roll.undoLastDeletion());
    EXPECT_FALSE (roll.undoLastDeletion()) << "one step only";
    // Note 0 went in the first deletion and stays hidden, so the reset button remains while the
    // undo button goes.
    EXPECT_TRUE (roll.getModel().isDeleted (0));
    EXPECT_FALSE (roll.getModel().isDeleted (1));
    EXPECT_TRUE (roll.getHeaderButton (PianoRoll::HeaderButton::reset).isVisible());
    EXPECT_FALSE (roll.getHeaderButton (PianoRoll::HeaderButton::undo).isVisible());
    // Two deletions and one undo; the refused second undo fires nothing.
    EXPECT_EQ (changes, 3);

    roll.selectAll();
    EXPECT_FALSE (roll.getModel().getSelection().contains (0)) << "a hidden note is never selected";
    EXPECT_EQ (roll.getModel().getSelection().size(), 2);

    roll.resetDeletions();
    EXPECT_TRUE (roll.getModel().getNumDeleted() == 0);
    EXPECT_FALSE (roll.getHeaderButton (PianoRoll::HeaderButton::reset).isVisible());
    // All three notes are back, each with an on and an off.
    EXPECT_EQ (roll.getLoopRegionMidiData().getNumEvents(), 6);
}

// Hidden notes are stored by index, which means nothing in another clip, so loading one clears
// them. Chord segments and the lane's visibility are set separately and survive.
TEST (PianoRollModel, SetMidiDataForgetsEditsButKeepsTheChordLane)
{
    PianoRoll roll;
    roll.setMidiData (makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 } }), rate, 0.0, 120.0);
    roll.getModel().setChordSegments ({ { "C", 0.0, 1.0, 0.9f, 0, "Major" } });
    roll.setChordLaneShown (true);
    roll.getModel().selectNote (1);
    roll.deleteSelection();

    int changes = 0;
    roll.setLoopRegionChangedHandler ([&] { ++changes; });
    // The roll gets its own MIDI back, so the notes are the same and any difference comes from the
    // forgotten edits.
    roll.setMidiData (roll.getModel().getMidi(), rate, 0.0, 120.0);

    EXPECT_TRUE (roll.getModel().getNumDeleted() == 0);
    EXPECT_FALSE (roll.getHeaderButton (PianoRoll::HeaderButton::reset).isVisible());
    EXPECT_EQ (roll.getModel().getChordSegments().size(), 1u);
    EXPECT_TRUE (roll.isChordLaneShown());
    EXPECT_EQ (changes, 0) << "never fires from setMidiData";
}

// The lower limit depends on the clip and the width: 16 beats at 120 BPM last 8 s, and 800 pixels
// / 8 s = 100 pixels per second.
TEST (PianoRollModel, ZoomStaysBetweenTheFitAndTwoHundredPixelsPerSecond)
{
    SizedRoll sized;
    auto& roll = sized.roll;
    roll.setMidiData (makeBuffer ({ { 60, 0, 16 } }), rate, 8.0, 120.0);
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), 100.0);

    roll.setPixelsPerSecond (150.0);
    // The step from 150 would pass the upper limit, so it stops at 200.
    roll.zoomIn();
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), 200.0);
    // 8 s * 200 = 1600 pixels, plus a margin of 20.
    EXPECT_EQ (roll.getNoteArea().getWidth(), 1620);

    roll.zoomOut();
    roll.zoomOut();
    roll.zoomOut();
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), 100.0) << "never below the fit";
    // At the fit the whole clip is in view and there is nothing to scroll.
    EXPECT_FALSE (roll.getViewport().isHorizontalScrollBarShown());
}

// The octave is pitch / 12 - 2, so 60 gives 3, 0 gives -2 and 127 gives 8 with remainder 7, a G.
TEST (PianoRollModel, NoteNamesCountMiddleCAsC3)
{
    PianoRoll roll;
    EXPECT_EQ (roll.getNoteName (60), "C3");
    EXPECT_EQ (roll.getNoteName (0), "C-2");
    EXPECT_EQ (roll.getNoteName (61), "C#3");
    EXPECT_EQ (roll.getNoteName (127), "G8");
    // The extension is matched without regard to case.
    EXPECT_TRUE (roll.isAudioFile ("take.WAV"));
    EXPECT_FALSE (roll.isAudioFile ("take.mid"));
}

TEST (PianoRollModel, ALoopIsNeverShorterThanAQuarterSecond)
{
    PianoRoll roll;
    // A tenth of a beat at 120 BPM is 0.05 s, shorter than the smallest loop.
    roll.setMidiData (makeBuffer ({ { 60, 0.0, 0.1 } }), rate, 0.0, 120.0);
    EXPECT_NEAR (roll.getModel().getLengthSeconds(), 0.05, 1.0e-4);
    EXPECT_EQ (roll.getModel().getLoopStart(), 0.0);
    // The loop may therefore reach beyond the clip: it ends at 0.25 s although the clip ends at
    // 0.05 s.
    EXPECT_EQ (roll.getModel().getLoopEnd(), 0.25);
    EXPECT_EQ (roll.getLoopRegionMidiData().getNumEvents(), 2);
}

// A rate of 0 cannot turn sample positions into seconds, so 44100 takes its place before the notes
// are read.
TEST (PianoRollModel, ARollWithNoSampleRateUsesTheUsualOne)
{
    PianoRoll roll;
    // Starts and lengths given to makeBuffer are in beats, so 2 beats come out as 1.0 s at 120
    // BPM.
    roll.setMidiData (makeBuffer ({ { 60, 0, 2 } }), 0.0, 0.0, 120.0);
    EXPECT_EQ (roll.getModel().getSampleRate(), 44100.0);
    ASSERT_EQ (roll.getModel().getNotes().size(), 1);
    EXPECT_DOUBLE_EQ (roll.getModel().getNotes()[0].duration, 1.0);
}

namespace
{
/** Counts the model's change notifications. */
struct ChangeCounter : PianoRollModel::Listener
{
    // Registers for as long as the counter lives. Declare it after its model, so that it is
    // destroyed first and can still remove itself.
    explicit ChangeCounter (PianoRollModel& m) : model (m) { model.addListener (this); }
    ~ChangeCounter() override { model.removeListener (this); }
    void pianoRollModelChanged() override { ++count; }

    PianoRollModel& model;
    int count = 0;
};

/** Three one-second notes at 0, 1 and 2 s, two chord segments, the loop the whole clip. */
void fillThreeNotes (PianoRollModel& model)
{
    // The last argument says whether a recording is running; false makes the loop cover the new
    // clip.
    model.setClip (makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 } }), rate, 0.0, 120.0, false);
    model.setChordSegments ({ { "C", 0.0, 1.5, 0.9f, 0, "Major" }, { "Am", 1.5, 3.0, 0.8f, 9, "Minor" } });
}
} // namespace

// Listeners hear of an accepted call even when it leaves the values as they were, such as clearing
// an empty selection or resetting a loop that already covers the clip. A refused call is silent.
TEST (PianoRollModelChanges, EachAcceptedChangeTellsTheListenersOnceAndARefusedOneNobody)
{
    struct Case { const char* what; std::function<void (PianoRollModel&)> change; int notifications; };
    // The count covers the whole lambda: selecting, deleting and undoing are three notifications.
    // Two segments have one boundary, index 0, so moving or merging at index 1 is refused, as is
    // splitting segment 2.
    const Case cases[] = {
        { "a new clip", [] (PianoRollModel& m) { m.setClip (makeBuffer ({ { 60, 0, 1 } }), rate, 0.0, 120.0, false); }, 1 },
        { "a restored loop", [] (PianoRollModel& m) { m.setLoop (0.5, 1.0); }, 1 },
        { "the loop reset", [] (PianoRollModel& m) { m.resetLoopToWholeClip(); }, 1 },
        { "the loop fitted", [] (PianoRollModel& m) { m.fitLoopToClip(); }, 1 },
        { "a start marker drag", [] (PianoRollModel& m) { m.moveLoopStartTo (1.0); }, 1 },
        { "an end marker drag", [] (PianoRollModel& m) { m.moveLoopEndTo (2.0); }, 1 },
        { "a region move", [] (PianoRollModel& m) { m.moveLoopTo (1.0, 3.0); }, 1 },
        { "a note selected", [] (PianoRollModel& m) { m.selectNote (1, false); }, 1 },
        { "a rubber band", [] (PianoRollModel& m) { m.setSelection (juce::SortedSet<int>()); }, 1 },
        { "select all", [] (PianoRollModel& m) { m.selectAll(); }, 1 },
        { "selection cleared", [] (PianoRollModel& m) { m.clearSelection(); }, 1 },
        { "a deletion", [] (PianoRollModel& m) { m.selectNote (0); m.deleteSelection(); }, 2 },
        { "a deletion undone", [] (PianoRollModel& m) { m.selectNote (0); m.deleteSelection(); m.undoLastDeletion(); }, 3 },
        { "deletions reset", [] (PianoRollModel& m) { m.resetDeletions(); }, 1 },
        { "chords filled", [] (PianoRollModel& m) { m.setChordSegments ({}); }, 1 },
        { "a chord boundary moved", [] (PianoRollModel& m) { m.moveChordBoundary (0, 1.0); }, 1 },
        { "chords merged", [] (PianoRollModel& m) { m.mergeChordSegments (0); }, 1 },
        { "a chord split", [] (PianoRollModel& m) { m.splitChordSegment (1, 2.0); }, 1 },
        { "nothing selected to delete", [] (PianoRollModel& m) { EXPECT_FALSE (m.deleteSelection()); }, 0 },
        { "nothing to undo", [] (PianoRollModel& m) { EXPECT_EQ (m.undoLastDeletion(), 0); }, 0 },
        { "no boundary after the last segment", [] (PianoRollModel& m) { m.moveChordBoundary (1, 2.0); m.mergeChordSegments (1); }, 0 },
        { "no segment to split", [] (PianoRollModel& m) { m.splitChordSegment (2, 2.0); }, 0 },
    };

    for (const auto& c : cases)
    {
        PianoRollModel model;
        fillThreeNotes (model);
        // Attached after the model is filled, so the notifications from loading the clip and the
        // chords are not counted.
        ChangeCounter counter (model);
        c.change (model);
        EXPECT_EQ (counter.count, c.notifications) << c.what;
    }

    // Without a clip there is no length to span, so the reset reports false and tells nobody.
    PianoRollModel empty;
    ChangeCounter counter (empty);
    EXPECT_FALSE (empty.resetLoopToWholeClip()) << "a clip without length has no whole-clip loop";
    EXPECT_EQ (counter.count, 0);
}

TEST (PianoRollModelChanges, UndoBringsBackTheLastDeletionOnlyAndANewClipForgetsIt)
{
    PianoRollModel model;
    fillThreeNotes (model);

    // Selecting adds to the selection by default, so the first deletion takes notes 0 and 1
    // together; passing false replaces the selection.
    model.selectNote (0);
    model.selectNote (1);
    ASSERT_TRUE (model.deleteSelection());
    model.selectNote (2, false);
    ASSERT_TRUE (model.deleteSelection());
    EXPECT_EQ (model.getNumDeleted(), 3);
    EXPECT_EQ (model.getNumSelected(), 0);

    // Returns how many notes came back. The last deletion held only note 2, so it is 1 and notes 0
    // and 1 stay hidden.
    EXPECT_EQ (model.undoLastDeletion(), 1);
    EXPECT_FALSE (model.canUndoDeletion());
    EXPECT_TRUE (model.isDeleted (0));
    EXPECT_TRUE (model.isDeleted (1));
    EXPECT_FALSE (model.isDeleted (2));

    model.selectNote (2);
    ASSERT_TRUE (model.deleteSelection());
    // A deletion is pending again at this point, so the checks show that a new clip drops both the
    // hidden notes and the undo step.
    model.setClip (model.getMidi(), rate, 0.0, 120.0, false);
    EXPECT_EQ (model.getNumDeleted(), 0);
    EXPECT_FALSE (model.canUndoDeletion());
    EXPECT_EQ (model.getChordSegments().size(), 2u) << "the chord lane outlives a new clip";
}

// Each case sets a loop and applies one change. The trims and moves correct what they are given,
// while setLoop takes its values unchecked.
TEST (PianoRollModelChanges, TrimmingKeepsTheLoopInsideItsBounds)
{
    struct Case { const char* what; double start, end; std::function<void (PianoRollModel&)> trim; double wantStart, wantEnd; };
    // A trimmed loop keeps at least 0.25 s: a start sent to 3.0 stops at 2.0 - 0.25 = 1.75. When
    // the end itself is at 0.1 that would be negative, so the start goes to 0 and the end moves
    // out to 0.25. The second argument of moveLoopTo is the upper limit: a one-second loop sent to
    // 2.5 with limit 3.0 becomes 2.0-3.0. Setting 2.0 to 2.0 is kept as a loop without length.
    const Case cases[] = {
        { "start before 0", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopStartTo (-1.0); }, 0.0, 2.0 },
        { "start onto the end", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopStartTo (3.0); }, 1.75, 2.0 },
        { "start past an end too near 0", 0.0, 0.1, [] (PianoRollModel& m) { m.moveLoopStartTo (0.05); }, 0.0, 0.25 },
        { "end onto the start", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopEndTo (0.5); }, 1.0, 1.25 },
        { "end freely later", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopEndTo (2.5); }, 1.0, 2.5 },
        { "region before 0", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopTo (-0.5, 3.0); }, 0.0, 1.0 },
        { "region past the end", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopTo (2.5, 3.0); }, 2.0, 3.0 },
        { "region inside", 1.0, 2.0, [] (PianoRollModel& m) { m.moveLoopTo (0.5, 3.0); }, 0.5, 1.5 },
        { "restored as given", 1.0, 2.0, [] (PianoRollModel& m) { m.setLoop (2.0, 2.0); }, 2.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        PianoRollModel model;
        fillThreeNotes (model);
        model.setLoop (c.start, c.end);
        c.trim (model);
        EXPECT_DOUBLE_EQ (model.getLoopStart(), c.wantStart) << c.what;
        EXPECT_DOUBLE_EQ (model.getLoopEnd(), c.wantEnd) << c.what;
    }

    PianoRollModel model;
    fillThreeNotes (model);
    // With the recording flag set, a clip can be replaced again and again while the take grows,
    // and the loop set in between stays as it is.
    model.setClip (model.getMidi(), rate, 0.0, 120.0, true);
    model.setLoop (0.5, 1.0);
    model.setClip (model.getMidi(), rate, 0.0, 120.0, true);
    EXPECT_DOUBLE_EQ (model.getLoopEnd(), 1.0) << "a recording leaves the loop alone";

    PianoRollModel fresh;
    // An empty buffer and a length of 0 leave nothing to fit, so the loop end falls back to 4.0 s
    // instead of 0.
    fresh.setClip ({}, rate, 0.0, 120.0, false);
    EXPECT_DOUBLE_EQ (fresh.getLoopEnd(), 4.0) << "a clip without length gets four seconds";
}
