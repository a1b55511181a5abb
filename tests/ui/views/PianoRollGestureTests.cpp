/*
 * Simulated mouse and key events drive a piano roll, and the checks read the loop, selection,
 * chord segments and recording view that result. Most tests go through one fixture whose scale is
 * 100 pixels per second, so an x of 350 means 3.5 s. Presses at y = 5 land in the loop strip, the
 * top 14 pixels of the note area, and the pitch rows share the height below it. A gesture runs as
 * press, drag, release, and the fixture's counter shows when the loop callback fires. Double
 * clicks, tooltips, the keyboard strip and the drag handle are driven directly.
 */
#include "ui/UiTestSupport.h"
#include "ViewsTestSupport.h"

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
using Mods = juce::ModifierKeys;
// Plain ints rather than Mods objects, so a test can OR in command or shift before the flags are
// wrapped.
constexpr int left = Mods::leftButtonModifier;
constexpr int right = Mods::rightButtonModifier;

/** An 8-second clip at 120 BPM, one note per beat on pitches 60 to 67: at 100 pixels per second. */
struct EightSeconds : SizedRoll
{
    EightSeconds()
    {
        std::vector<FixtureNote> notes;
        // Note i starts at pixel 50 * i and is 45 pixels long, which leaves a 5-pixel gap before
        // the next. Pitches repeat after eight beats, so notes 0 and 8 share a row.
        for (int beat = 0; beat < 16; ++beat)
            notes.push_back ({ 60 + beat % 8, (double) beat, 0.9 });
        // The length is passed explicitly because the last note ends at beat 15.9, or 7.95 s.
        // Eight full seconds across 800 pixels give the round scale that the x values below rely
        // on.
        roll.setMidiData (makeBuffer (notes), 44100.0, 8.0, 120.0);
        roll.setLoopRegionChangedHandler ([this] { ++changes; });
    }

    void press (float x, float y, int mods = left) { roll.getNoteArea().mouseDown (at (x, y, mods)); }
    void drag (float x, float y, int mods = left) { roll.getNoteArea().mouseDrag (at (x, y, mods)); }
    // A release carries no button flags, since the button is already up by then.
    void release (float x, float y) { roll.getNoteArea().mouseUp (at (x, y, 0)); }

    // Takes note-area coordinates and rounds them to whole pixels, so fractional row positions can
    // shift by up to half a pixel.
    juce::MouseEvent at (float x, float y, int mods) { return mouseAt (roll.getNoteArea(), { juce::roundToInt (x), juce::roundToInt (y) }, Mods (mods)); }

    // Counts calls of the loop handler; a test that expects silence checks it for 0.
    int changes = 0;
};
} // namespace

// Drags the end marker from 8.0 s to each x and compares the loop end with the snapped time.
TEST (PianoRollGestures, TheEndMarkerSnapsByModifier)
{
    struct Case { const char* what; int x; int mods; double end; };
    // At 120 BPM an eighth of a beat is 0.0625 s. Pixel 103 is 1.03 s, or 16.48 steps, and rounds
    // to 16 steps = 1.0 s; pixel 110 is 17.6 steps and rounds to 18 = 1.125 s. With command only a
    // nearby beat attracts: 1.2 s is 0.2 s from the beat at 1.0 and stays put. Dragging left of
    // the start stops at the minimum loop length, 0.25 s.
    const Case cases[] = {
        { "eighth-beat grid", 103, 0, 1.0 },
        { "grid, rounding up", 110, 0, 1.125 },
        { "command, near a beat", 103, Mods::commandModifier, 1.0 },
        { "command, far from a beat", 120, Mods::commandModifier, 1.2 },
        { "shift, unsnapped", 103, Mods::shiftModifier, 1.03 },
        { "left of the start", -50, 0, 0.25 },
        { "past the clip end", 2000, 0, 8.0 },
    };

    for (const auto& c : cases)
    {
        EightSeconds fixture;
        // The loop covers the whole clip, so its end marker sits at 8.0 s * 100 = pixel 800.
        fixture.press (800.0f, 5.0f);
        fixture.drag ((float) c.x, 5.0f, left | c.mods);
        EXPECT_NEAR (fixture.roll.getModel().getLoopEnd(), c.end, 1.0e-9) << c.what;
        EXPECT_EQ (fixture.changes, 0) << "the callback waits for the release";
        fixture.release ((float) c.x, 5.0f);
        EXPECT_EQ (fixture.changes, 1) << c.what;
        // 0 means that no marker is held, so the release has ended the drag.
        EXPECT_EQ (fixture.roll.getNoteArea().getDraggedLoopMarker(), 0);
    }
}

