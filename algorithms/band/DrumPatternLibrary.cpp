#include "algorithms/band/DrumPatternLibrary.h"

namespace DrumPatternLibrary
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
    return value >= 0 && value < numGenres ? static_cast<Genre> (value) : House;
}

std::uint16_t activeInstruments (Genre genre, const juce::String& preset) noexcept
{
    if (preset == snareOnlyPreset)
        return snareOnlyMask;
    if (preset == clapOnlyPreset)
        return clapOnlyMask;
    return genreActiveInstruments[(size_t) genreFromIndex (genre)];
}
} // namespace DrumPatternLibrary
