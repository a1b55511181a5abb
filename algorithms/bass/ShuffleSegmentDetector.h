#pragma once

#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"

/** Decides how a track of the shuffle is cut and cuts its notes into segments, returned in
    ascending order of their start. */
class ShuffleSegmentDetector
{
public:
    ShuffleSegmentDetector() = delete;

    using Notes = std::vector<MidiAlgorithms::NoteEvent>;
    using Segments = std::vector<ChordMelodyShuffleAlgorithm::Segment>;

    /** How one track is cut. */
    struct Plan
    {
        bool drumPath = false;   ///< bars of a drum loop, swapped by chance and fitted to their slots
        bool fromChords = false; ///< segments of supplied chords, which carry their own labels
        juce::String kind;       ///< "chords", "phrases" or "bars" on the main path
        Segments segments;
        Notes uncoveredNotes; ///< notes outside every supplied chord: they stay where they are
    };

    /** The path of a track with notes and its segments. */
    static Plan plan (const Notes& notes, int ticksPerQuarter, const ChordMelodyShuffleAlgorithm::Settings& settings);

    /** A drum loop: few distinct pitches, mostly short notes, mostly drum sounds, automatic mode. */
    static bool isDrumLoop (const Notes& notes, int ticksPerQuarter);

    /** The chord test of the automatic mode: many onsets less than 25 ticks apart. */
    static bool looksLikeChords (const Notes& notes);

    /** One segment per four-beat bar in which a note starts. */
    static Segments detectDrumSegments (const Notes& notes, int ticksPerQuarter);

    /** Groups of notes starting within a sixteenth of each other; single notes join the chord
        before them (or the first chord). */
    static Segments detectChordSegments (const Notes& notes, int ticksPerQuarter);

    /** Phrases split at gaps well above the mean gap, or bars when that gives fewer than two. */
    static Segments detectPhraseSegments (const Notes& notes, int ticksPerQuarter);

    /** Merges segments shorter than a thirty-second note into their neighbours, in place. */
    static void mergeTinySegments (Segments& segments, int ticksPerQuarter);

    /** Segments of the supplied chords, each labelled root, type, "_" and its index; the notes
        that no chord takes go to `uncovered`. */
    static Segments segmentsFromChords (const Notes& notes, int ticksPerQuarter,
                                        const std::vector<ChordMelodyShuffleAlgorithm::PrecomputedChord>& chords, double chordTempo,
                                        Notes& uncovered);

    /** A copy of the notes sorted by start tick. */
    static Notes sortedByStart (const Notes& notes);
};