TEST (PianoRollGestures, TheStartMarkerStopsAQuarterSecondBeforeTheEnd)
{
    EightSeconds fixture;
    fixture.roll.getModel().setLoop (fixture.roll.getModel().getLoopStart(), 2.0);
    fixture.press (0.0f, 5.0f);
    // Pixel 700 asks for 7.0 s, far beyond the end at 2.0 s. The start is held at 2.0 - 0.25 =
    // 1.75 s and the end is not pushed along.
    fixture.drag (700.0f, 5.0f);
    EXPECT_DOUBLE_EQ (fixture.roll.getModel().getLoopStart(), 1.75);
    EXPECT_DOUBLE_EQ (fixture.roll.getModel().getLoopEnd(), 2.0);
}

TEST (PianoRollGestures, MovingTheRegionKeepsItsLengthWithinTheClip)
{
    struct Case { int to; double start, end; };
    // The press is at 3.0 s, so a drag to pixel 350 shifts the region by 0.5 s, from 2.0-4.0 to
    // 2.5-4.5. The outer two cases overshoot the clip and stop at its edges with the two-second
    // length intact.
    const Case cases[] = { { -400, 0.0, 2.0 }, { 2000, 6.0, 8.0 }, { 350, 2.5, 4.5 } };

    for (const auto& c : cases)
    {
        EightSeconds fixture;
        fixture.roll.getModel().setLoop (2.0, 4.0);
        // Halfway between the markers at pixels 200 and 400, so the press takes hold of the region
        // and not of a marker.
        fixture.press (300.0f, 5.0f);
        ASSERT_TRUE (fixture.roll.getNoteArea().isMovingTheLoop());
        fixture.drag ((float) c.to, 5.0f);
        EXPECT_DOUBLE_EQ (fixture.roll.getModel().getLoopStart(), c.start) << c.to;
        EXPECT_DOUBLE_EQ (fixture.roll.getModel().getLoopEnd(), c.end) << c.to;
    }
}

// The callback follows the release even when no drag came in between, and the loop keeps its
// bounds.
TEST (PianoRollGestures, AClickInTheStripFiresOnReleaseWithoutMoving)
{
    EightSeconds fixture;
    fixture.press (400.0f, 5.0f);
    fixture.release (400.0f, 5.0f);
    EXPECT_EQ (fixture.changes, 1);
    EXPECT_DOUBLE_EQ (fixture.roll.getModel().getLoopEnd(), 8.0);
}

// A right click in the strip restores the whole clip and fires on the press itself, with no
// release needed.
TEST (PianoRollGestures, ResettingTheLoopNeedsAPhraseWithLength)
{
    EightSeconds fixture;
    fixture.roll.getModel().setLoop (2.0, 3.0);
    fixture.press (100.0f, 5.0f, right);
    EXPECT_EQ (fixture.roll.getModel().getLoopStart(), 0.0);
    EXPECT_EQ (fixture.roll.getModel().getLoopEnd(), 8.0);
    EXPECT_EQ (fixture.changes, 1);

    SizedRoll empty;
    int changes = 0;
    empty.roll.setLoopRegionChangedHandler ([&] { ++changes; });
    // Both reset gestures are tried on a roll without a clip: a right click inside the strip and a
    // double click at its left edge. Neither may change the loop or fire.
    empty.roll.getNoteArea().mouseDown (mouseAt (empty.roll.getNoteArea(), { 50, 5 }, Mods (right)));
    empty.roll.getNoteArea().mouseDoubleClick (mouseAt (empty.roll.getNoteArea(), { 0, 5 }, Mods (left)));
    EXPECT_EQ (empty.roll.getModel().getLoopStart(), 0.0);
    EXPECT_EQ (empty.roll.getModel().getLoopEnd(), 4.0) << "an empty roll keeps its loop";
    EXPECT_EQ (changes, 0);
}

