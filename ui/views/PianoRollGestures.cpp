/*
 * Turns mouse events over the note area into changes of the model's selection, loop region and
 * chord segments. mouseDown picks at most one drag gesture and records it in draggedChordBoundary,
 * rubberBanding or draggedLoopMarker; mouseDrag forwards to the matching handler, and mouseUp ends
 * the gesture. The strip at the top belongs to the loop, and the area below it to notes and, while
 * the chord lane shows, to chord boundaries. A loop drag changes the model as it goes, but
 * loopRegionChanged is called only on release.
 */
#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"

#include <cmath>

// The note area's mouse gestures: loop markers and region, note clicks and the rubber band,
// the chord lane's boundaries.

namespace
{
constexpr float stripHeight = (float) PianoRoll::loopStripHeight;
// Least distance a dragged boundary or a split keeps from the ends of the segments around it.
constexpr double chordEdgeSeconds = 0.2;

// A step of zero or less returns the value as it is, which avoids a division by zero. With a step
// of 0.0625, 1.3 is 20.8 steps and becomes 21 steps, or 1.3125.
double roundToStep (double value, double step)
{
    return step > 0.0 ? std::round (value / step) * step : value;
}

juce::String chordSpanText (const PianoRoll::ChordSegment& segment)
{
    return segment.name + "[" + juce::String (segment.startTime, 1) + "-" + juce::String (segment.endTime, 1) + "s]";
}
} // namespace

// A chord boundary wins over a note under the pointer, in the same order as mouseDown, so the
// cursor announces what a left press would grab. Repaints happen only when the hovered boundary
// changes, not on every move.
void PianoRoll::PianoRollContent::mouseMove (const juce::MouseEvent& event)
{
    if (roll.showChordLane && event.position.y >= stripHeight)
    {
        if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
        {
            if (hoveredChordBoundary != k)
            {
                hoveredChordBoundary = k;
                repaint();
            }
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            updateTooltipForPosition (event.position);
            return;
        }
    }

    if (hoveredChordBoundary >= 0)
    {
        hoveredChordBoundary = -1;
        repaint();
    }

    if (event.position.y >= stripHeight && roll.findNoteIndexAtPosition (event.position) >= 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setMouseCursor (roll.getMarkerHitTest (event.position).cursor);

    updateTooltipForPosition (event.position);
}

void PianoRoll::PianoRollContent::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
}

void PianoRoll::PianoRollContent::mouseDown (const juce::MouseEvent& event)
{
    // JUCE expects a component to be showing before it takes the focus. With the focus here, key
    // presses reach keyPressed, which passes them to the roll.
    if (isShowing())
        grabKeyboardFocus();

    const bool rightButton = event.mods.isRightButtonDown();
    const bool inStrip = event.position.y < stripHeight;

    // Right-click in the strip clears the loop region back to the whole clip.
    if (rightButton && inStrip)
    {
        if (roll.resetLoopToWholeClip())
            roll.loopRegionChanged();
        repaint();
        return;
    }

    // Only x is tested, so a boundary can be grabbed at any height below the strip, and it takes
    // the press before a note at the same place does.
    if (! rightButton && roll.showChordLane && ! inStrip)
    {
        if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
        {
            draggedChordBoundary = k;
            return;
        }
    }

    // Loop markers answer to either button in the strip, but below it only to the right one, which
    // leaves the left button to notes and the rubber band. The start marker is tested first, so it
    // wins when both are within reach.
    if (rightButton || inStrip)
    {
        const auto hit = roll.getMarkerHitTest (event.position);
        const auto time = roll.xToTime (event.position.x);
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
        else if (inStrip && time >= roll.model.getLoopStart() && time <= roll.model.getLoopEnd())
        {
            // The marker value only has to be non-zero here, so that mouseDrag and mouseUp see a
            // loop drag; isMovingLoop is what selects moving the whole region. The anchors keep
            // the grabbed point under the pointer: a loop starting at 2 s and grabbed at 3 s
            // starts at 2.5 s once the pointer is at 3.5 s.
            draggedLoopMarker = 1;
            isMovingLoop = true;
            loopMoveAnchorStart = roll.model.getLoopStart();
            loopMoveAnchorTime = time;
        }
        return;
    }

    const auto index = roll.findNoteIndexAtPosition (event.position);
    if (index < 0)
    {
        rubberBanding = true;
        rubberBandStart = rubberBandEnd = event.position;
        if (! event.mods.isShiftDown() && ! event.mods.isCommandDown())
            roll.model.clearSelection();
        repaint();
        return;
    }

    if (roll.processor != nullptr)
    {
        const auto& note = roll.model.getNotes().getReference (index);
        // Velocity is kept at 1 or more because a MIDI note-on with velocity 0 means note-off.
        roll.processor->previewMidiNote (note.pitch, (juce::uint8) juce::jlimit (1, 127, note.velocity), roll.previewSlot);
        roll.flashNoteIndex = index;
        roll.flashStartMs = juce::Time::getMillisecondCounter();
    }

    roll.model.selectNote (index, event.mods.isShiftDown());
}

