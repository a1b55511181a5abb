#pragma once

#include "ui/views/DragHandleButton.h"
#include "ui/views/IconButton.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class OrvantisAudioProcessor;

/** Shows and trims one MIDI clip: the input phrase in the master panel, a generation in an
    expanded row of the generations table.

    The roll keeps its own copy of the clip (sample-timed), the note list read from it, the
    selection, the hidden ("deleted") notes with one undo step, the loop region, the chord lane
    and the view (pitch rows, zoom, fold, recording window). Its loop region without the hidden
    notes, `getLoopRegionMidiData`, is the input of every generation request.

    The component around the model: a header of controls, the keyboard strip on the left and a
    viewport over the note area (`PianoRollContent`). A MIDI file dropped on the roll or chosen
    with the load button replaces the clip; the drag handle hands the loop region to the host as
    a MIDI file; a 16 ms timer follows playback and repaints only the strip the playhead moved
    over. Owners read and write the public data members directly. Message thread only. */
class PianoRoll : public juce::Component,
                  public juce::FileDragAndDropTarget,
                  public juce::Timer
{
public:
    /** One note of the clip. */
    struct Note
    {
        int pitch = 60;          ///< 0 to 127
        int channel = 1;         ///< 1 to 16
        double startTime = 0.0;  ///< seconds from the start of the clip
        double duration = 0.0;   ///< seconds, above 0
        int velocity = 100;      ///< 1 to 127
    };

    /** One span of the chord lane; the owners fill the lane, the lane's gestures reshape it. */
    struct ChordSegment
    {
        juce::String name;       ///< the label, such as "Am7"
        double startTime = 0.0;  ///< seconds on the roll's timeline
        double endTime = 0.0;
        float confidence = 0.0f;
        int root = 0;            ///< pitch class 0 to 11
        juce::String type;       ///< the detector's quality name ("Major", "Dom7" ...)
    };

    /** Where a point lies relative to the loop markers. */
    struct MarkerHit
    {
        bool nearStart = false;
        bool nearEnd = false;
        juce::MouseCursor cursor;
    };

    /** The note area inside the viewport: paints the grid, loop strip, chord lane, notes and
        playhead, and takes the mouse gestures on them. All its state is the roll's. */
    class PianoRollContent : public juce::Component,
                             public juce::SettableTooltipClient
    {
    public:
        explicit PianoRollContent (PianoRoll& owner);
        ~PianoRollContent() override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;

        /** Sets the tooltip for the point (markers, the loop strip, a note's name). */
        void updateTooltipForPosition (juce::Point<float> position);

    private:
        void paintGrid (juce::Graphics&, int width, int height);
        void paintLoopStrip (juce::Graphics&, int width, int height);
        void paintChordBands (juce::Graphics&, int height);
        void paintNotes (juce::Graphics&, int height);
        void paintChordBoundaries (juce::Graphics&, int height);
        void paintChordNames (juce::Graphics&, int height);
        void paintLoopMarkers (juce::Graphics&, int width);
        juce::Range<float> visibleLoopSpan (int width) const;
        void paintEmptyState (juce::Graphics&, int width, int height);
        void paintRecordingCursor (juce::Graphics&, int height);
        void paintRubberBand (juce::Graphics&);

        void dragChordBoundary (const juce::MouseEvent&);
        void dragRubberBand (const juce::MouseEvent&);
        void dragLoopMarker (const juce::MouseEvent&);
        bool doubleClickInChordLane (const juce::MouseEvent&);
        int chordBoundaryNear (float x) const;

        PianoRoll& roll;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollContent)
    };

    PianoRoll();
    ~PianoRoll() override;

    //==============================================================================
    /** Replaces the clip (times in samples at `sampleRate`) and reads its notes. A length of 0
        or less takes the clip's own; a tempo of 0 or less is 120 BPM. Outside a recording the
        loop becomes the whole clip and the zoom fits it. Passing `midiBuffer` itself re-reads
        the notes without copying. Never fires onLoopRegionChanged. */
    void setMidiData (const juce::MidiBuffer& midi, double sampleRate, double lengthSeconds, double tempo);

    /** The visible notes that start in the loop region, shifted so that the loop starts at
        sample 0 and cut at its end: the input of every generation request. */
    juce::MidiBuffer getLoopRegionMidiData() const;

    /** Brings back the notes of the most recent deletion (one step); false when there was none. */
    bool undoLastDeletion();

    /** Sets the zoom so that the whole clip fills the viewport. */
    void zoomToFit();

    /** The note name with octave, middle C (60) being "C3". */
    juce::String getNoteName (int pitch) const;

    /** True for the audio file names the roll declines (".wav", ".aiff", ".flac" ...). */
    bool isAudioFile (const juce::String& name) const;

    /** The recording display: the newest notes stay at the right edge of a 32-beat window. */
    void startRecording();
    void stopRecording();

    /** Opens the file chooser of the load button. */
    void browseForMidiFile();

    /** Loads the first readable MIDI file of `files` (full paths) as a drop does; false when
        none could be used (the user has been told why). */
    bool loadFirstReadableMidiFile (const juce::StringArray& files);

    /** Writes the loop region as a fresh MIDI file for a drag to the host; an invalid file when
        the loop is empty or no file could be written. */
    juce::File writeLoopFileForDrag() const;

    // Model operations of the keys, buttons and gestures.
    void deleteSelection();
    void selectAll();
    void clearSelection();
    void resetDeletions();
    void zoomIn();
    void zoomOut();
    void toggleFold();
    void toggleChordLane();

    /** Makes the loop the whole clip (at least 0.25 s long); false, changing nothing, when the
        clip has no length. */
    bool resetLoopToWholeClip();

    // Coordinates of the note area: seconds to pixels and back.
    float timeToX (double time) const;
    double xToTime (float x) const;
    float durationToWidth (double duration) const;

    /** The index into `notes` of the note under the point (note-area pixels), or -1. */
    int findNoteIndexAtPosition (juce::Point<float> position) const;
    MarkerHit getMarkerHitTest (juce::Point<float> position) const;

    static void drawLoopMarker (juce::Graphics&, float x, float height, bool isStart);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    //==============================================================================
    std::function<void (const juce::MidiBuffer&, const juce::String&)> onMidiFileLoaded;
    std::function<void()> onDetectChords;
    juce::MidiBuffer midiBuffer;
    juce::Array<Note> notes;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0;
    double givenLengthSeconds = 0.0;
    double tempo = 120.0;
    int lowestPitch = 48;
    int highestPitch = 84;
    OrvantisAudioProcessor* processor = nullptr;
    juce::String generationId;
    float playheadProgress = -1.0f;
    bool isGenerationView = false;
    juce::String emptyStateText;
    juce::Viewport viewport;
    PianoRollContent content { *this };
    double recordingViewStart = 0.0;
    double recordingViewSeconds = 16.0;
    bool isRecording = false;
    double pixelsPerSecond = 50.0;
    bool zoomToFitPending = false;
    juce::TextButton zoomInButton { "+" };
    juce::TextButton zoomOutButton { "-" };
    juce::TextButton foldButton { "Fold" };
    bool folded = false;
    juce::Array<int> usedPitches;
    DragHandleButton dragHandle;
    double loopStart = 0.0;
    double loopEnd = 4.0;
    int draggedLoopMarker = 0;
    bool isMovingLoop = false;
    double loopMoveAnchorStart = 0.0;
    double loopMoveAnchorTime = 0.0;
    std::function<void()> onLoopRegionChanged;
    bool isFileDragOver = false;
    juce::String draggedFileName;
    int pressedKeyPitch = -1;
    int flashNoteIndex = -1;
    int previewSlot = -1;
    juce::uint32 flashStartMs = 0;
    juce::SortedSet<int> selectedNotes;
    juce::SortedSet<int> deletedNotes;
    IconButton loadButton, resetButton, undoButton, historyButton;
    std::function<void()> onHistoryClicked;
    bool isRubberBanding = false;
    juce::Point<float> rubberBandStart;
    juce::Point<float> rubberBandEnd;
    juce::Array<int> lastDeletion;
    std::vector<ChordSegment> chordSegments;
    bool showChordLane = false;
    int draggedChordBoundary = -1;
    int hoveredChordBoundary = -1;
    IconButton chordButton;
    bool chordLaneEnabled = true;

    /** Tells the user why a dropped or chosen file was not loaded (title, one sentence). Shows
        an alert window unless the owner installs something else. */
    std::function<void (const juce::String&, const juce::String&)> onFileRefused;

    /** Starts the external drag of the written loop file; JUCE's file drag unless replaced. */
    std::function<void (const juce::File&)> startExternalFileDrag;

    /** The playhead as last painted (a fraction of the played width), -1 for none. */
    float shownPlayheadProgress = -1.0f;

    /** The loop region may never be shorter than this, on any path. */
    static constexpr double minimumLoopSeconds = 0.25;

    /** Height of the loop strip at the top of the note area. */
    static constexpr int loopStripHeight = 14;

