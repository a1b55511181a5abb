/*
 * Resolves which instruments a drum track plays, testing the two presets first so that either wins
 * over the genre's table entry.
 */
#include "algorithms/band/DrumPatternLibrary.h"

namespace DrumPatternLibrary
{
std::uint16_t activeInstruments (MusicGenre::Genre genre, const juce::String& preset) noexcept
{
    if (preset == snareOnlyPreset)
        return snareOnlyMask;
    if (preset == clapOnlyPreset)
        return clapOnlyMask;
    return genreActiveInstruments[(size_t) MusicGenre::genreFromIndex (genre)];
}
} // namespace DrumPatternLibrary
