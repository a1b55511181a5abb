/*
 * Holds the numbers that steer the progression walk. weightedMatrix multiplies a genre's
 * transitions by a mood's weights and repeat terms, and generateProgression then overwrites the
 * last chords from CADENCES. The initialisers are positional, so their order has to follow the
 * fields of GenreMatrix and MoodProfile. The colour macro expands to three lists, the triad,
 * seventh and ninth names, which four of the genres share; it is undefined again once the last
 * genre is written.
 */
#include "algorithms/harmony/ChordMarkovLibrary.h"

// The genre chains, the moods and the cadences of ChordMarkovLibrary.

#define ORVANTIS_MINOR_COLOURS                                                                                                             \
    { "minor", "diminished", "major", "minor", "minor", "major", "major" },                                                                \
        { "minor7", "halfDiminished7", "major7", "minor7", "minor7", "major7", "dominant7" },                                              \
    {                                                                                                                                      \
        "minor9", "minor9", "major9", "minor9", "minor9", "major9", "dominant9"                                                            \
    }

constexpr ChordMarkovLibrary::GenreMatrix ChordMarkovLibrary::HOUSE_MATRIX { { { 0.05f, 0.05f, 0.05f, 0.20f, 0.15f, 0.10f, 0.40f },
                                                                               { 0.30f, 0.10f, 0.10f, 0.15f, 0.10f, 0.10f, 0.15f },
                                                                               { 0.25f, 0.05f, 0.05f, 0.20f, 0.15f, 0.15f, 0.15f },
                                                                               { 0.25f, 0.10f, 0.05f, 0.05f, 0.20f, 0.10f, 0.25f },
                                                                               { 0.30f, 0.05f, 0.05f, 0.15f, 0.05f, 0.15f, 0.25f },
                                                                               { 0.15f, 0.05f, 0.10f, 0.10f, 0.10f, 0.05f, 0.45f },
                                                                               { 0.45f, 0.05f, 0.05f, 0.15f, 0.10f, 0.15f, 0.05f } },
                                                                             ORVANTIS_MINOR_COLOURS,
                                                                             { 0, 2, 3, 5, 7, 9, 10 },
                                                                             0.3f,
                                                                             ChordMarkovLibrary::dorian };

constexpr ChordMarkovLibrary::GenreMatrix ChordMarkovLibrary::TECHNO_MATRIX { { { 0.45f, 0.02f, 0.03f, 0.12f, 0.05f, 0.05f, 0.28f },
                                                                                { 0.40f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f },
                                                                                { 0.35f, 0.05f, 0.05f, 0.15f, 0.10f, 0.15f, 0.15f },
                                                                                { 0.40f, 0.05f, 0.05f, 0.10f, 0.15f, 0.10f, 0.15f },
                                                                                { 0.45f, 0.05f, 0.05f, 0.10f, 0.10f, 0.10f, 0.15f },
                                                                                { 0.30f, 0.05f, 0.10f, 0.10f, 0.10f, 0.05f, 0.30f },
                                                                                { 0.50f, 0.05f, 0.05f, 0.10f, 0.10f, 0.10f, 0.10f } },
                                                                              ORVANTIS_MINOR_COLOURS,
                                                                              { 0, 2, 3, 5, 7, 8, 10 },
                                                                              0.6f,
                                                                              ChordMarkovLibrary::minor };

constexpr ChordMarkovLibrary::GenreMatrix ChordMarkovLibrary::HIPHOP_MATRIX { { { 0.05f, 0.03f, 0.10f, 0.18f, 0.10f, 0.30f, 0.24f },
                                                                                { 0.25f, 0.05f, 0.15f, 0.15f, 0.15f, 0.15f, 0.10f },
                                                                                { 0.20f, 0.05f, 0.05f, 0.15f, 0.10f, 0.20f, 0.25f },
                                                                                { 0.25f, 0.05f, 0.10f, 0.05f, 0.20f, 0.15f, 0.20f },
                                                                                { 0.30f, 0.05f, 0.10f, 0.15f, 0.05f, 0.15f, 0.20f },
                                                                                { 0.15f, 0.05f, 0.20f, 0.10f, 0.10f, 0.05f, 0.35f },
                                                                                { 0.35f, 0.05f, 0.15f, 0.15f, 0.10f, 0.15f, 0.05f } },
                                                                              ORVANTIS_MINOR_COLOURS,
                                                                              { 0, 2, 3, 5, 7, 8, 10 },
                                                                              0.2f,
                                                                              ChordMarkovLibrary::minor };