TEST (PianoRollGestures, ClicksSelectNotesAndTheRubberBandSelectsByStart)
{
    EightSeconds fixture;
    auto& roll = fixture.roll;
    // Both the lowest and the highest pitch have a row, hence the + 1.
    const auto rowH = (roll.getNoteArea().getHeight() - 14.0f) / (roll.getHighestPitch() - roll.getLowestPitch() + 1);
    // Gives the vertical middle of a row; the highest pitch is at the top, so y grows as pitch
    // falls.
    const auto yOf = [&] (int pitch) { return 14.0f + (roll.getHighestPitch() - pitch) * rowH + rowH / 2.0f; };

    // Note 0 covers pixels 0 to 45 in row 60, so x = 10 hits it.
    fixture.press (10.0f, yOf (60));
    fixture.release (10.0f, yOf (60));
    EXPECT_EQ (roll.getModel().getSelection().size(), 1);
    EXPECT_TRUE (roll.getModel().getSelection().contains (0));
    EXPECT_EQ (roll.getFlashNoteIndex(), -1) << "no sound and no flash without a processor";

    // Note 1 covers pixels 50 to 95 in row 61. Shift adds it to the selection, where a plain press
    // would replace note 0.
    fixture.press (60.0f, yOf (61), left | Mods::shiftModifier);
    EXPECT_EQ (roll.getModel().getSelection().size(), 2);

    // A band over the first two seconds of the rows 63 down to 60: notes 0 to 3.
    fixture.press (0.0f, yOf (63) - rowH / 2.0f + 0.5f);
    // Row 63 has its first note at 1.5 s, so the press at x = 0 hit empty space and began a band.
    EXPECT_TRUE (roll.getNoteArea().isRubberBanding());
    EXPECT_TRUE (roll.getModel().getSelection().isEmpty()) << "a plain press starts a new selection";
    // The band ends at 1.99 s. Notes 0 to 3 start at 0, 0.5, 1.0 and 1.5 s and fall inside; note 4
    // starts at 2.0 s and stays out.
    fixture.drag (199.0f, yOf (60) + rowH / 2.0f);
    EXPECT_EQ (roll.getModel().getSelection().size(), 4);
    fixture.release (199.0f, yOf (60));
    EXPECT_FALSE (roll.getNoteArea().isRubberBanding());

    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (roll.getModel().getNumDeleted(), 4);
    EXPECT_EQ (roll.findNoteIndexAtPosition ({ 10.0f, yOf (60) }), -1) << "a hidden note is not hit";
}

// The return value of keyPressed decides whether JUCE offers the key to other components, so a key
// that did nothing has to return false.
TEST (PianoRollGestures, UndoKeyIsConsumedOnlyWhenItUndidSomething)
{
    EightSeconds fixture;
    auto& roll = fixture.roll;
    const juce::KeyPress undo ('z', Mods::commandModifier, 0);
    const juce::KeyPress redo ('z', Mods (Mods::commandModifier | Mods::shiftModifier), 0);

    EXPECT_FALSE (roll.keyPressed (undo)) << "the editor's undo of generations must still hear it";
    EXPECT_FALSE (roll.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey))) << "nothing selected";

    roll.getModel().selectNote (3);
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    // Adding shift must not count as undo: a deletion is waiting to be undone here, yet the key is
    // refused.
    EXPECT_FALSE (roll.keyPressed (redo));
    EXPECT_TRUE (roll.keyPressed (undo));
    EXPECT_TRUE (roll.getModel().getNumDeleted() == 0);
    EXPECT_FALSE (roll.keyPressed (undo));

    EXPECT_TRUE (roll.keyPressed (juce::KeyPress ('a', Mods::commandModifier, 0)));
    EXPECT_EQ (roll.getModel().getSelection().size(), roll.getModel().getNotes().size());
    // Sent to the note area instead of the roll, so keys work from there too.
    EXPECT_TRUE (roll.getNoteArea().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (roll.getModel().getSelection().isEmpty());
}

