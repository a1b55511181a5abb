#pragma once

#include <juce_core/juce_core.h>

/** The music genres that the drum patterns and the chord generators share; the chord Markov
    library indexes its matrices and the drum library its pattern table by the same values. */
namespace MusicGenre
{
enum Genre : int
{
    House = 0,
    Techno = 1,
    HipHop = 2,
    Trap = 3,
    RnB = 4
};

constexpr int numGenres = 5;

/** The genre named by `text`, compared lower-cased and untrimmed: "techno", "hiphop" or
    "hip-hop", "trap", "rnb" or "r&b"; any other text, the empty one included, is House. */
Genre genreFromString (const juce::String& text);

/** `value` as a genre when it is one of 0 to 4, else House. */
Genre genreFromIndex (int value) noexcept;
} // namespace MusicGenre
