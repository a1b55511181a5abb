#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRoll;
class PianoRollContent;

/** The note area's mouse state machine: loop markers and the whole-region move in the loop
    strip, note clicks and the rubber band below it, and the chord lane's boundaries (drag,
    merge, split). It keeps only the gesture in progress; every change goes to the roll's
    model, and the end of a loop gesture is told to the roll. Message thread only. */
class PianoRollNoteGestures
{
public:
    /** Where a point lies relative to the loop markers. */
    struct MarkerHit
    {
        bool nearStart = false;
        bool nearEnd = false;
        juce::MouseCursor cursor;
    };

    PianoRollNoteGestures (PianoRoll& roll, PianoRollContent& noteArea);

    void mouseMove (const juce::MouseEvent&);
    void mouseExit (const juce::MouseEvent&);
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    void mouseDoubleClick (const juce::MouseEvent&);

    /** Sets the note area's tooltip for the point (markers, the loop strip, a note's name). */
    void updateTooltipForPosition (juce::Point<float> position);

    /** The index into the model's notes of the note under the point, or -1. */
    int findNoteIndexAtPosition (juce::Point<float> position) const;
    MarkerHit getMarkerHitTest (juce::Point<float> position) const;

    int getDraggedLoopMarker() const noexcept { return draggedLoopMarker; }
    bool isMovingTheLoop() const noexcept { return isMovingLoop; }
    bool isRubberBanding() const noexcept { return rubberBanding; }
    juce::Rectangle<float> getRubberBand() const { return { rubberBandStart, rubberBandEnd }; }
    int getDraggedChordBoundary() const noexcept { return draggedChordBoundary; }
    int getHoveredChordBoundary() const noexcept { return hoveredChordBoundary; }
    void setHoveredChordBoundary (int index) noexcept { hoveredChordBoundary = index; }

private:
    void dragChordBoundary (const juce::MouseEvent&);
    void dragRubberBand (const juce::MouseEvent&);
    void dragLoopMarker (const juce::MouseEvent&);
    bool doubleClickInChordLane (const juce::MouseEvent&);
    int chordBoundaryNear (float x) const;
    int findNoteIndexAt (juce::Point<float> position, float minimumWidth) const;

    PianoRoll& roll;
    PianoRollContent& area;

    int draggedLoopMarker = 0; ///< 1 the start (or the whole region), 2 the end
    bool isMovingLoop = false;
    double loopMoveAnchorStart = 0.0;
    double loopMoveAnchorTime = 0.0;
    bool rubberBanding = false;
    juce::Point<float> rubberBandStart;
    juce::Point<float> rubberBandEnd;
    int draggedChordBoundary = -1;
    int hoveredChordBoundary = -1;

    JUCE_DECLARE_NON_COPYABLE (PianoRollNoteGestures)
};