TEST (PianoRollGestures, ChordBoundariesMoveOnTheGridAndStopShortOfTheEdges)
{
    struct Case { int to; double boundary; };
    // A boundary keeps 0.2 s from the outer edges of its two segments, which limits it to 0.2-3.8
    // s here. In between it snaps to the eighth-beat grid: 2.53 s is 40.48 steps of 0.0625 s and
    // becomes 2.5 s.
    const Case cases[] = { { 10, 0.2 }, { 700, 3.8 }, { 253, 2.5 } };

    for (const auto& c : cases)
    {
        EightSeconds fixture;
        auto& roll = fixture.roll;
        roll.setChordLaneShown (true);
        roll.getModel().setChordSegments ({ { "C", 0.0, 2.0, 0.9f, 0, "Major" }, { "Am", 2.0, 4.0, 0.8f, 9, "Minor" } });

        // The boundary is at pixel 200; a press 3 pixels away still takes hold of it.
        fixture.press (203.0f, 100.0f);
        ASSERT_EQ (roll.getNoteArea().getDraggedChordBoundary(), 0);
        fixture.drag ((float) c.to, 100.0f);
        EXPECT_NEAR (roll.getModel().getChordSegments()[0].endTime, c.boundary, 1.0e-9) << c.to;
        // Both neighbours must move together, or a gap or overlap would open between the segments.
        EXPECT_EQ (roll.getModel().getChordSegments()[1].startTime, roll.getModel().getChordSegments()[0].endTime);
        fixture.release ((float) c.to, 100.0f);
        EXPECT_EQ (roll.getNoteArea().getDraggedChordBoundary(), -1);
        EXPECT_EQ (fixture.changes, 0) << "chord edits fire nothing";
    }
}

TEST (PianoRollGestures, DoubleClicksMergeAndSplitChordSegments)
{
    EightSeconds fixture;
    auto& roll = fixture.roll;
    roll.setChordLaneShown (true);
    roll.getModel().setChordSegments ({ { "C", 0.0, 2.0, 0.9f, 0, "Major" }, { "Am", 2.0, 4.0, 0.8f, 9, "Minor" } });

    roll.getNoteArea().mouseDoubleClick (fixture.at (10.0f, 100.0f, left));
    EXPECT_EQ (roll.getModel().getChordSegments().size(), 2u) << "0.1 s after the start is too near";

    // 1.0 s is well inside the first segment, which splits there into two halves that both keep
    // its name.
    roll.getNoteArea().mouseDoubleClick (fixture.at (100.0f, 100.0f, left));
    ASSERT_EQ (roll.getModel().getChordSegments().size(), 3u);
    EXPECT_EQ (roll.getModel().getChordSegments()[0].endTime, 1.0);
    EXPECT_EQ (roll.getModel().getChordSegments()[1].startTime, 1.0);
    EXPECT_EQ (roll.getModel().getChordSegments()[1].name, "C");

    // Pixel 200 is the boundary at 2.0 s, so this double click merges instead of splitting. The
    // left segment's name survives and the right one's end is taken over.
    roll.getNoteArea().mouseDoubleClick (fixture.at (200.0f, 100.0f, left));
    ASSERT_EQ (roll.getModel().getChordSegments().size(), 2u);
    EXPECT_EQ (roll.getModel().getChordSegments()[1].name, "C");
    EXPECT_EQ (roll.getModel().getChordSegments()[1].endTime, 4.0);
}

TEST (PianoRollGestures, TooltipsNameMarkersTheStripAndNotes)
{
    EightSeconds fixture;
    auto& roll = fixture.roll;
    roll.getNoteArea().updateTooltipForPosition ({ 5.0f, 5.0f });
    EXPECT_EQ (roll.getNoteArea().getTooltip(), "Drag to set loop start point");
    roll.getNoteArea().updateTooltipForPosition ({ 400.0f, 5.0f });
    EXPECT_TRUE (roll.getNoteArea().getTooltip().startsWith ("Drag to move entire loop region."));

    const auto rowH = (roll.getNoteArea().getHeight() - 14.0f) / (roll.getHighestPitch() - roll.getLowestPitch() + 1);
    // 2 pixels below the top edge of row 60, at 0.3 s, which is inside note 0.
    roll.getNoteArea().updateTooltipForPosition ({ 30.0f, 14.0f + (roll.getHighestPitch() - 60) * rowH + 2.0f });
    EXPECT_EQ (roll.getNoteArea().getTooltip(), "C3");
}

