/*
 * Pins down the building blocks the chord generator combines: a scale degree gives a chord
 * quality, the quality gives intervals, the intervals are placed as voicings inside a pitch
 * window, and a rhythm pattern repeats the chosen chord through a bar. Most of the checks are
 * tables of inputs and exact results. The type vocabulary is tested beside them because both the
 * generator's own quality names and the detector's chord names have to resolve through it.
 */
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/ChordTypeVocabulary.h"

#include <gtest/gtest.h>

namespace
{
using Voicing = std::vector<int>;
using Gen = ChordGeneratorAlgorithm;

struct QualityCase
{
    // Counted from zero, so 4 is the fifth degree of the scale.
    int degree;
    const char* mode;
    const char* complexity;
    const char* expected;
};

class ChordQualityForDegree : public ::testing::TestWithParam<QualityCase>
{
};

TEST_P (ChordQualityForDegree, FollowsTheRowsOfTheKeyAndComplexity)
{
    const auto& c = GetParam();
    EXPECT_EQ (Gen::getChordQualityForDegree (c.degree, c.mode, c.complexity), juce::String (c.expected));
}

// Degrees wrap modulo 7 into 0 to 6, negative ones included. -1 becomes 6, the diminished seventh
// degree of a major key. The smallest int leaves a remainder of -2, which becomes 5, the minor
// sixth degree. That row also guards against negating the degree, which would overflow.
INSTANTIATE_TEST_SUITE_P (Table, ChordQualityForDegree,
                          ::testing::Values (QualityCase { 4, "Major", "7th (4)", "dominant7" },
                                             QualityCase { 6, "Minor", "triads", "major" },
                                             QualityCase { 0, "major", "9th", "minor9" },     // lower-case "major" counts as minor
                                             QualityCase { 1, "Major", "sevenths", "minor" }, // no "7th" prefix: triads
                                             QualityCase { 11, "Major", "triads", "major" },  // 11 modulo 7 is 4
                                             QualityCase { 6, "Major", "9th", "minor9" }, QualityCase { 1, "Minor", "9th (5)", "minor9" },
                                             QualityCase { 6, "Major", "triads", "diminished" },
                                             QualityCase { -1, "Major", "triads", "diminished" }, // a negative degree wraps like any other
                                             QualityCase { -7, "Minor", "7th", "minor7" },
                                             QualityCase { std::numeric_limits<int>::min(), "Major", "triads", "minor" }));

struct VoicingCase
{
    // May be a pitch class, a full MIDI note or any other integer, negative ones included.
    int root;
    const char* quality;
    const char* window;
    Voicing expected;
};

class CloseVoicing : public ::testing::TestWithParam<VoicingCase>
{
};

TEST_P (CloseVoicing, PlacesTheChordInsideTheWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ (Gen::buildChordVoicing (c.root, c.quality, c.window), c.expected);
}

// A root of 0 is raised to 48 in the "mid" window, while 60 already fits and stays. -3 wraps to
// pitch class 9 and lands on 57; 1000000000 leaves 4 modulo 12 and lands on 52. For B major9 the
// stacked notes are 59, 63, 66, 70 and 73; the last is folded down an octave to 61 and the chord
// is sorted again. An unknown quality becomes a major triad.
INSTANTIATE_TEST_SUITE_P (
    Table, CloseVoicing,
    ::testing::Values (VoicingCase { 0, "major", "mid", { 48, 52, 55 } }, VoicingCase { 7, "major", "mid", { 55, 59, 62 } },
                       VoicingCase { 60, "major", "mid", { 60, 64, 67 } }, VoicingCase { 11, "major9", "mid", { 59, 61, 63, 66, 70 } },
                       VoicingCase { 0, "no such chord", "wide", { 48, 52, 55 } },
                       VoicingCase { 9, "Minor", "mid", { 57, 60, 64 } }, // a detector name keeps its minor third
                       VoicingCase { 9, "m7", "low", { 45, 48, 52, 55 } }, VoicingCase { 2, "sus4", "high", { 62, 67, 69 } },
                       VoicingCase { -3, "minor", "mid", { 57, 60, 64 } }, VoicingCase { 1000000000, "major", "mid", { 52, 56, 59 } }));

TEST (VoicingCandidates, ListEveryInversionAndOctaveInOrder)
{
    // The order is inversion first, then octave. Root position fits at 48 and 60, the first
    // inversion at 52 and 64, and the second at 55 alone, because an octave higher it would reach
    // 76. Order matters to callers, since the first candidate is taken when there is no previous
    // chord.
    const std::vector<Voicing> expected { { 48, 52, 55 }, { 60, 64, 67 }, { 52, 55, 60 }, { 64, 67, 72 }, { 55, 60, 64 } };
    EXPECT_EQ (Gen::generateAllVoicingCandidates (0, "major", "mid"), expected);
}

TEST (VoicingCandidates, WidenTheWindowWhenNoPlacementFits)
{
    // These chords span 14 semitones in root position, which makes them hard to fit into a narrow
    // window on a root of 11.
    for (auto quality : { "major9", "minor9", "dominant9" })
    {
        const auto candidates = Gen::generateAllVoicingCandidates (11, quality, "low");
        // The exact count also keeps the range checks below from passing on an empty list.
        ASSERT_EQ (candidates.size(), 5u) << quality;

        for (const auto& voicing : candidates)
            for (auto note : voicing)
            {
                EXPECT_GE (note, 24);
                EXPECT_LE (note, 72);
            }
    }
}

TEST (VoiceLeading, ChoosesTheNearestCandidateAndTheFirstWithoutAPreviousChord)
{
    const auto candidates = Gen::generateAllVoicingCandidates (5, "major", "mid");
    const std::vector<Voicing> expected { { 53, 57, 60 }, { 65, 69, 72 }, { 57, 60, 65 }, { 48, 53, 57 }, { 60, 65, 69 } };
    ASSERT_EQ (candidates, expected);

    const Voicing previous { 60, 64, 67 };
    // The distance is the sum of the absolute moves between notes at the same position. For { 57,
    // 60, 65 } against { 60, 64, 67 } it is 3 + 4 + 2 = 9, and for { 60, 65, 69 } it is 0 + 1 + 2
    // = 3, the smallest.
    const std::vector<int> distances { 21, 15, 9, 33, 3 };
    for (size_t i = 0; i < candidates.size(); ++i)
        EXPECT_EQ (Gen::voiceLeadingDistance (candidates[i], previous), distances[i]);

    EXPECT_EQ (Gen::pickBestVoicingByVoiceLeading (candidates, previous), (Voicing { 60, 65, 69 }));
    // With no previous chord there is nothing to measure against, so the first candidate wins, and
    // an empty candidate list gives an empty voicing.
    EXPECT_EQ (Gen::pickBestVoicingByVoiceLeading (candidates, {}), (Voicing { 53, 57, 60 }));
    EXPECT_TRUE (Gen::pickBestVoicingByVoiceLeading ({}, previous).empty());
    // Notes without a partner are not counted: 48 and 52 match, and the extra 55 adds nothing.
    EXPECT_EQ (Gen::voiceLeadingDistance ({ 48, 52 }, { 48, 52, 55 }), 0);
}

// The chord sits at tick 0 and not at the bar used by the layout tests, so a result at 1920 or
// later proves that the pattern set the start.
std::vector<MidiAlgorithms::NoteEvent> threeNoteChord()
{
    return { { 60, 0, 1920, 90, 0 }, { 64, 0, 1920, 90, 0 }, { 67, 0, 1920, 90, 0 } };
}

struct RhythmCase
{
    const char* pattern;
    int variant;
    int ticksPerQuarter;
    std::vector<int> onsets; ///< after the bar start of 1920
    int length;
};

class RhythmLayout : public ::testing::TestWithParam<RhythmCase>
{
};

TEST_P (RhythmLayout, RepeatsTheChordAtThePatternsOnsets)
{
    const auto& c = GetParam();
    const auto notes = Gen::applyRhythmPattern (threeNoteChord(), c.pattern, 1920, c.ticksPerQuarter, c.variant);

    // A size mismatch has to stop the test here, because the loop indexes onsets by i / 3.
    ASSERT_EQ (notes.size(), c.onsets.size() * 3);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Notes come out onset by onset with the whole chord at each, so i / 3 selects the onset
        // and i % 3 the chord note. Index 4 is the second note of the second onset.
        EXPECT_EQ (notes[i].startTick, 1920 + c.onsets[i / 3]);
        EXPECT_EQ (notes[i].durationTicks, c.length);
        EXPECT_EQ (notes[i].pitch, threeNoteChord()[i % 3].pitch);
        EXPECT_EQ (notes[i].velocity, 90);
    }
}

