/*
 * Tests how chord boundaries are found, scored and filtered. Notes given in ticks are converted by
 * toProcessedNotes and passed to runBoundaryStage, whose result holds the scored candidates, the
 * kept boundaries and the measured texture. Further tests call single steps directly: texture
 * measurement, tolerance groups, onset clusters and the final filter. Most inputs use 480 ticks
 * per quarter, so 1920 ticks are four beats.
 */
#include "algorithms/toolkit/ChordBoundaries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MidiAlgorithms::ChordDetection;
using MidiAlgorithms::NoteEvent;

namespace
{
void strike (std::vector<NoteEvent>& notes, std::initializer_list<int> pitches, int start, int duration)
{
    for (auto pitch : pitches)
        notes.push_back ({ pitch, start, duration, 100, 0 });
}

// Returns a reference into the given stage, so the stage must outlive it. A missing candidate
// throws, which GoogleTest reports as a failure of that test, instead of dereferencing the end
// iterator.
const ScoredBoundary& scoredAt (const BoundaryStageResult& stage, int tick)
{
    const auto found = std::find_if (stage.scored.begin(), stage.scored.end(), [=] (const ScoredBoundary& b) { return b.tick == tick; });
    if (found == stage.scored.end())
        throw std::runtime_error ("no candidate at " + std::to_string (tick));
    return *found;
}
} // namespace

TEST (ChordBoundaries, AStruckTriadIsAConvincingBoundary)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 1920);
    const auto stage = runBoundaryStage (toProcessedNotes (notes), 480);

    const auto& b = scoredAt (stage, 0);
    EXPECT_FLOAT_EQ (b.harmonicChange, 1.0f);
    EXPECT_FLOAT_EQ (b.bassChange, 0.0f);
    EXPECT_FLOAT_EQ (b.onsetStrength, 1.0f);
    EXPECT_FLOAT_EQ (b.gapStrength, 0.0f);
    EXPECT_EQ (b.agreement, 1);
    EXPECT_FLOAT_EQ (b.sustainRatio, 0.0f);
    EXPECT_NEAR (b.decay, std::exp (-8.0), 1e-7);
    // Score and probability fit the logistic function: 1 / (1 + exp (-2.8997)) is about 0.948. A
    // change to a score weight therefore moves both expected values.
    EXPECT_NEAR (b.rawScore, 2.8997, 1e-3);
    EXPECT_NEAR (b.probability, 0.948, 1e-3);
    ASSERT_EQ (stage.kept.size(), 1u);
    EXPECT_EQ (stage.kept[0].tick, 0);
}

TEST (ChordBoundaries, ARepeatedSustainedTriadScoresOnItsOnsetAndGap)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 900);
    strike (notes, { 60, 64, 67 }, 960, 900);
    const auto stage = runBoundaryStage (toProcessedNotes (notes), 480);

    const auto& b = scoredAt (stage, 960);
    EXPECT_FLOAT_EQ (b.harmonicChange, 0.0f);
    EXPECT_FLOAT_EQ (b.bassChange, 0.0f);
    EXPECT_FLOAT_EQ (b.onsetStrength, 1.0f);
    EXPECT_FLOAT_EQ (b.gapStrength, 1.0f);
    EXPECT_TRUE (b.inToleranceList);
    EXPECT_FALSE (b.inClusterList); // both clusters name C major and merge into one
    EXPECT_EQ (b.agreement, 0);
    EXPECT_FLOAT_EQ (b.sustainRatio, 0.0f);
    // This is 1.2 below the score of the single struck triad: the gap now counts, but harmonic
    // change and agreement are both zero.
    EXPECT_NEAR (b.rawScore, 1.6997, 1e-3);
    EXPECT_NEAR (b.probability, 0.845, 1e-3);
    // The notes last 900 of the 960 ticks between onsets, a ratio of about 0.94, well above the
    // staccato limit of 0.7.
    EXPECT_FALSE (stage.texture.isStaccato);
    EXPECT_EQ (stage.kept.size(), 2u);
}

