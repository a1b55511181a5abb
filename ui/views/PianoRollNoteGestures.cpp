/*
 * Translates mouse events on the note area into changes of the roll's model. The top strip belongs
 * to the loop region; below it lie the notes or, when shown, the chord lane's boundaries. A press
 * decides which drag begins and records it in the members, mouseDrag follows that choice and
 * changes the model as the pointer moves, and mouseUp ends it, reporting a loop change to the roll
 * only then. Hovering uses the same hit tests as pressing, so cursor and tooltip show what a press
 * would take hold of.
 */
#include "ui/views/PianoRollNoteGestures.h"

#include "ui/views/PianoRoll.h"
#include "ui/views/PianoRollContent.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"

#include <cmath>

// The note area's mouse gestures: loop markers and region, note clicks and the rubber band,
// the chord lane's boundaries.

namespace
{
constexpr float stripHeight = (float) PianoRoll::loopStripHeight;
// The least time kept between a moved boundary or a new split and the outer edges of the segments
// around it.
constexpr double chordEdgeSeconds = 0.2;
// The reaches are in pixels, so a boundary or marker is as easy to grab at one zoom as at another.
constexpr float boundaryReach = 6.0f;
constexpr float markerReach = 20.0f;
constexpr float markerGrabHeight = 20.0f;
// A very short note can be narrower than a pixel; this floor keeps it clickable.
constexpr float minimumNoteHitWidth = 4.0f;
constexpr float minimumTooltipHitWidth = 2.0f;

// With a step of 0.0625, 1.04 is 16.64 steps and becomes 17, or 1.0625. A step of 0 or less
// returns the value unchanged, which avoids a division by zero.
double roundToStep (double value, double step)
{
    return step > 0.0 ? std::round (value / step) * step : value;
}

juce::String chordSpanText (const PianoRoll::ChordSegment& segment)
{
    return segment.name + "[" + juce::String (segment.startTime, 1) + "-" + juce::String (segment.endTime, 1) + "s]";
}
} // namespace

PianoRollNoteGestures::PianoRollNoteGestures (PianoRoll& owner, PianoRollContent& noteArea) : roll (owner), area (noteArea) {}

void PianoRollNoteGestures::mouseMove (const juce::MouseEvent& event)
{
    if (roll.isChordLaneShown() && event.position.y >= stripHeight)
    {
        if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
        {
            // Mouse moves arrive in quick succession, so the area is repainted only when the
            // highlighted boundary changes.
            if (hoveredChordBoundary != k)
            {
                hoveredChordBoundary = k;
                area.repaint();
            }
            area.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            updateTooltipForPosition (event.position);
            return;
        }
    }

    // Reached when no boundary is under the pointer, so an old highlight is taken away once.
    if (hoveredChordBoundary >= 0)
    {
        hoveredChordBoundary = -1;
        area.repaint();
    }

    if (event.position.y >= stripHeight && findNoteIndexAtPosition (event.position) >= 0)
        area.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        area.setMouseCursor (getMarkerHitTest (event.position).cursor);

    updateTooltipForPosition (event.position);
}

void PianoRollNoteGestures::mouseExit (const juce::MouseEvent&)
{
    area.setTooltip ({});
}