// Variants thin out the onsets and change the length: for Block Chords, variant 1 drops 480 and
// shortens 360 to 252. Variant numbers 4 and -3 give the same layout as 0, so numbers outside the
// small range are accepted. At 960 ticks a quarter the offbeats fall at 480 within each beat.
INSTANTIATE_TEST_SUITE_P (Table, RhythmLayout,
                          ::testing::Values (RhythmCase { "Block Chords", 0, 480, { 0, 480, 960, 1440 }, 360 },
                                             RhythmCase { "Block Chords", 1, 480, { 0, 960, 1440 }, 252 },
                                             RhythmCase { "Block Chords", 2, 480, { 0, 480, 1440 }, 467 }, // 360 x 1.3 in single precision
                                             RhythmCase { "Block Chords", 3, 480, { 0, 960 }, 384 },
                                             RhythmCase { "Block Chords", 4, 480, { 0, 480, 960, 1440 }, 360 },
                                             RhythmCase { "Sustained 1 bar", 2, 480, { 0 }, 2495 },
                                             RhythmCase { "Offbeat Stabs", 0, 960, { 480, 1440, 2400, 3360 }, 240 },
                                             RhythmCase { "Trance Gate", 5, 480, { 0, 240, 720, 960, 1440, 1680 }, 120 },
                                             RhythmCase { "Block Chords", -3, 480, { 0, 480, 960, 1440 }, 360 }));

