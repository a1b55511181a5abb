#include "algorithms/band/DrumPatternLibrary.h"

#include <gtest/gtest.h>

namespace
{
struct GenreCase
{
    const char* text;
    DrumPatternLibrary::Genre expected;
};

class GenreFromString : public ::testing::TestWithParam<GenreCase>
{
};

TEST_P (GenreFromString, ReadsTheLowerCasedNameExactly)
{
    EXPECT_EQ (DrumPatternLibrary::genreFromString (GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Names,
                          GenreFromString,
                          ::testing::Values (GenreCase { "Hip-Hop", DrumPatternLibrary::HipHop },
                                             GenreCase { "HIPHOP", DrumPatternLibrary::HipHop },
                                             GenreCase { "hiphop", DrumPatternLibrary::HipHop },
                                             GenreCase { "hip hop", DrumPatternLibrary::House },
                                             GenreCase { " techno", DrumPatternLibrary::House },
                                             GenreCase { "Techno", DrumPatternLibrary::Techno },
                                             GenreCase { "trap", DrumPatternLibrary::Trap },
                                             GenreCase { "R&B", DrumPatternLibrary::RnB },
                                             GenreCase { "RnB", DrumPatternLibrary::RnB },
                                             GenreCase { "House", DrumPatternLibrary::House },
                                             GenreCase { "Lo-Fi", DrumPatternLibrary::House },
                                             GenreCase { "Jazz", DrumPatternLibrary::House },
                                             GenreCase { "", DrumPatternLibrary::House }));

TEST (GenreFromIndex, KeepsTheFiveGenresAndTurnsAnythingElseIntoHouse)
{
    EXPECT_EQ (DrumPatternLibrary::genreFromIndex (4), DrumPatternLibrary::RnB);
    EXPECT_EQ (DrumPatternLibrary::genreFromIndex (0), DrumPatternLibrary::House);
    EXPECT_EQ (DrumPatternLibrary::genreFromIndex (-1), DrumPatternLibrary::House);
    EXPECT_EQ (DrumPatternLibrary::genreFromIndex (5), DrumPatternLibrary::House);
}
} // namespace