TEST (ChordBoundaries, HeldNotesAcrossACandidateCountAgainstIt)
{
    // A held bass under two strikes: at 960 the bass sounds across the candidate.
    std::vector<NoteEvent> notes;
    strike (notes, { 36 }, 0, 1920);
    strike (notes, { 60, 64, 67 }, 0, 900);
    strike (notes, { 62, 65, 69 }, 960, 900);
    const auto stage = runBoundaryStage (toProcessedNotes (notes), 480);

    // The first triad ends at 900 and the second starts at 960 itself, so neither counts as held
    // and the ratio is 1 / 7.
    const auto& b = scoredAt (stage, 960);
    // Notes overlapping (480, 1440): all seven; held across 960: the bass only.
    EXPECT_NEAR (b.sustainRatio, 1.0f / 7.0f, 1e-6f);
}

struct TextureCase
{
    int duration;
    bool staccato;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const TextureCase& c, std::ostream* os) { *os << "duration " << c.duration; }

class NoteTextureThreshold : public ::testing::TestWithParam<TextureCase> {};

// The two onsets lie 1000 ticks apart, so the expected ratio is simply the duration divided by
// 1000.
TEST_P (NoteTextureThreshold, StaccatoBelowSevenTenthsOfTheGap)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60 }, 0, GetParam().duration);
    strike (notes, { 64 }, 1000, GetParam().duration);
    const auto texture = measureTexture (toProcessedNotes (notes), 480);

    EXPECT_NEAR (texture.durationToGapRatio, GetParam().duration / 1000.0f, 1e-6f);
    EXPECT_EQ (texture.isStaccato, GetParam().staccato);
}

// The limit itself is not staccato: 700 gives 0.7 and stays sustained, while 690 gives 0.69 and
// falls below. At 1500 the notes overlap, and the ratio is allowed to exceed 1.
INSTANTIATE_TEST_SUITE_P (Ratios, NoteTextureThreshold,
                          ::testing::Values (TextureCase { 700, false }, TextureCase { 690, true }, TextureCase { 1500, false }));

TEST (ChordBoundaries, TextureOfOneOnsetIsMeasuredAgainstTheBeat)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 240);
    const auto texture = measureTexture (toProcessedNotes (notes), 480);
    EXPECT_FLOAT_EQ (texture.medianPolyphony, 3.0f);
    // A single onset has no distance to a next one, so the beat of 480 ticks takes its place: 240
    // / 480 = 0.5.
    EXPECT_FLOAT_EQ (texture.durationToGapRatio, 0.5f);
    EXPECT_TRUE (texture.isStaccato);

    // Without any notes there is nothing to take a median of, and the polyphony falls back to 3.
    EXPECT_FLOAT_EQ (measureTexture ({}, 480).medianPolyphony, 3.0f);
}

TEST (ChordBoundaries, CandidatesWithinA32ndAreOne)
{
    // C major at 0, F major at 970: the tolerance groups start at 0 and 970, the cluster segments
    // snap to 0 and 960; 960 and 970 lie 10 ticks apart (within 15), and the earlier stays.
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 960);
    strike (notes, { 65, 69, 72 }, 970, 960);
    const auto stage = runBoundaryStage (toProcessedNotes (notes), 480);

    ASSERT_EQ (stage.scored.size(), 2u);
    EXPECT_EQ (stage.scored[0].tick, 0);
    EXPECT_EQ (stage.scored[1].tick, 960);
}

TEST (ChordBoundaries, ToleranceGroupsNeedTwoNotesAndMeasureFromTheirFirst)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60 }, 0, 100);
    strike (notes, { 64 }, 120, 100);   // within 120 of the group's first note
    strike (notes, { 67 }, 240, 100);   // 240 after it: a group of its own, alone
    strike (notes, { 60, 64 }, 960, 100);
    const auto segments = runTemporalTolerance (toProcessedNotes (notes), 120);

    // The lone note at 240 forms a group but yields no boundary, since a group needs two notes;
    // otherwise 240 would be listed between 0 and 960.
    EXPECT_EQ (extractBoundaries (segments), (std::vector<int> { 0, 960 }));
}