TEST (RhythmLayout, LeavesTheChordAsItIsWithoutAPatternToApply)
{
    for (auto name : { "Follow melody", "Random", "Swing" })
    {
        const auto notes = Gen::applyRhythmPattern (threeNoteChord(), name, 1920, 480, 1);
        ASSERT_EQ (notes.size(), 3u) << name;
        // The start stays at 0 although a bar start of 1920 was passed: without a pattern the
        // notes keep the timing they came with.
        EXPECT_EQ (notes[0].startTick, 0);
        EXPECT_EQ (notes[0].durationTicks, 1920);
    }

    EXPECT_TRUE (Gen::applyRhythmPattern ({}, "Block Chords", 0, 480, 0).empty());
}

TEST (RhythmPatterns, HoldTwentyFiveNamedPatterns)
{
    EXPECT_EQ (Gen::RHYTHM_PATTERNS.size(), 25u);
    // The lookup returns null for an unknown name, so this must hold before the pointer is
    // followed.
    ASSERT_NE (Gen::findRhythmPattern ("Trap Triplet"), nullptr);
    EXPECT_EQ (Gen::findRhythmPattern ("Trap Triplet")->noteLengthTicks, 134);
    EXPECT_EQ (Gen::findRhythmPattern ("trap triplet"), nullptr); // names compare exactly
}

struct TypeCase
{
    const char* type;
    // Semitones from the root to the chord's second note. For suspended chords, which have no real
    // third, it is 2 or 5.
    int third;
    std::vector<int> intervals;
};

class ChordTypes : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P (ChordTypes, AreReadOneWayWhateverTheSpelling)
{
    const auto& c = GetParam();
    EXPECT_EQ (ChordTypeVocabulary::thirdOf (c.type), c.third);

