#pragma once

#include "ui/views/PianoRollNoteGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class PianoRoll;

/** The note area inside a piano roll's viewport: paints the grid, loop strip, chord lane,
    notes and playhead, and hands the mouse to its gestures. The clip is the roll's model, the
    view the roll's; the note area keeps only the playhead as last painted. */
class PianoRollContent : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit PianoRollContent (PianoRoll& owner);
    ~PianoRollContent() override;

    void mouseMove (const juce::MouseEvent& event) override { gestures.mouseMove (event); }
    void mouseExit (const juce::MouseEvent& event) override { gestures.mouseExit (event); }
    void mouseDown (const juce::MouseEvent& event) override { gestures.mouseDown (event); }
    void mouseDrag (const juce::MouseEvent& event) override { gestures.mouseDrag (event); }
    void mouseUp (const juce::MouseEvent& event) override { gestures.mouseUp (event); }
    void mouseDoubleClick (const juce::MouseEvent& event) override { gestures.mouseDoubleClick (event); }
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Sets the tooltip for the point (markers, the loop strip, a note's name). */
    void updateTooltipForPosition (juce::Point<float> position) { gestures.updateTooltipForPosition (position); }

    PianoRollNoteGestures& getGestures() noexcept { return gestures; }
    const PianoRollNoteGestures& getGestures() const noexcept { return gestures; }

    // The gesture in progress.
    int getDraggedLoopMarker() const noexcept { return gestures.getDraggedLoopMarker(); }
    bool isMovingTheLoop() const noexcept { return gestures.isMovingTheLoop(); }
    bool isRubberBanding() const noexcept { return gestures.isRubberBanding(); }
    int getDraggedChordBoundary() const noexcept { return gestures.getDraggedChordBoundary(); }
    void setHoveredChordBoundary (int index) noexcept { gestures.setHoveredChordBoundary (index); }

    /** The playhead as last painted (a fraction of the played width), -1 for none. */
    float getShownPlayheadProgress() const noexcept { return shownPlayheadProgress; }
    void setShownPlayheadProgress (float progress) noexcept { shownPlayheadProgress = progress; }

    /** Moves the painted playhead, repainting only the strips it left and entered. */
    void showPlayheadAt (float progress);

    static void drawLoopMarker (juce::Graphics&, float x, float height, bool isStart);

private:
    void paintGrid (juce::Graphics&, int width, int height);
    void paintLoopStrip (juce::Graphics&, int width, int height);
    void paintChordBands (juce::Graphics&, int height);
    void paintNotes (juce::Graphics&, int height);

    /** A note as this paint lays it out, `hidden` when a later note covers it. */
    struct ShownNote
    {
        int index;
        int row;
        juce::Rectangle<float> bar;
        bool hidden;
    };
    std::vector<ShownNote> notesToPaint (const std::array<int, 128>& rowOf, float top, float rowH, float noteH,
                                         juce::Rectangle<float> clip) const;
    void paintChordBoundaries (juce::Graphics&, int height);
    void paintChordNames (juce::Graphics&, int height);
    void paintLoopMarkers (juce::Graphics&, int width);
    juce::Range<float> visibleLoopSpan (int width) const;
    void paintEmptyState (juce::Graphics&, int width, int height);
    void paintRecordingCursor (juce::Graphics&, int height);
    void paintPlayhead (juce::Graphics&, int height);
    void paintRubberBand (juce::Graphics&);

    int playedWidth() const;
    juce::Rectangle<int> playheadStrip (float progress) const;

    PianoRoll& roll;
    PianoRollNoteGestures gestures { roll, *this };
    float shownPlayheadProgress = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollContent)
};
