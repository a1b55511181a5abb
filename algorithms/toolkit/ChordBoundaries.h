#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <vector>

// The boundary stage of ChordDetector: where chords may change, how convincing each change is,
// and the texture of the phrase. Internal to the detector; declared here for its tests.
namespace MidiAlgorithms::ChordDetection
{
struct ProcessedNote
{
    int pitch = 0;
    int pitchClass = 0;
    int startTick = 0;
    int endTick = 0;
    int velocity = 0;
};

struct InternalSegment
{
    int root = 0;
    const char* quality = "Major"; ///< a chord template name
    int startTick = 0;
    int endTick = 0;
    std::vector<int> notes;
    float confidence = 0.0f;
};

struct OnsetCluster
{
    int onset = 0;
    int endTick = 0;
    std::vector<ProcessedNote> notes;
};

struct ScoredBoundary
{
    int tick = 0;
    float harmonicChange = 0.0f;
    float bassChange = 0.0f;
    float onsetStrength = 0.0f;
    float gapStrength = 0.0f;
    float sustainRatio = 0.0f;
    float decay = 0.0f;
    int agreement = 0;
    bool inToleranceList = false;
    bool inClusterList = false;
    float rawScore = 0.0f;
    float probability = 0.0f;
};

struct NoteTexture
{
    float medianPolyphony = 3.0f;
    float durationToGapRatio = 1.0f;
    bool isStaccato = false;
};

/** The working notes sorted by start tick. Notes of a pitch outside 0 to 127 are left out, and
    an end beyond the largest tick is held there. */
std::vector<ProcessedNote> toProcessedNotes (const std::vector<NoteEvent>& notes);

/** One segment per group of two or more near-simultaneous onsets (within `window` of the
    group's first note). Only the start ticks mean anything. */
std::vector<InternalSegment> runTemporalTolerance (const std::vector<ProcessedNote>& sorted, int window);

/** Onset clusters: a note more than `window` after the current cluster's onset opens a new one;
    each cluster but the last ends at the next one's onset. */
std::vector<OnsetCluster> clusterByOnset (const std::vector<ProcessedNote>& sorted, int window);

/** The distinct start ticks of the segments, ascending. */
std::vector<int> extractBoundaries (const std::vector<InternalSegment>& segments);

/** The cluster candidates: clusters named by the template matcher, unified, merged, snapped to
    the beat and freed of overlaps. */
std::vector<InternalSegment> buildClusterSegments (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter);

/** Median polyphony at the onsets, duration-to-gap ratio and staccato flag. */
NoteTexture measureTexture (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter);

/** Scores every candidate tick (ascending) from the harmonic and rhythmic evidence around it. */
std::vector<ScoredBoundary> scoreBoundaries (const std::vector<ProcessedNote>& sorted,
                                             const std::vector<int>& candidates,
                                             const std::vector<int>& toleranceBoundaries,
                                             const std::vector<int>& clusterBoundaries,
                                             const NoteTexture& texture,
                                             int ticksPerQuarter);

/** The convincing boundaries in tick order, judged by probability, evidence and the spacing to
    the last kept one. */
std::vector<ScoredBoundary> filterBoundaries (std::vector<ScoredBoundary> boundaries, int minimumSpacing);

struct BoundaryStageResult
{
    std::vector<ScoredBoundary> scored; ///< every candidate, ascending
    std::vector<ScoredBoundary> kept;
    NoteTexture texture;
};

/** The whole stage: candidates from both methods, texture, scores and filter. */
BoundaryStageResult runBoundaryStage (const std::vector<ProcessedNote>& sorted, int ticksPerQuarter);
} // namespace MidiAlgorithms::ChordDetection