    const auto* entry = ChordTypeVocabulary::find (c.type);
    ASSERT_NE (entry, nullptr);
    // The interval array can be longer than the chord, so just the first size entries are
    // compared.
    EXPECT_EQ (std::vector<int> (entry->intervals.begin(), entry->intervals.begin() + entry->size), c.intervals);
}

// Long names ignore case and surrounding spaces, but the single letter in front of the 7 does not:
// "m7" is minor with a third of 3, "M7" is major seventh with a third of 4. Lower-casing
// everything before the lookup would merge them. Intervals above 12, such as 14 for a ninth, stay
// unfolded.
INSTANTIATE_TEST_SUITE_P (
    Spellings, ChordTypes,
    ::testing::Values (TypeCase { "m", 3, { 0, 3, 7 } }, TypeCase { "min", 3, { 0, 3, 7 } }, TypeCase { "minor", 3, { 0, 3, 7 } },
                       TypeCase { "Minor", 3, { 0, 3, 7 } }, TypeCase { " MINOR ", 3, { 0, 3, 7 } }, TypeCase { "dim", 3, { 0, 3, 6 } },
                       TypeCase { "Dim", 3, { 0, 3, 6 } }, TypeCase { "m7", 3, { 0, 3, 7, 10 } }, TypeCase { "minor7", 3, { 0, 3, 7, 10 } },
                       TypeCase { "Min7", 3, { 0, 3, 7, 10 } }, TypeCase { "m7b5", 3, { 0, 3, 6, 10 } },
                       TypeCase { "HalfDim7", 3, { 0, 3, 6, 10 } }, TypeCase { "MinMaj7", 3, { 0, 3, 7, 11 } },
                       TypeCase { "Min9", 3, { 0, 3, 7, 10, 14 } }, TypeCase { "Min11", 3, { 0, 3, 7, 10, 14, 17 } },
                       TypeCase { "Dim7", 3, { 0, 3, 6, 9 } }, TypeCase { "Major", 4, { 0, 4, 7 } }, TypeCase { "Aug", 4, { 0, 4, 8 } },
                       TypeCase { "Dom7", 4, { 0, 4, 7, 10 } }, TypeCase { "Maj7", 4, { 0, 4, 7, 11 } },
                       TypeCase { "M7", 4, { 0, 4, 7, 11 } }, TypeCase { "Add9", 4, { 0, 4, 7, 14 } },
                       TypeCase { "Maj9", 4, { 0, 4, 7, 11, 14 } }, TypeCase { "Dom9", 4, { 0, 4, 7, 10, 14 } },
                       TypeCase { "Sus2", 2, { 0, 2, 7 } }, TypeCase { "Sus4", 5, { 0, 5, 7 } },
                       TypeCase { "halfDiminished7", 3, { 0, 3, 6, 10 } }, TypeCase { "diminished7", 3, { 0, 3, 6, 9 } }));

// Both naming styles must resolve, since a name the vocabulary lacks would quietly be treated as
// major: the last check shows thirdOf answering 4 where find returns null.
TEST (ChordTypes, KnowEveryDetectorTemplateAndEveryGeneratorQuality)
{
    for (auto name : { "Major",       "Minor",           "Dim",    "Aug",        "Sus2",      "Sus4",   "Dom7",   "Maj7",
                       "Min7",        "HalfDim7",        "Dim7",   "MinMaj7",    "Add9",      "Min9",   "Maj9",   "Dom9",
                       "Min11",       "major",           "minor",  "diminished", "augmented", "major7", "minor7", "dominant7",
                       "diminished7", "halfDiminished7", "major9", "minor9",     "dominant9" })
        EXPECT_NE (ChordTypeVocabulary::find (name), nullptr) << name;

    EXPECT_EQ (ChordTypeVocabulary::find ("wibble"), nullptr);
    EXPECT_EQ (ChordTypeVocabulary::thirdOf ("wibble"), 4);
}
} // namespace
