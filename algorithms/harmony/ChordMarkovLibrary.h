#pragma once

#include "algorithms/common/MusicGenre.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** Chord progressions without any input: scale degrees (0 = I to 6 = VII) drawn from a first-order
    Markov chain whose transitions depend on the genre and are re-weighted by a mood, with the
    genre's cadence written over the last chords. Also turns the user's mode and mood names into
    their enumerations.

    Only constant tables and static functions: safe on any thread. Random numbers come from the
    caller's juce::Random, which advances. */
class ChordMarkovLibrary
{
public:
    ChordMarkovLibrary() = delete;

    enum ScaleMode : int
    {
        major = 0,
        minor = 1,
        dorian = 2,
        mixolydian = 3,
        phrygian = 4,
        lydian = 5
    };

    static constexpr int numScaleModes = 6;

    enum Mood : int
    {
        none = 0,
        dark = 1,
        driving = 2,
        uplifting = 3,
        dreamy = 4,
        aggressive = 5
    };

    /** The chain and chord colours of one genre. */
    struct GenreMatrix
    {
        float transitions[7][7];          ///< row: current degree, column: next degree; rows sum to 1
        const char* triadQualities[7];
        const char* seventhQualities[7];
        const char* ninthQualities[7];
        int scaleIntervals[7];
        float repeatBias;                 ///< added to the weight of staying on a degree
        ScaleMode defaultMode;
    };

    /** How a mood bends the chain. */
    struct MoodProfile
    {
        float weights[7];     ///< a factor per target degree I to VII
        float repeatFactor;   ///< extra factor of staying on a degree
        float repeatBias;     ///< added to the genre's repeat bias
        int complexityHint;   ///< -1 no preference, 0 triads, 2 ninths (read by the panels)
        std::uint8_t dark;
        std::uint8_t bright;
    };

    static const GenreMatrix HOUSE_MATRIX, TECHNO_MATRIX, HIPHOP_MATRIX, TRAP_MATRIX, RNB_MATRIX;
    static const MoodProfile MOOD_NONE, MOOD_DARK, MOOD_DRIVING, MOOD_UPLIFTING, MOOD_DREAMY, MOOD_AGGRESSIVE;

    /** Three ints per genre in Genre order: two cadence degrees (-1 keeps the drawn degree) and
        the cadence length. */
    static const std::array<int, 15> CADENCES;

    /** The record of `genre`; a value outside the enumeration reads as House. */
    static const GenreMatrix& matrixFor (MusicGenre::Genre genre) noexcept;

    /** The record of `mood`; a value outside the enumeration reads as none. */
    static const MoodProfile& moodProfileFor (Mood mood) noexcept;

    /** The mode named by `text`, lower-cased: "major", "minor", "dorian", "mixolydian",
        "phrygian", "lydian"; anything else is minor. */
    static ScaleMode modeFromString (const juce::String& text);

    /** The mood named by `text`, lower-cased: "dark", "driving", "uplifting", "dreamy",
        "aggressive" or "aggro"; anything else is none. */
    static Mood moodFromString (const juce::String& text);

    /** The semitones of degrees I to VII of `mode` above the key's root; a value outside the
        enumeration reads as minor. */
    static const std::array<int, 7>& scaleOf (ScaleMode mode) noexcept;

    /** The key text the chord-quality lookup takes for `mode`: "Major" for major, mixolydian and
        lydian, "Minor" for the others. */
    static juce::String qualityModeOf (ScaleMode mode);

    /** Exactly `count` degrees (4 when count is below 1), neighbours never equal except where the
        genre's cadence overwrites the last ones. */
    static std::vector<int> generateProgression (MusicGenre::Genre genre, Mood mood, int count, juce::Random& random);

    /** The transitions of `genre` re-weighted by `mood`, each row normalised (single precision). */
    using WeightedMatrix = std::array<std::array<float, 7>, 7>;
    static WeightedMatrix weightedMatrix (MusicGenre::Genre genre, Mood mood) noexcept;
};
