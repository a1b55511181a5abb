/*
 * Feeds short note lists to detectKeyKS and compares the estimated key, its fit, its margin and
 * the amount of evidence with known values. The parameterised cases give absolute numbers, while
 * the later tests check properties: transposition moves only the tonic, a flat histogram yields no
 * key worth trusting, and odd input is tolerated. Notes are timed in ticks, at 480 per quarter
 * except in the last test.
 */
#include "algorithms/toolkit/MusicTheory.h"

#include <gtest/gtest.h>

using MidiAlgorithms::NoteEvent;
using MidiAlgorithms::MusicTheory::detectKeyKS;

namespace
{
// Lays the notes end to end, each starting where the one before it stops. With a duration of 0
// they all start at tick 0 and carry no weight.
std::vector<NoteEvent> notesOf (std::initializer_list<int> pitches, int duration)
{
    std::vector<NoteEvent> notes;
    int start = 0;
    for (auto pitch : pitches)
    {
        notes.push_back ({ pitch, start, duration, 100, 0 });
        start += duration;
    }
    return notes;
}

struct KeyCase
{
    const char* name;
    std::vector<NoteEvent> notes;
    int tonic;
    const char* mode;
    double correlation;
    double margin;
    double evidenceBeats;
    bool lowConfidence;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDetection : public ::testing::TestWithParam<KeyCase> {};
} // namespace

TEST_P (KeyDetection, ReproducesTheWorkedEstimates)
{
    const auto& c = GetParam();
    const auto key = detectKeyKS (c.notes, 480);

    EXPECT_EQ (key.tonic, c.tonic);
    EXPECT_EQ (key.mode, c.mode);
    EXPECT_NEAR (key.correlation, c.correlation, 5e-4);
    EXPECT_NEAR (key.margin, c.margin, 5e-4);
    EXPECT_DOUBLE_EQ (key.evidenceBeats, c.evidenceBeats);
    EXPECT_EQ (key.lowConfidence, c.lowConfidence);
}

// Evidence is the summed duration in quarters: three notes of 80 ticks give 240 / 480 = 0.5. That
// case has the same correlation and margin as the full triad, because scaling all durations alike
// leaves the fit unchanged, yet it is too short to be trusted. The single A has 8 beats but a
// margin near 0, so either shortage sets lowConfidence.
INSTANTIATE_TEST_SUITE_P (
    WorkedExamples, KeyDetection,
    ::testing::Values (
        KeyCase { "empty", {}, 0, "Major", 0.0, 0.0, 0.0, true },
        KeyCase { "cMajorTriad", notesOf ({ 60, 64, 67 }, 480), 0, "Major", 0.834, 0.074, 3.0, false },
        KeyCase { "singleA", notesOf ({ 69 }, 8 * 480), 9, "Major", 0.684, 0.0003, 8.0, true },
        KeyCase { "cMajorScale", notesOf ({ 60, 62, 64, 65, 67, 69, 71, 72 }, 480), 0, "Major", 0.901, 0.145, 8.0, false },
        KeyCase { "halfABeat", notesOf ({ 60, 64, 67 }, 80), 0, "Major", 0.834, 0.074, 0.5, true },
        KeyCase { "allZeroDurations", notesOf ({ 60, 64, 67 }, 0), 0, "Major", 0.0, 0.0, 0.0, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (KeyDetection, TransposingMovesTheTonicAndKeepsTheFit)
{
    const auto original = notesOf ({ 57, 60, 64, 62, 59, 57, 69, 64 }, 480);
    const auto reference = detectKeyKS (original, 480);

    for (int shift = 1; shift < 12; ++shift)
    {
        auto moved = original;
        for (auto& note : moved)
            note.pitch += shift;

        const auto key = detectKeyKS (moved, 480);
        EXPECT_EQ (key.tonic, (reference.tonic + shift) % 12);
        EXPECT_EQ (key.mode, reference.mode);
        // The rotated histogram holds the same values, but they are summed in another order, so a
        // tiny rounding difference is allowed.
        EXPECT_NEAR (key.correlation, reference.correlation, 1e-12);
        EXPECT_NEAR (key.margin, reference.margin, 1e-12);
    }
}

// Twelve equal bins have no variance, so a correlation would be 0 / 0. Exact zeros and the first
// key are expected instead of NaN.
TEST (KeyDetection, EqualBinsGiveNoKeyOfConfidence)
{
    std::vector<NoteEvent> chromatic;
    for (int pc = 0; pc < 12; ++pc)
        chromatic.push_back ({ 60 + pc, pc * 480, 480, 100, 0 });

    const auto key = detectKeyKS (chromatic, 480);
    EXPECT_EQ (key.tonic, 0);
    EXPECT_EQ (key.mode, "Major");
    EXPECT_EQ (key.correlation, 0.0);
    EXPECT_EQ (key.margin, 0.0);
    EXPECT_TRUE (key.lowConfidence);
}

TEST (KeyDetection, OddInputNeverReadsOutsideTheProfile)
{
    // A negative pitch would index before the histogram; ticks per quarter of 0 would divide by 0.
    const std::vector<NoteEvent> notes { { -3, 0, 480, 100, 0 }, { 60, 0, 480, 100, 0 }, { 64, 0, 480, 100, 0 }, { 67, 0, 480, 100, 0 } };
    const auto key = detectKeyKS (notes, 0);

    EXPECT_EQ (key.tonic, 0);
    EXPECT_TRUE (std::isfinite (key.evidenceBeats));
    // Three valid notes of 480 ticks at one tick per quarter make 1440. Counting the negative
    // pitch as well would give 1920.
    EXPECT_EQ (key.evidenceBeats, 1440.0);
}