void PianoRoll::PianoRollContent::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedChordBoundary >= 0)
        dragChordBoundary (event);
    else if (rubberBanding)
        dragRubberBand (event);
    else if (draggedLoopMarker != 0)
        dragLoopMarker (event);
}

void PianoRoll::PianoRollContent::dragChordBoundary (const juce::MouseEvent& event)
{
    const auto& segments = roll.model.getChordSegments();
    const auto k = (size_t) draggedChordBoundary;
    // Boundary k lies between segments k and k + 1, so both must still exist in the model's
    // current list.
    if (k + 1 >= segments.size())
        return;

    const auto lower = segments[k].startTime + chordEdgeSeconds;
    const auto upper = segments[k + 1].endTime - chordEdgeSeconds;
    if (lower > upper)
        return;  // both segments are too short to give any room

    const auto beat = 60.0 / roll.snapTempo();
    auto time = juce::jlimit (lower, upper, roll.xToTime (event.position.x));
    // Clamped again because snapping can leave the range. At 120 BPM the step is 0.0625 s; with a
    // lower limit of 0.2, a pointer at 0.1 is first raised to 0.2, then rounded to 0.1875, and
    // raised to 0.2 once more.
    time = juce::jlimit (lower, upper, roundToStep (time, beat / 8.0));

    roll.model.moveChordBoundary (k, time);
}

void PianoRoll::PianoRollContent::dragRubberBand (const juce::MouseEvent& event)
{
    rubberBandEnd = event.position;
    const bool keep = event.mods.isShiftDown() || event.mods.isCommandDown();
    // Without a modifier the choice is rebuilt on every move, so a note that leaves the band is
    // dropped again.
    auto chosen = keep ? roll.model.getSelection() : juce::SortedSet<int>();

    // Built from two corners in either order, so the band can be dragged in any direction.
    const auto band = juce::Rectangle<float> (rubberBandStart, rubberBandEnd);
    const auto layout = roll.rows.layout ((float) getHeight() - stripHeight);
    if (layout.rows > 0 && ! roll.model.getNotes().isEmpty())
    {
        const auto rowH = ((float) getHeight() - stripHeight) / (float) layout.rows;

        for (int i = 0; i < roll.model.getNotes().size(); ++i)
        {
            const auto& note = roll.model.getNotes().getReference (i);
            const auto row = roll.rows.rowOfPitch (note.pitch);
            if (row < 0 || roll.model.isDeleted (i))
                continue;

            const auto x = roll.timeToX (note.startTime);
            const auto centre = stripHeight + row * rowH + rowH / 2.0f;
            // A note counts by its start and the middle of its row, so a long note that begins
            // left of the band is not chosen even if its body crosses it.
            if (x >= band.getX() && x < band.getRight() && centre >= band.getY() && centre < band.getBottom())
                chosen.add (i);
        }
    }

    roll.model.setSelection (chosen);
}

