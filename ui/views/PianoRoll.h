#pragma once

#include "ui/views/PianoRollContent.h"
#include "ui/views/PianoRollFileActions.h"
#include "ui/views/PianoRollHeaderButtons.h"
#include "ui/views/PianoRollModel.h"
#include "ui/views/PianoRollPlayhead.h"
#include "ui/views/PianoRollRows.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class OrvantisAudioProcessor;

/** Shows and trims one MIDI clip: the input phrase in the master panel, a generation in an
    expanded row of the generations table.

    The clip itself, its loop region, selection, hidden notes and chord segments live in the
    roll's PianoRollModel (`getModel()`); the loop region without the hidden notes,
    `getLoopRegionMidiData`, is the input of every generation request. The roll draws the model
    and turns the mouse and the keys into its changes; it keeps only the view: pitch rows, zoom,
    fold, chord lane shown or not and the recording window.

    The component: a header of controls (`PianoRollHeaderButtons`), the keyboard strip on the
    left and a viewport over the note area (`PianoRollContent`, whose mouse gestures are
    `PianoRollNoteGestures`). A MIDI file dropped on the roll or chosen with the load button
    replaces the clip and the drag handle hands the loop region to the host as a MIDI file
    (`PianoRollFileActions`); a 16 ms timer follows playback and repaints only the strip the
    playhead moved over.
    Message thread only. */
class PianoRoll : public juce::Component, public juce::FileDragAndDropTarget, public juce::Timer, private PianoRollModel::Listener
{
public:
    using Note = PianoRollModel::Note;
    using ChordSegment = PianoRollModel::ChordSegment;

    using MarkerHit = PianoRollNoteGestures::MarkerHit;
    using HeaderButton = PianoRollHeaderButtons::Button;

    PianoRoll();
    ~PianoRoll() override;

    //==============================================================================
    /** The clip, loop, selection, hidden notes and chord segments the roll shows. */
    PianoRollModel& getModel() noexcept { return model; }
    const PianoRollModel& getModel() const noexcept { return model; }

    /** Replaces the model's clip (see PianoRollModel::setClip) and fits the view to it: outside
        a recording the loop becomes the whole clip and the zoom fits it. Never fires the
        loop-region handler. */
    void setMidiData (const juce::MidiBuffer& midi, double sampleRate, double lengthSeconds, double tempo);

    /** The model's loop region without the hidden notes: the input of every generation request. */
    juce::MidiBuffer getLoopRegionMidiData() const { return model.getLoopRegionMidiData(); }

    /** Brings back the notes of the most recent deletion (one step); false when there was none. */
    bool undoLastDeletion();

    /** Sets the zoom so that the whole clip fills the viewport. */
    void zoomToFit();

    /** The note name with octave, middle C (60) being "C3". */
    juce::String getNoteName (int pitch) const { return PianoRollRows::noteName (pitch); }

    /** True for the audio file names the roll declines (".wav", ".aiff", ".flac" ...). */
    bool isAudioFile (const juce::String& name) const;

    /** The recording display: the newest notes stay at the right edge of a 32-beat window. */
    void startRecording();
    void stopRecording();
    bool isRecording() const noexcept { return recording; }
    double getRecordingViewStart() const noexcept { return recordingViewStart; }
    double getRecordingViewSeconds() const noexcept { return recordingViewSeconds; }

    /** Opens the file chooser of the load button. */
    void browseForMidiFile() { fileActions.browseForMidiFile(); }

    /** Loads the first readable MIDI file of `files` (full paths) as a drop does; false when
        none could be used (the user has been told why). */
    bool loadFirstReadableMidiFile (const juce::StringArray& files) { return fileActions.loadFirstReadableMidiFile (files); }

    /** Writes the loop region as a fresh MIDI file for a drag to the host; an invalid file when
        the loop is empty or no file could be written. */
    juce::File writeLoopFileForDrag() const { return fileActions.writeLoopFileForDrag(); }

    // Edits of the keys, buttons and gestures; the hiding ones fire the loop-region handler.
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
    bool resetLoopToWholeClip() { return model.resetLoopToWholeClip(); }