private:
    struct RowLayout
    {
        int rows = 0;
        float rowHeight = 0.0f;
    };

    void readNotes();
    void updatePitchRange();
    void updateEditButtons();
    void layOutNoteArea();
    int noteAreaWidth() const;
    void scrollNoteAreaToStart();

    RowLayout rowLayout (float height) const;
    int pitchOfRow (int row) const;
    /** The row of a pitch as the note area draws it: -1 when it has none (folded away or above
        the range); a pitch below the range gets a row past the last one. */
    int rowOfPitch (int pitch) const;
    double visibleStart() const;
    double visibleSpan() const;
    double snapTempo() const;
    int findNoteIndexAt (juce::Point<float> position, float minimumWidth) const;

    void paintKeyboard (juce::Graphics&);
    void paintFoldedKeys (juce::Graphics&, juce::Rectangle<int> strip, const RowLayout&);
    void paintPianoKeys (juce::Graphics&, juce::Rectangle<int> strip, const RowLayout&);
    void paintPressedKey (juce::Graphics&, juce::Rectangle<int> strip, const RowLayout&);
    void paintDropHighlight (juce::Graphics&);
    juce::Rectangle<int> keyboardStrip() const;

    float computePlayheadPaintProgress() const;
    int playedWidth() const;
    juce::Rectangle<int> playheadStrip (float progress) const;
    void refreshPlayhead();

    void loadMidiFile (const juce::File& file, const juce::MidiBuffer& midi, double fileTempo, double fileRate, double lengthSeconds);
    void refuseFile (const juce::String& fileName, const juce::String& problem);
    void startLoopDragOut();
    void chordButtonClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};
