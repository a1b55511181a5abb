/*
 * Checks matchTemplates, which fits a table of chord templates to a chroma vector, against scores
 * worked out by hand. A case goes from evenly, which spreads a weight of 1 over the sounding pitch
 * classes, through the parameterised test to a comparison of root, name, score and confidence. The
 * separate tests cover what a list of numbers does not show: how one chord ranks against its own
 * triads, how ties are settled, and the order of the table that settles them.
 */
#include "algorithms/toolkit/ChordTemplates.h"

#include <gtest/gtest.h>

using namespace MidiAlgorithms::ChordDetection;

namespace
{
// Each class gets 1/n, so C E G become a third each and C E G B a quarter each. A class listed
// twice would still be set once, leaving a sum below 1, and a class must be a valid index into the
// chroma.
Chroma evenly (std::initializer_list<int> classes)
{
    Chroma chroma {};
    for (auto pc : classes)
        chroma[(size_t) pc] = 1.0f / (float) classes.size();
    return chroma;
}

struct MatchCase
{
    const char* name;
    Chroma chroma;
    std::vector<int> roots; ///< empty with allRoots: every root
    // Decides whether matchTemplates gets a null root list, meaning every root, or a pointer to
    // roots. An empty list is not the same as null: it allows no root at all.
    bool allRoots;
    int preferredRoot;
    int expectedRoot;
    const char* expectedName;
    float expectedScore;
    float expectedConfidence;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const MatchCase& c, std::ostream* os) { *os << c.name; }

class TemplateMatching : public ::testing::TestWithParam<MatchCase> {};
} // namespace

TEST_P (TemplateMatching, ReproducesTheWorkedScores)
{
    const auto& c = GetParam();
    const auto match = matchTemplates (c.chroma, c.allRoots ? nullptr : &c.roots, c.preferredRoot);

    EXPECT_EQ (match.root, c.expectedRoot);
    EXPECT_STREQ (match.name, c.expectedName);
    EXPECT_NEAR (match.score, c.expectedScore, 1e-4f);
    EXPECT_NEAR (match.confidence, c.expectedConfidence, 1e-4f);
}

// The scores fall by 0.01 per template note: a fully covered triad gives 2 - 0.03 = 1.97, a
// seventh chord 2 - 0.04 = 1.96, and silence only the -0.03. Template notes that do not sound cost
// nothing else, so C and G alone still reach 1.97 as Major. With no root allowed, the starting
// score of -1.0e9 comes back.
INSTANTIATE_TEST_SUITE_P (
    WorkedExamples, TemplateMatching,
    ::testing::Values (
        MatchCase { "silence", Chroma {}, {}, true, -1, 0, "Major", -0.03f, 0.0f },
        MatchCase { "cMajor", evenly ({ 0, 4, 7 }), {}, true, -1, 0, "Major", 1.97f, 1.0f },
        MatchCase { "cMaj7", evenly ({ 0, 4, 7, 11 }), {}, true, -1, 0, "Maj7", 1.96f, 1.0f },
        MatchCase { "aMin7", evenly ({ 9, 0, 4, 7 }), {}, true, -1, 9, "Min7", 1.96f, 1.0f },
        MatchCase { "aMin7RootC", evenly ({ 9, 0, 4, 7 }), { 0 }, false, 0, 0, "Major", 1.445f, 1.0f },
        MatchCase { "cMajorRootA", evenly ({ 0, 4, 7 }), { 9 }, false, 9, 9, "Min7", 1.96f, 1.0f },
        MatchCase { "fifthRootC", evenly ({ 0, 7 }), { 0 }, false, 0, 0, "Major", 1.97f, 1.0f },
        MatchCase { "noRootAllowed", evenly ({ 0, 4, 7 }), {}, false, -1, 0, "Major", -1.0e9f, 0.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (TemplateMatching, ScoresAChordOnItsOwnTemplateAboveItsTriad)
{
    // C E G B at a quarter each: Maj7 at C (1.96) beats Major at C and Minor at E (1.445 each).
    const auto chroma = evenly ({ 0, 4, 7, 11 });
    const std::vector<int> onlyC { 0 }, onlyE { 4 };

    EXPECT_NEAR (matchTemplates (chroma, &onlyE, 4).score, 1.445f, 1e-4f);
    EXPECT_STREQ (matchTemplates (chroma, &onlyE, 4).name, "Minor");
    EXPECT_STREQ (matchTemplates (chroma, &onlyC, 0).name, "Maj7");
}

TEST (TemplateMatching, APreferredRootWinsATie)
{
    // D and G alone fit C Sus2 {0, 2, 7}, D Sus4 {2, 7, 9} and G Major {7, 11, 2} equally (1.97).
    const auto chroma = evenly ({ 2, 7 });
    // A preferred root of -1 states no wish, and the lowest of the tied roots 0, 2 and 7 wins.
    EXPECT_EQ (matchTemplates (chroma, nullptr, -1).root, 0);
    EXPECT_STREQ (matchTemplates (chroma, nullptr, -1).name, "Sus2");
    EXPECT_EQ (matchTemplates (chroma, nullptr, 7).root, 7);
    EXPECT_STREQ (matchTemplates (chroma, nullptr, 7).name, "Major");
}

TEST (TemplateMatching, TableHoldsTheSeventeenTemplatesInOrder)
{
    const char* names[] = { "Major", "Minor", "Dim", "Aug", "Sus2", "Sus4", "Dom7", "Maj7", "Min7",
                            "HalfDim7", "Dim7", "MinMaj7", "Add9", "Min9", "Maj9", "Dom9", "Min11" };
    // Has to stop the test on a mismatch, since the loop below indexes names by the size of the
    // table.
    ASSERT_EQ (chordTemplates.size(), std::size (names));

    for (size_t i = 0; i < chordTemplates.size(); ++i)
    {
        EXPECT_STREQ (chordTemplates[i].name, names[i]);
        EXPECT_EQ (chordTemplates[i].intervals[0], 0);
    }
    EXPECT_EQ (chordTemplates[16].size, 5);
    EXPECT_EQ (chordTemplates[16].intervals[2], 5);
}
