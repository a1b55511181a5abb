#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The clip a piano roll shows and trims: its copy of the MIDI (sample-timed), the notes read
    from it, the loop region, the selection, the hidden ("deleted") notes with one undo step and
    the chord lane's segments.

    Every accepted change tells the listeners once, synchronously; a call that is refused (an
    undo with nothing to undo, say) tells nobody. Message thread only. */
class PianoRollModel
{
public:
    /** One note of the clip. */
    struct Note
    {
        int pitch = 60;         ///< 0 to 127
        int channel = 1;        ///< 1 to 16
        double startTime = 0.0; ///< seconds from the start of the clip
        double duration = 0.0;  ///< seconds, above 0
        int velocity = 100;     ///< 1 to 127
    };

    /** One span of the chord lane; the owners fill the lane, the lane's gestures reshape it. */
    struct ChordSegment
    {
        juce::String name;      ///< the label, such as "Am7"
        double startTime = 0.0; ///< seconds on the roll's timeline
        double endTime = 0.0;
        float confidence = 0.0f;
        int root = 0;      ///< pitch class 0 to 11
        juce::String type; ///< the detector's quality name ("Major", "Dom7" ...)
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void pianoRollModelChanged() = 0;
    };

    /** The loop region may never be shorter than this on a trimming path. */
    static constexpr double minimumLoopSeconds = 0.25;

    PianoRollModel() = default;

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    /** Replaces the clip (times in samples at `sampleRate`) and reads its notes; forgets the
        selection and the hidden notes, keeps the chord segments. A length of 0 or less takes the
        clip's own; a rate or tempo of 0 or less, or beyond TimingLimits, is 44100 Hz or 120 BPM.
        A length beyond ClipLengthLimit is cut to it, with a log line. While `recording`
        a note still open runs to the given length and the loop is left alone; otherwise the loop
        becomes the whole clip. Passing getMidi() itself re-reads without copying. */
    void setClip (const juce::MidiBuffer& midi, double sampleRate, double lengthSeconds, double tempo, bool recording);

    const juce::MidiBuffer& getMidi() const noexcept { return midi; }
    const juce::Array<Note>& getNotes() const noexcept { return notes; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getLengthSeconds() const noexcept { return lengthSeconds; }
    double getTempo() const noexcept { return tempo; }

    /** The pitches that have at least one note, highest first. */
    const juce::Array<int>& getUsedPitches() const noexcept { return usedPitches; }

    /** The visible notes that start in the loop region, shifted so that the loop starts at
        sample 0 and cut at its end: the input of every generation request. */
    juce::MidiBuffer getLoopRegionMidiData() const;

    //==============================================================================
    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }
    double getLoopLength() const noexcept { return loopEnd - loopStart; }

    /** Sets the region as given, as a restored one is; the trimming calls below keep the bounds. */
    void setLoop (double start, double end);

    /** Makes the loop the whole clip (at least minimumLoopSeconds long); false, changing
        nothing, when the clip has no length. */
    bool resetLoopToWholeClip();

    /** Makes the loop the whole clip, or its first four seconds when it has no length. */
    void fitLoopToClip();

    /** The start marker moved to `time`: it stays at or after 0 and minimumLoopSeconds before
        the end, which moves out when the start would pass it. */
    void moveLoopStartTo (double time);

    /** The end marker moved to `time`: at least minimumLoopSeconds after the start. */
    void moveLoopEndTo (double time);

    /** The whole region moved to start at `start`, keeping its length and stopping at 0 and at
        `latestEnd`. */
    void moveLoopTo (double start, double latestEnd);

    //==============================================================================
    bool isSelected (int index) const { return selected.contains (index); }
    int getNumSelected() const noexcept { return selected.size(); }
    const juce::SortedSet<int>& getSelection() const noexcept { return selected; }

    /** Adds the note at `index` to the selection, or makes it the only one. */
    void selectNote (int index, bool addToSelection = true);

    /** The selection becomes `indices` (a rubber band's notes, say). */
    void setSelection (const juce::SortedSet<int>& indices);

    /** Selects every note that is not hidden. */
    void selectAll();
    void clearSelection();

    //==============================================================================
    bool isDeleted (int index) const { return deleted.contains (index); }
    int getNumDeleted() const noexcept { return deleted.size(); }
    bool canUndoDeletion() const noexcept { return ! lastDeletion.isEmpty(); }

    /** Hides the selected notes as one undo step; false when nothing was selected. */
    bool deleteSelection();

    /** Brings back the notes of the most recent deletion (one step) and returns how many; 0
        when there was none. */
    int undoLastDeletion();

    /** Brings back every hidden note and forgets the undo step and the selection. */
    void resetDeletions();

    //==============================================================================
    const std::vector<ChordSegment>& getChordSegments() const noexcept { return chordSegments; }
    void setChordSegments (std::vector<ChordSegment> segments);

    /** Moves the boundary after segment `index` to `time`: the segment ends and the next one
        starts there. */
    void moveChordBoundary (size_t index, double time);

    /** Joins segment `index` with the one after it. */
    void mergeChordSegments (size_t index);

    /** Cuts segment `index` in two at `time`; both halves keep its name. */
    void splitChordSegment (size_t index, double time);

private:
    void readNotes (bool recording);
    void cutToLongestClip (bool recording);
    void fitLoop();
    void changed();

    juce::MidiBuffer midi;
    juce::Array<Note> notes;
    juce::Array<int> usedPitches;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0;
    double givenLengthSeconds = 0.0;
    double tempo = 120.0;
    double loopStart = 0.0;
    double loopEnd = 4.0;
    juce::SortedSet<int> selected;
    juce::SortedSet<int> deleted;
    juce::Array<int> lastDeletion;
    std::vector<ChordSegment> chordSegments;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollModel)
};
