#pragma once

#include "algorithms/common/MusicGenre.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The drum patterns of the band arranger, by genre (MusicGenre). Everything here is constant and
    built at compile time. */
namespace DrumPatternLibrary
{
/** The drum instruments by index; the index is also the bit of an instrument mask. */
enum Instrument : int
{
    Kick = 0,
    Snare = 1,
    Clap = 2,
    Crash = 3,
    HiHatClosed = 4,
    HiHatOpen = 5,
    Ride = 6,
    Rimshot = 7,
    Tom = 8
};

constexpr int numInstruments = 9;
constexpr int stepsPerBar = 16;
constexpr int patternsPerList = 10;

/** The instruments' names, which are also the keys of the user's drum-note mapping. */
constexpr std::array<const char*, numInstruments> instNames { "Kick", "Snare", "Clap", "Crash", "HiHat Closed",
                                                              "HiHat Open", "Ride", "Rimshot", "Tom" };

/** The General MIDI note of each instrument, used when the mapping holds none. */
constexpr std::array<int, numInstruments> GM_NOTE { 36, 38, 39, 49, 42, 46, 51, 37, 45 };

/** Bit k set: instrument k plays in the genre. No genre plays the Tom. */
constexpr std::array<std::uint16_t, MusicGenre::numGenres> genreActiveInstruments { 0x3D, 0x5D, 0xBB, 0x1F, 0xBB };

/** The two presets that replace a genre's instruments by a single one (the song's breaks). */
constexpr const char* snareOnlyPreset = "Snare only";
constexpr const char* clapOnlyPreset = "Clap only";
constexpr std::uint16_t snareOnlyMask = 0x02;
constexpr std::uint16_t clapOnlyMask = 0x04;

/** One named one-bar pattern: a velocity per sixteenth step from the downbeat, 0 for no hit. */
struct PatternEntry
{
    const char* name;
    std::array<std::uint8_t, stepsPerBar> velocities;
};

/** One cell of the pattern table: ten patterns of one instrument in one genre. */
struct PatternList
{
    const PatternEntry* entries = nullptr;
    int count = 0;
};

/** The patterns, indexed [genre][instrument]. */
extern const std::array<std::array<PatternList, numInstruments>, MusicGenre::numGenres> kPatternTable;

/** The instrument mask for `preset` ("Snare only", "Clap only", compared exactly), or the
    genre's own mask for any other text. */
std::uint16_t activeInstruments (MusicGenre::Genre genre, const juce::String& preset) noexcept;
} // namespace DrumPatternLibrary
