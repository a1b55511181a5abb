#pragma once

#include "algorithms/toolkit/MidiPattern.h"
#include "ui/views/PianoRoll.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Chord segmentation of the master input: reads the loop region of the master roll as notes,
    asks the chord detector whether they are chords and where each chord lies, and turns the
    answer into the roll's chord lane.

    A region that reads as a melody (or holds nothing but drums, or nothing at all) clears the
    lane. Times: the loop-region MIDI is in samples from the loop start; segments come back in
    seconds on the roll's timeline. A tempo of 0 or less reads as 120 BPM throughout, so no
    infinite or NaN time reaches the lane. Message thread; keeps nothing between runs. */
class InputChordSegmenter
{
public:
    InputChordSegmenter() = delete;

    static constexpr int ticksPerQuarter = 480;

    /** What one run found. */
    struct Result
    {
        /** True when the region reads as chords: the lane is shown (possibly empty). */
        bool isChordInput = false;
        std::vector<PianoRoll::ChordSegment> segments;
    };

    /** Analyses a loop region (`loopMidi` in samples at `sampleRate` from `loopStart`). */
    static Result analyse (const juce::MidiBuffer& loopMidi, double sampleRate, double tempo,
                           double loopStart, double loopEnd);

    /** The notes of the region at 480 ticks per quarter note, drums (channel 10) left out; notes
        still sounding at the end of the region end at its end. */
    static std::vector<MidiAlgorithms::NoteEvent> collectNotes (const juce::MidiBuffer& loopMidi, double sampleRate,
                                                                double tempo, double loopLengthSeconds);

    /** The lane's label of a chord: the sharp root name and the quality's suffix ("Cmaj", "Am7"). */
    static juce::String chordLabel (int root, const juce::String& quality);

    /** The debug line of a run: "Chord segmentation: Am[0.0-2.0s] Fmaj[2.0-4.0s]". */
    static juce::String describe (const std::vector<PianoRoll::ChordSegment>& segments);

    /** Runs on the roll's own loop region and fills its lane: the segments, the lane switch and
        the chord button (shown, the roll re-laid out) when it reads as chords, or an empty, hidden
        lane otherwise; writes the debug line when chords were found. Returns the result. */
    static Result run (PianoRoll& roll, double recordingTempo);

    /** Empties and hides the roll's chord lane without a detection (the chord button stays). */
    static void clearLane (PianoRoll& roll);
};