void PianoRollNoteGestures::mouseDown (const juce::MouseEvent& event)
{
    // JUCE expects a component to be showing when it asks for the keyboard focus.
    if (area.isShowing())
        area.grabKeyboardFocus();

    const bool rightButton = event.mods.isRightButtonDown();
    const bool inStrip = event.position.y < stripHeight;

    // Right-click in the strip clears the loop region back to the whole clip.
    if (rightButton && inStrip)
    {
        // Refused when the clip has no length, and then the roll is not told of a change.
        if (roll.resetLoopToWholeClip())
            roll.loopRegionChanged();
        area.repaint();
        return;
    }

    // Tested before the notes, so a boundary wins over a note lying under it.
    if (! rightButton && roll.isChordLaneShown() && ! inStrip)
    {
        if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
        {
            draggedChordBoundary = k;
            return;
        }
    }

    // A right press below the strip comes here too: it can grab a marker within the grab height,
    // and otherwise does nothing, so it never selects a note.
    if (rightButton || inStrip)
    {
        const auto hit = getMarkerHitTest (event.position);
        const auto time = roll.xToTime (event.position.x);
        // The start is tested first and wins when the reaches overlap: with markers at 100 and
        // 110, a press at 108 takes the start.
        if (hit.nearStart)
        {
            draggedLoopMarker = 1;
            isMovingLoop = false;
        }
        else if (hit.nearEnd)
        {
            draggedLoopMarker = 2;
            isMovingLoop = false;
        }
        else if (inStrip && time >= roll.getModel().getLoopStart() && time <= roll.getModel().getLoopEnd())
        {
            // Any value but 0 makes mouseDrag and mouseUp see a loop drag; isMovingLoop, which
            // dragLoopMarker tests first, makes it a move of the whole region.
            draggedLoopMarker = 1;
            isMovingLoop = true;
            // Both anchors are kept so that the loop stays under the pointer at the spot where it
            // was grabbed, instead of jumping its start there.
            loopMoveAnchorStart = roll.getModel().getLoopStart();
            loopMoveAnchorTime = time;
        }
        return;
    }

    const auto index = findNoteIndexAtPosition (event.position);
    if (index < 0)
    {
        // An empty spot starts a rubber band. Without Shift or Command the old selection goes at
        // once, even if no drag follows.
        rubberBanding = true;
        rubberBandStart = rubberBandEnd = event.position;
        if (! event.mods.isShiftDown() && ! event.mods.isCommandDown())
            roll.getModel().clearSelection();
        area.repaint();
        return;
    }

    if (auto* processor = roll.getProcessor())
    {
        const auto& note = roll.getModel().getNotes().getReference (index);
        // Velocity is held to 1 to 127, since a note-on with velocity 0 would mean a note-off.
        processor->previewMidiNote (note.pitch, (juce::uint8) juce::jlimit (1, 127, note.velocity), roll.getPreviewSlot());
        roll.flashNote (index);
    }

    roll.getModel().selectNote (index, event.mods.isShiftDown());
}

void PianoRollNoteGestures::mouseDrag (const juce::MouseEvent& event)
{
    // A press starts at most one of these drags; with none started, the movement is ignored.
    if (draggedChordBoundary >= 0)
        dragChordBoundary (event);
    else if (rubberBanding)
        dragRubberBand (event);
    else if (draggedLoopMarker != 0)
        dragLoopMarker (event);
}

void PianoRollNoteGestures::dragChordBoundary (const juce::MouseEvent& event)
{
    const auto& segments = roll.getModel().getChordSegments();
    const auto k = (size_t) draggedChordBoundary;
    // The lane can be refilled while the button is down, so the index from the press is checked
    // again.
    if (k + 1 >= segments.size())
        return;

    // For segments of 0 to 2 s and 2 to 4 s the boundary may move between 0.2 and 3.8 s. The
    // return below also protects jlimit, which needs its lower bound not to exceed the upper.
    const auto lower = segments[k].startTime + chordEdgeSeconds;
    const auto upper = segments[k + 1].endTime - chordEdgeSeconds;
    if (lower > upper)
        return; // both segments are too short to give any room

    const auto beat = 60.0 / roll.snapTempo();
    auto time = juce::jlimit (lower, upper, roll.xToTime (event.position.x));
    // Limited again because snapping can leave the range: at 120 BPM the step is 0.0625 s, so 0.2
    // snaps to 0.1875 and is brought back to 0.2.
    time = juce::jlimit (lower, upper, roundToStep (time, beat / 8.0));

    roll.getModel().moveChordBoundary (k, time);
}

void PianoRollNoteGestures::dragRubberBand (const juce::MouseEvent& event)
{
    rubberBandEnd = event.position;
    const bool keep = event.mods.isShiftDown() || event.mods.isCommandDown();
    // With Shift or Command the band adds to the selection as it stands at this event, so notes it
    // has passed over stay chosen when it shrinks. Otherwise the set is built from nothing each
    // time.
    auto chosen = keep ? roll.getModel().getSelection() : juce::SortedSet<int>();

    // Built from two opposite corners, so the band works in whichever direction it is dragged.
    const auto band = juce::Rectangle<float> (rubberBandStart, rubberBandEnd);
    const auto layout = roll.getRows().layout ((float) area.getHeight() - stripHeight);
    if (layout.rows > 0 && ! roll.getModel().getNotes().isEmpty())
    {
        const auto rowH = ((float) area.getHeight() - stripHeight) / (float) layout.rows;

        for (int i = 0; i < roll.getModel().getNotes().size(); ++i)
        {
            const auto& note = roll.getModel().getNotes().getReference (i);
            const auto row = roll.getRows().rowOfPitch (note.pitch);
            // A negative row means the pitch has no row to be caught in; hidden notes must not
            // come back through the selection.
            if (row < 0 || roll.getModel().isDeleted (i))
                continue;

            // A note counts by its start and the middle of its row, not by its whole bar. With
            // rows 10 pixels high, row 3 is tested 35 pixels below the strip, and a long note that
            // began left of the band is not caught.
            const auto x = roll.timeToX (note.startTime);
            const auto centre = stripHeight + row * rowH + rowH / 2.0f;
            if (x >= band.getX() && x < band.getRight() && centre >= band.getY() && centre < band.getBottom())
                chosen.add (i);
        }
    }

    roll.getModel().setSelection (chosen);
}