TEST (PianoRollGestures, TheDragHandleStartsOncePastFivePixels)
{
    DragHandleButton handle;
    handle.setSize (32, 24);
    int starts = 0;
    handle.onDragStart = [&] { ++starts; };

    const auto event = [&] (int x, int y)
    {
        // Built by hand because the event must carry a press position, fixed at (10, 10), apart
        // from the current one.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> ((float) x, (float) y),
                                 Mods (left), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, juce::Time::getCurrentTime(),
                                 juce::Point<float> (10.0f, 10.0f), juce::Time::getCurrentTime(), 1, false);
    };

    handle.mouseDown (event (10, 10));
    // Exactly 5 pixels from the press is not enough; the sixth pixel starts the drag, and moving
    // on to 30 does not start it again.
    handle.mouseDrag (event (15, 10));
    EXPECT_EQ (starts, 0);
    handle.mouseDrag (event (16, 10));
    handle.mouseDrag (event (30, 10));
    EXPECT_EQ (starts, 1);
    handle.mouseUp (event (30, 10));
    EXPECT_FALSE (handle.isPressed);
}

TEST (PianoRollGestures, TheKeyboardStripSoundsTheKeyUnderTheMouse)
{
    // Declared before the fixture, so it is destroyed after the roll that was given its address.
    OrvantisAudioProcessor processor;
    EightSeconds fixture;
    auto& roll = fixture.roll;
    roll.setProcessor (&processor);

    // The strip starts level with the first pitch row, 14 pixels below the header.
    const auto rowH = (roll.getNoteArea().getHeight() - 14.0f) / (roll.getHighestPitch() - roll.getLowestPitch() + 1);
    // Roll coordinates, not note-area ones: 32 pixels of header, 14 of strip, then the middle of
    // row 64.
    const auto y = 32 + 14 + (int) ((roll.getHighestPitch() - 64) * rowH + rowH / 2.0f);
    roll.mouseDown (mouseAt (roll, { 10, y }));
    EXPECT_EQ (roll.getPressedKeyPitch(), 64);
    roll.mouseUp (mouseAt (roll, { 10, y }, {}));
    EXPECT_EQ (roll.getPressedKeyPitch(), -1);

    roll.mouseDown (mouseAt (roll, { 60, y }));
    EXPECT_EQ (roll.getPressedKeyPitch(), -1) << "right of the strip is the note area's";
}

TEST (PianoRollGestures, RecordingShowsThirtyTwoBeatsAndTheStopFitsTheTake)
{
    OrvantisAudioProcessor processor;
    // At 60 BPM a beat lasts one second, so 32 beats make a 32-second view.
    reportHostTempo (processor, 60.0);
    SizedRoll sized;
    auto& roll = sized.roll;
    roll.setProcessor (&processor);
    roll.setChordLaneShown (true);

    roll.startRecording();
    EXPECT_DOUBLE_EQ (roll.getRecordingViewSeconds(), 32.0);
    EXPECT_FALSE (roll.isChordLaneShown());
    // The second note starts at beat 40 and ends at 41 s. The view then starts at 41 - 32 = 9 s,
    // and the note area stays as wide as the viewport because recording moves the time window
    // instead of scrolling.
    roll.setMidiData (makeBuffer ({ { 60, 0, 1 }, { 62, 40, 1 } }, 60.0), 44100.0, 41.0, 60.0);
    EXPECT_DOUBLE_EQ (roll.getRecordingViewStart(), 9.0) << "the newest notes stay at the right edge";
    EXPECT_EQ (roll.getNoteArea().getWidth(), roll.getViewport().getWidth());

    roll.stopRecording();
    EXPECT_FALSE (roll.isRecording());
    EXPECT_EQ (roll.getModel().getLoopStart(), 0.0);
    EXPECT_EQ (roll.getModel().getLoopEnd(), 41.0);
    // Stopping fits the whole 41-second take into the 800 pixels.
    EXPECT_DOUBLE_EQ (roll.getPixelsPerSecond(), 800.0 / 41.0);
}