void PianoRoll::PianoRollContent::dragLoopMarker (const juce::MouseEvent& event)
{
    const auto beat = 60.0 / roll.snapTempo();
    auto time = roll.xToTime (event.position.x);

    if (event.mods.isShiftDown())
    {
        // unsnapped
    }
    else if (event.mods.isCommandDown())
    {
        // The pull reaches a tenth of a beat. At 120 BPM a beat is 0.5 s and the reach 0.05 s, so
        // 1.04 goes to 1.0 while 1.06 stays. Shift is tested first and turns this off too.
        const auto nearestBeat = roundToStep (time, beat);
        if (std::abs (time - nearestBeat) < 0.1 * beat)
            time = nearestBeat;
    }
    else
    {
        time = roundToStep (time, beat / 8.0);
    }

    auto maxTime = roll.model.getLengthSeconds();
    // While recording, markers may go as far as the end of the recording view, even past the
    // clip's length.
    if (roll.recording)
        maxTime = juce::jmax (maxTime, roll.recordingViewStart + roll.recordingViewSeconds);
    const auto u = juce::jlimit (0.0, juce::jmax (0.0, maxTime), time);

    if (isMovingLoop)
        roll.model.moveLoopTo (u - loopMoveAnchorTime + loopMoveAnchorStart, maxTime);
    else if (draggedLoopMarker == 2)
        roll.model.moveLoopEndTo (u);
    else
        roll.model.moveLoopStartTo (u);
}

void PianoRoll::PianoRollContent::mouseUp (const juce::MouseEvent&)
{
    if (draggedChordBoundary >= 0)
    {
        const auto k = (size_t) draggedChordBoundary;
        const auto& segments = roll.model.getChordSegments();
        if (k + 1 < segments.size())
            OVLogger::getInstance()->logDebug ("Chord boundary moved: " + chordSpanText (segments[k]) + " | " + chordSpanText (segments[k + 1]));
        draggedChordBoundary = -1;
        return;
    }

    if (rubberBanding)
    {
        rubberBanding = false;
        repaint();
        return;
    }

    // The marker is set on press, so a press and release without movement also reports the loop
    // region.
    const auto wasDragging = draggedLoopMarker != 0;
    draggedLoopMarker = 0;
    isMovingLoop = false;
    if (wasDragging)
        roll.loopRegionChanged();
}

void PianoRoll::PianoRollContent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (roll.showChordLane && event.position.y >= stripHeight)
    {
        doubleClickInChordLane (event);
        return;
    }

    // The reset is the last condition, so it runs only for a double-click inside the loop's part
    // of the strip.
    if (event.position.y < stripHeight && event.position.x >= roll.timeToX (roll.model.getLoopStart())
        && event.position.x <= roll.timeToX (roll.model.getLoopEnd()) && roll.resetLoopToWholeClip())
    {
        repaint();
        roll.loopRegionChanged();
    }
}

bool PianoRoll::PianoRollContent::doubleClickInChordLane (const juce::MouseEvent& event)
{
    const auto& segments = roll.model.getChordSegments();

    // Boundaries come first, because a point near one also lies inside a segment and would
    // otherwise be treated as a split.
    if (const auto k = chordBoundaryNear (event.position.x); k >= 0)
    {
        roll.model.mergeChordSegments ((size_t) k);
        return true;
    }

    const auto time = roll.xToTime (event.position.x);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (time < segments[i].startTime || time > segments[i].endTime)
            continue;

        // Leaves both halves at least 0.2 s long. In a segment from 1.0 to 3.0, a click at 1.1 is
        // refused and one at 1.5 splits it; a segment shorter than 0.4 s cannot be split.
        if (time - segments[i].startTime < chordEdgeSeconds || segments[i].endTime - time < chordEdgeSeconds)
            return false;

        roll.model.splitChordSegment (i, time);
        OVLogger::getInstance()->logDebug ("Chord split: " + chordSpanText (segments[i]) + " | " + chordSpanText (segments[i + 1]));
        return true;
    }

    return false;
}

bool PianoRoll::PianoRollContent::keyPressed (const juce::KeyPress& key)
{
    return roll.keyPressed (key);
}