void PianoRollNoteGestures::dragLoopMarker (const juce::MouseEvent& event)
{
    const auto beat = 60.0 / roll.snapTempo();
    auto time = roll.xToTime (event.position.x);

    // Shift is tested first, so it switches snapping off even with Command held.
    if (event.mods.isShiftDown())
    {
        // unsnapped
    }
    else if (event.mods.isCommandDown())
    {
        // Command pulls only close to a beat: at 120 BPM the reach is 0.05 s, so 1.04 becomes 1.0
        // while 1.07 stays.
        const auto nearestBeat = roundToStep (time, beat);
        if (std::abs (time - nearestBeat) < 0.1 * beat)
            time = nearestBeat;
    }
    else
    {
        time = roundToStep (time, beat / 8.0);
    }

    // While recording, the view can extend past the clip's present length, and the markers may
    // follow it there.
    auto maxTime = roll.getModel().getLengthSeconds();
    if (roll.isRecording())
        maxTime = juce::jmax (maxTime, roll.getRecordingViewStart() + roll.getRecordingViewSeconds());
    // The inner jmax keeps the upper limit from falling below 0, which jlimit does not allow.
    const auto u = juce::jlimit (0.0, juce::jmax (0.0, maxTime), time);

    // Tested first because a move also sets draggedLoopMarker to 1. A loop starting at 2.0 s and
    // grabbed at 2.5 s starts at 4.0 s once the pointer is at 4.5 s. Snapping applies to the
    // pointer, so the loop's start keeps its own offset from the grid.
    if (isMovingLoop)
        roll.getModel().moveLoopTo (u - loopMoveAnchorTime + loopMoveAnchorStart, maxTime);
    else if (draggedLoopMarker == 2)
        roll.getModel().moveLoopEndTo (u);
    else
        roll.getModel().moveLoopStartTo (u);
}

void PianoRollNoteGestures::mouseUp (const juce::MouseEvent&)
{
    if (draggedChordBoundary >= 0)
    {
        const auto k = (size_t) draggedChordBoundary;
        const auto& segments = roll.getModel().getChordSegments();
        // Checked again for the log, since the lane may have become shorter since the press.
        if (k + 1 < segments.size())
            OVLogger::getInstance()->logDebug ("Chord boundary moved: " + chordSpanText (segments[k]) + " | "
                                               + chordSpanText (segments[k + 1]));
        draggedChordBoundary = -1;
        return;
    }

    // The selection was already set by the last drag event; only the drawn band has to go.
    if (rubberBanding)
    {
        rubberBanding = false;
        area.repaint();
        return;
    }

    // Remembered before the reset, so that the roll is told once, after the drag state is cleared.
    const auto wasDragging = draggedLoopMarker != 0;
    draggedLoopMarker = 0;
    isMovingLoop = false;
    if (wasDragging)
        roll.loopRegionChanged();
}

void PianoRollNoteGestures::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (roll.isChordLaneShown() && event.position.y >= stripHeight)
    {
        doubleClickInChordLane (event);
        return;
    }

    // The reset stands last in the condition because it changes the model: it runs only for a
    // double-click inside the loop, and its refusal for a clip without length skips the
    // notification.
    if (event.position.y < stripHeight && event.position.x >= roll.timeToX (roll.getModel().getLoopStart())
        && event.position.x <= roll.timeToX (roll.getModel().getLoopEnd()) && roll.resetLoopToWholeClip())
    {
        area.repaint();
        roll.loopRegionChanged();
    }
}

bool PianoRollNoteGestures::doubleClickInChordLane (const juce::MouseEvent& event)
{
    const auto& segments = roll.getModel().getChordSegments();

    // Tested before the segments, because a spot on a boundary also lies inside a segment and
    // would otherwise be treated as a split.
    if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
    {
        roll.getModel().mergeChordSegments ((size_t) k);
        return true;
    }

    const auto time = roll.xToTime (event.position.x);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (time < segments[i].startTime || time > segments[i].endTime)
            continue;

        // In a segment of 1.0 to 3.0 s a split at 1.1 s is refused, while 2.0 s gives two halves
        // of 1 s.
        if (time - segments[i].startTime < chordEdgeSeconds || segments[i].endTime - time < chordEdgeSeconds)
            return false;

        roll.getModel().splitChordSegment (i, time);
        // segments refers to the model's own vector, so after the split i and i + 1 are the two
        // halves; a copy taken earlier would not hold the second.
        OVLogger::getInstance()->logDebug ("Chord split: " + chordSpanText (segments[i]) + " | " + chordSpanText (segments[i + 1]));
        return true;
    }

    return false;
}

