#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Every chord type name the harmony algorithms meet, read one way: the generator's own quality
    names ("minor7", "halfDiminished7"), the detector's template names ("Min7", "HalfDim7"), and
    the short forms a caller or a user types ("m", "min", "dim", "m7", "m7b5", "maj7", "7").

    Names compare case-insensitively after trimming, so "Minor", "minor" and "MINOR" are one
    chord and a minor chord never gets a major third. The shorthand "M", "M7" and "M9" alone keeps
    its conventional upper-case meaning (major), since case-folding would turn it minor. */
class ChordTypeVocabulary
{
public:
    ChordTypeVocabulary() = delete;

    /** One chord type: semitones above the root, ascending (a ninth is 14, not 2). */
    struct Entry
    {
        const char* name;
        std::array<int, 6> intervals;
        int size;
    };

    /** The entry for `type`, or nullptr for a name the vocabulary does not know. */
    static const Entry* find (const juce::String& type);

    /** The interval of the chord's third (or of the tone that stands in for it in a suspended
        chord) above its root: 3 for minor and diminished chords, 4 for major, augmented and
        unknown ones, 2 or 5 for "sus2" and "sus4". */
    static int thirdOf (const juce::String& type);
};