    //==============================================================================
    // What the owner sets up.

    /** The processor that sounds a pressed key or note and whose playback the playhead follows. */
    void setProcessor (OrvantisAudioProcessor* newProcessor) noexcept { processor = newProcessor; }
    OrvantisAudioProcessor* getProcessor() const noexcept { return processor; }

    /** A generation's roll follows generation playback rather than the master phrase. */
    void setGenerationView (bool isGeneration) noexcept { playhead.setGenerationView (isGeneration); }
    bool isGenerationView() const noexcept { return playhead.isGenerationView(); }

    /** The generation whose live playback the playhead follows; empty for the armed one. */
    void setFollowedGenerationId (const juce::String& id) { playhead.setFollowedGenerationId (id); }

    /** Forgets the followed playhead position, so the next tick places it afresh. */
    void resetPlayheadProgress() noexcept { playhead.resetProgress(); }

    /** The followed playback position (a fraction of the clip), -1 while nothing plays. */
    float getPlayheadProgress() const noexcept { return playhead.getProgress(); }

    /** The receiver slot that previews pressed keys and notes, -1 for the master's. */
    void setPreviewSlot (int slot) noexcept { previewSlot = slot; }
    int getPreviewSlot() const noexcept { return previewSlot; }

    /** Hides the load and history buttons (a generation's roll has no use for them). */
    void hideFileButtons() { header.hideFileButtons(); }

    /** False keeps the chord button hidden whatever the clip. */
    void setChordLaneEnabled (bool enabled) noexcept { chordLaneEnabled = enabled; }

    /** Fills the chord lane and shows it with its button. */
    void showChordSegments (std::vector<ChordSegment> segments);

    /** Empties the chord lane and hides it. */
    void clearChordLane();

    bool isChordLaneShown() const noexcept { return showChordLane; }
    void setChordLaneShown (bool shown);
    void setChordButtonShown (bool shown) { header.setChordButtonShown (shown); }

    /** The line the note area shows while there are no notes. */
    void setEmptyStateText (const juce::String& text);
    const juce::String& getEmptyStateText() const noexcept { return emptyStateText; }

    /** After a hiding edit or a finished loop gesture (never after setMidiData). */
    void setLoopRegionChangedHandler (std::function<void()> handler) { onLoopRegionChanged = std::move (handler); }

    /** After a dropped or chosen file replaced the clip: the clip and the file's name. */
    void setMidiFileLoadedHandler (std::function<void (const juce::MidiBuffer&, const juce::String&)> handler)
    {
        fileActions.setMidiFileLoadedHandler (std::move (handler));
    }

    /** The chord button asked for a (new) detection. */
    void setDetectChordsHandler (std::function<void()> handler) { onDetectChords = std::move (handler); }

    void setHistoryClickedHandler (std::function<void()> handler) { onHistoryClicked = std::move (handler); }

    /** Tells the owner that the loop region changed, as a finished gesture does. */
    void loopRegionChanged();

    /** What a click on the history button does. */
    void historyButtonClicked();

    /** Tells the user why a dropped or chosen file was not loaded (title, one sentence); an
        alert window unless replaced. */
    void setFileRefusedHandler (std::function<void (const juce::String&, const juce::String&)> handler)
    {
        fileActions.setFileRefusedHandler (std::move (handler));
    }

    /** Starts the external drag of the written loop file; JUCE's file drag unless replaced. */
    void setExternalFileDragHandler (std::function<void (const juce::File&)> handler)
    {
        fileActions.setExternalFileDragHandler (std::move (handler));
    }

    //==============================================================================
    // The view as it is now.

    double getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    void setPixelsPerSecond (double newPixelsPerSecond) noexcept { pixelsPerSecond = newPixelsPerSecond; }
    int getLowestPitch() const noexcept { return rows.getLowestPitch(); }
    int getHighestPitch() const noexcept { return rows.getHighestPitch(); }

    const PianoRollRows& getRows() const noexcept { return rows; }