// Shares scale, mode and chord colours with the HipHop record and differs in its weights and bias.
// IV to V (0.25), V to I (0.35) and VII to I (0.40) pull harder towards the root than their HipHop
// counterparts of 0.20, 0.30 and 0.35.
constexpr ChordMarkovLibrary::GenreMatrix ChordMarkovLibrary::TRAP_MATRIX { { { 0.07f, 0.03f, 0.10f, 0.18f, 0.13f, 0.30f, 0.19f },
                                                                              { 0.30f, 0.05f, 0.10f, 0.15f, 0.15f, 0.15f, 0.10f },
                                                                              { 0.25f, 0.05f, 0.05f, 0.15f, 0.10f, 0.20f, 0.20f },
                                                                              { 0.30f, 0.05f, 0.05f, 0.05f, 0.25f, 0.15f, 0.15f },
                                                                              { 0.35f, 0.05f, 0.05f, 0.15f, 0.05f, 0.20f, 0.15f },
                                                                              { 0.20f, 0.05f, 0.15f, 0.10f, 0.10f, 0.05f, 0.35f },
                                                                              { 0.40f, 0.05f, 0.10f, 0.15f, 0.10f, 0.15f, 0.05f } },
                                                                            ORVANTIS_MINOR_COLOURS,
                                                                            { 0, 2, 3, 5, 7, 8, 10 },
                                                                            0.35f,
                                                                            ChordMarkovLibrary::minor };

// The one genre in major, so it spells out its own chord names instead of using the shared minor
// lists. II to V (0.40) and V to I (0.35) are the heaviest moves of their rows, which agrees with
// the II, V cadence in CADENCES.
constexpr ChordMarkovLibrary::GenreMatrix ChordMarkovLibrary::RNB_MATRIX {
    { { 0.05f, 0.15f, 0.10f, 0.20f, 0.15f, 0.25f, 0.10f },
      { 0.10f, 0.05f, 0.05f, 0.15f, 0.40f, 0.15f, 0.10f },
      { 0.10f, 0.10f, 0.05f, 0.20f, 0.15f, 0.30f, 0.10f },
      { 0.15f, 0.10f, 0.10f, 0.05f, 0.30f, 0.15f, 0.15f },
      { 0.35f, 0.05f, 0.15f, 0.10f, 0.05f, 0.20f, 0.10f },
      { 0.15f, 0.15f, 0.05f, 0.25f, 0.20f, 0.05f, 0.15f },
      { 0.30f, 0.10f, 0.10f, 0.15f, 0.10f, 0.15f, 0.10f } },
    { "major", "minor", "minor", "major", "major", "minor", "diminished" },
    { "major7", "minor7", "minor7", "major7", "dominant7", "minor7", "halfDiminished7" },
    { "major9", "minor9", "minor9", "major9", "dominant9", "minor9", "minor9" },
    { 0, 2, 4, 5, 7, 9, 11 },
    0.1f,
    ChordMarkovLibrary::major
};

#undef ORVANTIS_MINOR_COLOURS

// Neutral factors: the transitions pass through unchanged, except that the genre's own repeatBias
// still scales the diagonal.
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_NONE { { 1, 1, 1, 1, 1, 1, 1 }, 1.0f, 0.0f, -1, 0, 0 };
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_DARK { { 1, 1, 0.5f, 1.5f, 1.5f, 0.5f, 1 }, 1.0f, 0.1f, -1, 1, 0 };
// Cuts the diagonal hard and pushes towards V and VII. The negative bias is subtracted from the
// genre's own: with House the bracket becomes 1 + 0.3 - 0.15 = 1.15.
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_DRIVING { { 1, 1, 1, 1, 1.3f, 1, 1.5f }, 0.3f, -0.15f, -1, 0, 0 };
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_UPLIFTING {
    { 1.3f, 0.3f, 1, 1.5f, 1.5f, 1, 0.3f }, 1.0f, 0.0f, -1, 0, 1
};
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_DREAMY { { 1.5f, 1.3f, 1, 1, 0.7f, 1.3f, 1 }, 1.5f, 0.2f, 2, 0, 0 };
// Has the degree weights of MOOD_DARK except that VI keeps its full weight, and it halves the
// diagonal where dark raises it.
constexpr ChordMarkovLibrary::MoodProfile ChordMarkovLibrary::MOOD_AGGRESSIVE { { 1, 1, 0.5f, 1.5f, 1.5f, 1, 1 }, 0.5f, -0.1f, 0, 1, 0 };

// generateProgression reads only as many degrees as the third number says, so the second -1 of
// HipHop and Trap is never reached. A length above 2 would read the length itself as a degree. A
// new genre needs its own three numbers and a larger array.
constexpr std::array<int, 15> ChordMarkovLibrary::CADENCES {
    5,  6,  2, // House: VI, VII
    -1, -1, 0, // Techno: none
    6,  -1, 1, // HipHop: VII
    5,  -1, 1, // Trap: VI
    1,  4,  2, // RnB: II, V
};
