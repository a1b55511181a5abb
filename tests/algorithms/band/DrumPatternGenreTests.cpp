/*
 * Pins down how genre names and indices turn into one of five genres, with House as the answer for
 * whatever isn't recognised.
 */
#include "algorithms/common/MusicGenre.h"

#include <gtest/gtest.h>

namespace
{
struct GenreCase
{
    const char* text;
    MusicGenre::Genre expected;
};

class GenreFromString : public ::testing::TestWithParam<GenreCase>
{
};

TEST_P (GenreFromString, ReadsTheLowerCasedNameExactly)
{
    EXPECT_EQ (MusicGenre::genreFromString (GetParam().text), GetParam().expected);
}

// Case is ignored, but spaces and spelling aren't: "HIPHOP" is found, while "hip hop" and "
// techno" fall back to House. A style outside the five, such as "Jazz", ends there too rather than
// in an error.
INSTANTIATE_TEST_SUITE_P (Names,
                          GenreFromString,
                          ::testing::Values (GenreCase { "Hip-Hop", MusicGenre::HipHop },
                                             GenreCase { "HIPHOP", MusicGenre::HipHop },
                                             GenreCase { "hiphop", MusicGenre::HipHop },
                                             GenreCase { "hip hop", MusicGenre::House },
                                             GenreCase { " techno", MusicGenre::House },
                                             GenreCase { "Techno", MusicGenre::Techno },
                                             GenreCase { "trap", MusicGenre::Trap },
                                             GenreCase { "R&B", MusicGenre::RnB },
                                             GenreCase { "RnB", MusicGenre::RnB },
                                             GenreCase { "House", MusicGenre::House },
                                             GenreCase { "Lo-Fi", MusicGenre::House },
                                             GenreCase { "Jazz", MusicGenre::House },
                                             GenreCase { "", MusicGenre::House }));

TEST (GenreFromIndex, KeepsTheFiveGenresAndTurnsAnythingElseIntoHouse)
{
    // Index 4 is the last valid one; -1 and 5 lie just outside the range on either side.
    EXPECT_EQ (MusicGenre::genreFromIndex (4), MusicGenre::RnB);
    EXPECT_EQ (MusicGenre::genreFromIndex (0), MusicGenre::House);
    EXPECT_EQ (MusicGenre::genreFromIndex (-1), MusicGenre::House);
    EXPECT_EQ (MusicGenre::genreFromIndex (5), MusicGenre::House);
}
} // namespace
