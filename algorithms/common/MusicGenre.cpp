/*
 * Turns text or a number into a genre without an error path: whatever matches nothing becomes
 * House.
 */
#include "algorithms/common/MusicGenre.h"

namespace MusicGenre
{
Genre genreFromString (const juce::String& text)
{
    const auto name = text.toLowerCase();

    if (name == "techno")
        return Techno;
    if (name == "hiphop" || name == "hip-hop")
        return HipHop;
    if (name == "trap")
        return Trap;
    if (name == "rnb" || name == "r&b")
        return RnB;
    return House;
}

Genre genreFromIndex (int value) noexcept
{
    // The range is tested first because the cast itself checks nothing.
    return value >= 0 && value < numGenres ? static_cast<Genre> (value) : House;
}
} // namespace MusicGenre
