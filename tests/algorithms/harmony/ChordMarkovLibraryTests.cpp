/*
 * Checks the chord-degree chain from its tables up to finished progressions. A genre selects a
 * transition matrix, a mood reweights it, degrees from 0 to 6 are drawn with the caller's
 * juce::Random, and a genre-specific cadence may then overwrite the end. The rule that neighbours
 * differ therefore holds for the drawn part and not necessarily for the closing degrees. Many
 * tests loop over seeds so that a rule is tried on many draws and not on one lucky sequence.
 */
#include "algorithms/harmony/ChordMarkovLibrary.h"

#include <gtest/gtest.h>

namespace
{
using Library = ChordMarkovLibrary;
using Genre = MusicGenre::Genre;

constexpr Genre allGenres[] { MusicGenre::House, MusicGenre::Techno, MusicGenre::HipHop,
                              MusicGenre::Trap, MusicGenre::RnB };
constexpr Library::Mood allMoods[] { Library::none, Library::dark, Library::driving, Library::uplifting, Library::dreamy, Library::aggressive };

TEST (ChordMarkovLibrary, EveryTransitionRowSumsToOne)
{
    for (auto genre : allGenres)
        for (const auto& row : Library::matrixFor (genre).transitions)
        {
            // The entries are decimal fractions that floats cannot hold exactly, so the sum is
            // compared with a small tolerance and not for equality.
            float sum = 0.0f;
            for (auto p : row)
                sum += p;
            EXPECT_NEAR (sum, 1.0f, 1e-5f) << (int) genre;
        }
}

TEST (ChordMarkovLibrary, CountsBelowOneGiveFourDegreesAndOneGivesOne)
{
    // One generator can serve all three calls because the lengths do not depend on what is drawn.
    juce::Random random (1);
    EXPECT_EQ (Library::generateProgression (MusicGenre::House, Library::none, 0, random).size(), 4u);
    EXPECT_EQ (Library::generateProgression (MusicGenre::House, Library::none, -3, random).size(), 4u);
    EXPECT_EQ (Library::generateProgression (MusicGenre::RnB, Library::none, 1, random).size(), 1u);
}

TEST (ChordMarkovLibrary, NeighbouringDrawnDegreesDiffer)
{
    for (auto genre : allGenres)
        for (auto mood : allMoods)
            for (juce::int64 seed = 1; seed <= 30; ++seed)
            {
                juce::Random random (seed);
                const auto degrees = Library::generateProgression (genre, mood, 16, random);
                // CADENCES is a flat list with three values per genre, the third being the number
                // of closing degrees. The genre with value 1 finds its length at index 1 x 3 + 2 =
                // 5, so the table's order has to follow the enum.
                const auto cadence = Library::CADENCES[(size_t) ((int) genre * 3 + 2)];

                // Stops before the cadence, whose fixed degrees may repeat the last drawn one.
                // With 16 degrees and a cadence of two, i runs from 1 to 13. Adding the cadence on
                // the left avoids an unsigned subtraction that could wrap.
                for (size_t i = 1; i + (size_t) cadence < degrees.size(); ++i)
                    EXPECT_NE (degrees[i], degrees[i - 1]) << (int) genre << " " << (int) mood << " seed " << seed;

                for (auto degree : degrees)
                {
                    EXPECT_GE (degree, 0);
                    EXPECT_LE (degree, 6);
                }
            }
}

TEST (ChordMarkovLibrary, CadencesCloseTheProgression)
{
    // The closing degrees must not depend on the draws, so they are checked across forty seeds.
    // The generator is shared by the four calls, so each starts from wherever the previous one
    // left it.
    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        juce::Random random (seed);
        const auto house = Library::generateProgression (MusicGenre::House, Library::none, 4, random);
        EXPECT_EQ (house[2], 5);
        EXPECT_EQ (house[3], 6);

        const auto rnb = Library::generateProgression (MusicGenre::RnB, Library::dreamy, 8, random);
        EXPECT_EQ (rnb[6], 1);
        EXPECT_EQ (rnb[7], 4);

        const auto hiphop = Library::generateProgression (MusicGenre::HipHop, Library::none, 5, random);
        EXPECT_EQ (hiphop[4], 6);

        const auto trap = Library::generateProgression (MusicGenre::Trap, Library::none, 5, random);
        EXPECT_EQ (trap[4], 5);
    }
}

