#pragma once

#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"

/** Draws the new order of a track's segments and lays their notes out again on the time slots
    of the unshuffled segments: the segment in position i moves into the span of the i-th
    unshuffled segment. */
class ShuffleReorderer
{
public:
    ShuffleReorderer() = delete;

    using Notes = std::vector<MidiAlgorithms::NoteEvent>;
    using Segments = std::vector<ChordMelodyShuffleAlgorithm::Segment>;

    /** Attempts allowed on the main path for detected and for supplied segments, and on the
        drum path. */
    static constexpr int detectedAttemptLimit = 6;
    static constexpr int suppliedAttemptLimit = 50;
    static constexpr int drumAttemptLimit = 3;

    /** Labels detected segments by their pitch content: the first new content A, the next B, and
        so on; equal contents share a label. */
    static void labelByContent (Segments& segments);

    /** The main path: shuffles every segment (all but the last with `keepEnd`) until the label
        sequence changes, then rebuilds without stretching. */
    static Notes shuffleMainPath (const Segments& segments, bool keepEnd, int attemptLimit, MidiAlgorithms::RandomGenerator& random);

    /** The drum path: swaps each position with the chance depth / 100, then fits every bar's
        content into its new slot. */
    static Notes shuffleDrumPath (const Segments& segments, int depth, MidiAlgorithms::RandomGenerator& random);

    /** The positions of the segments ordered by start tick, equal starts by position. */
    static std::vector<int> getSegmentOrder (const Segments& segments);

    /** Moves each segment's notes into its slot unchanged in length, cut at the slot's end. Notes
        that would start at or after the slot's end are left out (they could not sound) and not
        counted. `length` receives the latest note end. */
    static Notes rebuildByShiftNoScale (const Segments& segments, const Segments& unshuffled, int& length);

    /** Stretches or squeezes each segment's content to the sounding part of its slot. Every note
        keeps at least one tick inside the slot. `length` receives the latest note end. */
    static Notes rebuildWithOriginalPositions (const Segments& segments, const Segments& unshuffled, int& length);

    /** A Fisher-Yates pass over `segments` with one draw per position. */
    static void shuffleOnce (Segments& segments, MidiAlgorithms::RandomGenerator& random);
};