//==============================================================================
// Hit tests

int PianoRollNoteGestures::findNoteIndexAtPosition (juce::Point<float> position) const
{
    return findNoteIndexAt (position, minimumNoteHitWidth);
}

int PianoRollNoteGestures::findNoteIndexAt (juce::Point<float> position, float minimumWidth) const
{
    const auto layout = roll.getRows().layout ((float) area.getHeight() - stripHeight);
    const auto span = roll.visibleSpan();
    // Without rows, clip length or visible time there is nothing to hit, and the row height is
    // about to be a divisor.
    if (layout.rows <= 0 || layout.rowHeight <= 0.0f || roll.getModel().getLengthSeconds() <= 0.0 || span <= 0.0)
        return -1;

    // Truncation toward zero: up to a row above the first one still counts as the first.
    const auto row = (int) ((position.y - stripHeight) / layout.rowHeight);
    if (row < 0 || row >= layout.rows)
        return -1;

    const auto pitch = roll.getRows().pitchOfRow (row);
    const auto viewStart = roll.visibleStart();

    // Runs backwards, so where notes overlap the later one in the list is found.
    for (int i = roll.getModel().getNotes().size(); --i >= 0;)
    {
        const auto& note = roll.getModel().getNotes().getReference (i);
        if (note.pitch != pitch || roll.getModel().isDeleted (i) || note.startTime > viewStart + span
            || note.startTime + note.duration < viewStart)
            continue;

        const auto x = roll.timeToX (note.startTime);
        // The minimum width extends to the right of the start: a note 1 pixel wide answers over 4
        // pixels to a click.
        if (position.x >= x && position.x <= x + juce::jmax (minimumWidth, roll.durationToWidth (note.duration)))
            return i;
    }

    return -1;
}

PianoRollNoteGestures::MarkerHit PianoRollNoteGestures::getMarkerHitTest (juce::Point<float> position) const
{
    MarkerHit hit;
    if (position.y >= markerGrabHeight)
        return hit;

    const auto xs = roll.timeToX (roll.getModel().getLoopStart());
    const auto xe = roll.timeToX (roll.getModel().getLoopEnd());
    // Both flags can be set when the markers are close together; the callers test nearStart first,
    // so they agree on which one is meant.
    hit.nearStart = std::abs (position.x - xs) < markerReach;
    hit.nearEnd = std::abs (position.x - xe) < markerReach;

    if (hit.nearStart || hit.nearEnd)
        hit.cursor = juce::MouseCursor::LeftRightResizeCursor;
    else if (position.x > xs && position.x < xe && position.y < stripHeight)
        hit.cursor = juce::MouseCursor::DraggingHandCursor;

    return hit;
}

int PianoRollNoteGestures::chordBoundaryNear (float x) const
{
    const auto& segments = roll.getModel().getChordSegments();
    // The result names the segment left of the boundary, as the model's move and merge calls
    // expect. The last segment's end is no boundary, so a lane with fewer than two segments gives
    // -1.
    for (int k = 0; k + 1 < (int) segments.size(); ++k)
        if (std::abs (x - roll.timeToX (segments[(size_t) k].endTime)) <= boundaryReach)
            return k;
    return -1;
}

void PianoRollNoteGestures::updateTooltipForPosition (juce::Point<float> position)
{
    // Follows the order in which a press is judged, markers before region before notes, so the
    // text matches what a drag there would do.
    const auto hit = getMarkerHitTest (position);
    const auto time = roll.xToTime (position.x);

    if (hit.nearStart)
        area.setTooltip ("Drag to set loop start point");
    else if (hit.nearEnd)
        area.setTooltip ("Drag to set loop end point");
    else if (position.y < stripHeight && time >= roll.getModel().getLoopStart() && time <= roll.getModel().getLoopEnd())
        area.setTooltip ("Drag to move entire loop region.\nDouble-click to fit loop to all notes.\nRight-click to clear loop region.");
    else if (const auto index = findNoteIndexAt (position, minimumTooltipHitWidth); index >= 0)
        area.setTooltip (roll.getNoteName (roll.getModel().getNotes().getReference (index).pitch));
    else
        area.setTooltip ({});
}