TEST (ChordMarkovLibrary, ShortProgressionsAndTechnoKeepTheirDrawnDegrees)
{
    // Drawn the same way, a House progression of three and a Techno one keep every degree the
    // chain gave, so two neighbours never repeat.
    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        // Separate generators keep the Techno draws independent of how many values the House call
        // used.
        juce::Random a (seed), b (seed);
        const auto house = Library::generateProgression (MusicGenre::House, Library::none, 3, a);
        const auto techno = Library::generateProgression (MusicGenre::Techno, Library::none, 6, b);

        for (size_t i = 1; i < house.size(); ++i)
            EXPECT_NE (house[i], house[i - 1]);
        for (size_t i = 1; i < techno.size(); ++i)
            EXPECT_NE (techno[i], techno[i - 1]);
    }
}

TEST (ChordMarkovLibrary, TheSameSeedGivesTheSameProgressionAndAdvancesTheCallersGenerator)
{
    juce::Random a (77), b (77);
    EXPECT_EQ (Library::generateProgression (MusicGenre::Trap, Library::dark, 12, a),
               Library::generateProgression (MusicGenre::Trap, Library::dark, 12, b));
    // Equal next values show that both calls consumed the stream equally, not just that the
    // progressions matched.
    EXPECT_EQ (a.nextInt(), b.nextInt());

    // The caller's generator must really move on: after four degrees it may not stand where a
    // single nextFloat would have left it.
    juce::Random fresh (77);
    fresh.nextFloat();
    juce::Random used (77);
    Library::generateProgression (MusicGenre::Trap, Library::dark, 4, used);
    EXPECT_NE (used.nextInt(), fresh.nextInt());
}

TEST (ChordMarkovLibrary, MoodReweightsTheFirstRow)
{
    const auto w = Library::weightedMatrix (MusicGenre::House, Library::none);
    // Even without a mood the first entry is multiplied by 1.3 and the row normalised again. The
    // row's sum becomes 1 + 0.05 x 0.3 = 1.015, so 0.05 turns into 0.065 / 1.015, about 0.064, and
    // the untouched 0.40 shrinks to about 0.394.
    EXPECT_NEAR (w[0][0], 0.05f * 1.3f / 1.015f, 1e-6f);
    EXPECT_NEAR (w[0][6], 0.40f / 1.015f, 1e-6f);

    const auto uplifting = Library::weightedMatrix (MusicGenre::RnB, Library::uplifting);
    float sum = 0.0f;
    for (auto p : uplifting[3])
        sum += p;
    EXPECT_NEAR (sum, 1.0f, 1e-5f);
}

TEST (ChordMarkovLibrary, AnUnknownGenreOrMoodReadsAsHouseAndNone)
{
    juce::Random a (5), b (5);
    EXPECT_EQ (Library::generateProgression (static_cast<Genre> (42), static_cast<Library::Mood> (-1), 8, a),
               Library::generateProgression (MusicGenre::House, Library::none, 8, b));
    // Addresses are compared, so the fallback must return a reference to the House table itself
    // and not an equal copy.
    EXPECT_EQ (&Library::matrixFor (static_cast<Genre> (-7)), &Library::HOUSE_MATRIX);
    EXPECT_EQ (&Library::scaleOf (static_cast<Library::ScaleMode> (99)), &Library::scaleOf (Library::minor));
}

struct NameCase
{
    const char* text;
    // A plain int, so that the same struct can hold a scale mode or a mood.
    int value;
};

TEST (ChordMarkovLibrary, ReadsModeAndMoodNames)
{
    // Case does not matter, and "Aeolian" is accepted as another name for minor.
    for (const auto& c : { NameCase { "Dorian", Library::dorian }, NameCase { "Aeolian", Library::minor }, NameCase { "MAJOR", Library::major },
                           NameCase { "lydian", Library::lydian }, NameCase { "", Library::minor }, NameCase { "Phrygian", Library::phrygian },
                           NameCase { "Mixolydian", Library::mixolydian } })
        EXPECT_EQ ((int) Library::modeFromString (c.text), c.value) << c.text;

    // "AGGRO" is a short form of aggressive, while a word that names no mood, such as "calm",
    // reads as none.
    for (const auto& c : { NameCase { "AGGRO", Library::aggressive }, NameCase { "calm", Library::none }, NameCase { "Dreamy", Library::dreamy },
                           NameCase { "aggressive", Library::aggressive }, NameCase { "Dark", Library::dark } })
        EXPECT_EQ ((int) Library::moodFromString (c.text), c.value) << c.text;

    EXPECT_EQ (Library::MOOD_DREAMY.complexityHint, 2);
    EXPECT_EQ (Library::MOOD_AGGRESSIVE.complexityHint, 0);
    EXPECT_EQ (Library::HOUSE_MATRIX.defaultMode, Library::dorian);
    EXPECT_EQ (Library::RNB_MATRIX.defaultMode, Library::major);
}
} // namespace