    PianoRollContent& getNoteArea() noexcept { return content; }
    const PianoRollContent& getNoteArea() const noexcept { return content; }
    const juce::Viewport& getViewport() const noexcept { return viewport; }
    const DragHandleButton& getDragHandle() const noexcept { return header.getDragHandle(); }
    const juce::Component& getHeaderButton (HeaderButton which) const { return header.get (which); }

    /** "Fold", or "Unfd" while folded. */
    juce::String getFoldButtonText() const { return header.getFoldButtonText(); }

    bool isFileDragOver() const noexcept { return fileActions.isFileDragOver(); }
    const juce::String& getDraggedFileName() const noexcept { return fileActions.getDraggedFileName(); }
    int getPressedKeyPitch() const noexcept { return pressedKeyPitch; }

    /** The note a click has just sounded, lit for a moment from `getFlashStartMs`; -1 for none. */
    int getFlashNoteIndex() const noexcept { return flashNoteIndex; }
    juce::uint32 getFlashStartMs() const noexcept { return flashStartMs; }
    void flashNote (int index);

    /** The playhead as last painted (a fraction of the played width), -1 for none. */
    float getShownPlayheadProgress() const noexcept { return content.getShownPlayheadProgress(); }
    void setShownPlayheadProgress (float progress) noexcept { content.setShownPlayheadProgress (progress); }

    //==============================================================================
    // Coordinates of the note area: seconds to pixels and back.
    float timeToX (double time) const;
    double xToTime (float x) const;
    float durationToWidth (double duration) const;

    /** The start and length of what the note area shows: the clip, or the recording window. */
    double visibleStart() const;
    double visibleSpan() const;

    /** The tempo loop and chord drags snap to: the host's. */
    double snapTempo() const;

    /** The index into the model's notes of the note under the point (note-area pixels), or -1. */
    int findNoteIndexAtPosition (juce::Point<float> position) const { return content.getGestures().findNoteIndexAtPosition (position); }
    MarkerHit getMarkerHitTest (juce::Point<float> position) const { return content.getGestures().getMarkerHitTest (position); }

    static void drawLoopMarker (juce::Graphics& g, float x, float height, bool isStart)
    {
        PianoRollContent::drawLoopMarker (g, x, height, isStart);
    }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override { return fileActions.isInterestedInFileDrag (files); }
    void fileDragEnter (const juce::StringArray& files, int, int) override { fileActions.fileDragEnter (files); }
    void fileDragExit (const juce::StringArray&) override { fileActions.fileDragExit(); }
    void filesDropped (const juce::StringArray& files, int, int) override { fileActions.filesDropped (files); }

    void timerCallback() override;

    /** The loop region may never be shorter than this, on any path. */
    static constexpr double minimumLoopSeconds = PianoRollModel::minimumLoopSeconds;

    /** Height of the loop strip at the top of the note area. */
    static constexpr int loopStripHeight = 14;

private:
    void pianoRollModelChanged() override;

    void setUpHeaderActions();
    void updateEditButtons();
    void layOutNoteArea();
    int noteAreaWidth() const;
    void scrollNoteAreaToStart();

    juce::Rectangle<int> keyboardStrip() const;
    void chordButtonClicked();

    PianoRollModel model;

    std::function<void()> onDetectChords;
    std::function<void()> onLoopRegionChanged;
    std::function<void()> onHistoryClicked;

    OrvantisAudioProcessor* processor = nullptr;
    PianoRollPlayhead playhead;
    int previewSlot = -1;

    juce::String emptyStateText;
    juce::Viewport viewport;
    PianoRollContent content { *this };
    PianoRollHeaderButtons header { *this };
    PianoRollFileActions fileActions { *this };

    PianoRollRows rows;
    double pixelsPerSecond = 50.0;
    bool zoomToFitPending = false;
    bool recording = false;
    double recordingViewStart = 0.0;
    double recordingViewSeconds = 16.0;
    bool showChordLane = false;
    bool chordLaneEnabled = true;

    int pressedKeyPitch = -1;
    int flashNoteIndex = -1;
    juce::uint32 flashStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};