TEST (ChordBoundaries, ClustersEndAtTheNextOnset)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64 }, 0, 2000);
    strike (notes, { 62 }, 61, 10);
    const auto clusters = clusterByOnset (toProcessedNotes (notes), 60);

    ASSERT_EQ (clusters.size(), 2u);
    // The first cluster is cut at the next onset although its notes sound until 2000. The onset at
    // 61 is just beyond the window of 60 and so opens a cluster, which has no successor and ends
    // with its own note at 61 + 10 = 71.
    EXPECT_EQ (clusters[0].endTick, 61);
    EXPECT_EQ (clusters[1].onset, 61);
    EXPECT_EQ (clusters[1].endTick, 71);
}

namespace
{
// Sets only the fields the filter cases vary; the defaults describe a candidate without evidence,
// with no agreement and no onset strength.
ScoredBoundary boundary (int tick, float probability, int agreement = 0, float onset = 0.0f)
{
    ScoredBoundary b;
    b.tick = tick;
    b.probability = probability;
    b.agreement = agreement;
    b.onsetStrength = onset;
    return b;
}

std::vector<int> ticksOf (const std::vector<ScoredBoundary>& boundaries)
{
    std::vector<int> ticks;
    for (const auto& b : boundaries)
        ticks.push_back (b.tick);
    return ticks;
}

struct FilterCase
{
    const char* name;
    std::vector<ScoredBoundary> boundaries;
    std::vector<int> kept;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const FilterCase& c, std::ostream* os) { *os << c.name; }

class BoundaryFilter : public ::testing::TestWithParam<FilterCase> {};
} // namespace

TEST_P (BoundaryFilter, KeepsByProbabilityEvidenceAndSpacing)
{
    // Comparing ticks alone is enough, because no case uses the same tick twice.
    EXPECT_EQ (ticksOf (filterBoundaries (GetParam().boundaries, 60)), GetParam().kept);
}

// A probability of 0.78 is kept even 10 ticks after its predecessor, whereas 0.7 is dropped at a
// distance of 59 and 0.62 is kept at exactly 60. At 0.55 a boundary needs evidence, either an
// agreement of 1 or an onset strength of 0.75; an onset of 0.5 does not help the one at 0.6. At
// 0.51 even full evidence is too little, and a NaN probability is dropped as well. Unsorted input
// comes out ordered by tick.
INSTANTIATE_TEST_SUITE_P (
    Cases, BoundaryFilter,
    ::testing::Values (
        FilterCase { "strongIgnoresSpacing", { boundary (0, 0.9f), boundary (10, 0.78f) }, { 0, 10 } },
        FilterCase { "middleNeedsSpacing", { boundary (0, 0.9f), boundary (59, 0.7f), boundary (120, 0.7f) }, { 0, 120 } },
        FilterCase { "spacingOfExactlyAnEighth", { boundary (0, 0.9f), boundary (60, 0.62f) }, { 0, 60 } },
        FilterCase { "weakNeedsEvidence", { boundary (0, 0.9f), boundary (100, 0.55f), boundary (200, 0.55f, 1), boundary (300, 0.55f, 0, 0.75f) }, { 0, 200, 300 } },
        FilterCase { "firstJudgedAlone", { boundary (5, 0.6f, 1) }, { 5 } },
        FilterCase { "firstWithoutEvidence", { boundary (5, 0.6f, 0, 0.5f) }, {} },
        FilterCase { "tooWeak", { boundary (0, 0.51f, 1, 1.0f) }, {} },
        FilterCase { "notANumber", { boundary (0, std::nanf ("")) }, {} },
        FilterCase { "orderedByTick", { boundary (500, 0.9f), boundary (0, 0.9f) }, { 0, 500 } }),
    [] (const auto& info) { return std::string (info.param.name); });
