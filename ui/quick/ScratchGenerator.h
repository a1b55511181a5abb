#pragma once

#include "algorithms/common/MusicGenre.h"
#include "algorithms/harmony/ChordMarkovLibrary.h"
#include "ui/quick/ScratchChoices.h"
#include "ui/quick/ScratchResult.h"

#include <vector>

/** The create overlay's generation step: the choices of one tab become one or several clips made
    from nothing, named, with their tempo, length and the parameters used.

    Chords: one clip from the chord generator, or, for a count of two or more, up to count
    distinct progressions (the same degrees in the same order are drawn again at most count x 3
    times in all), each rendered by ScratchProgressionRenderer. Melodies: one generator run per
    clip, up to count x 3 runs, empty clips dropped.

    Pure: no window, no processor, no file; every random number comes from the caller's
    juce::Random, so a seeded one gives the same clips again. */
class ScratchGenerator
{
public:
    ScratchGenerator() = delete;

    /** The sharp note name of the key index modulo 12 ("C", "C#", ... "B"). */
    static juce::String keyName (int keyIndex);

    /** The first three characters of the mode text ("Maj", "Min", "Dor", ...). */
    static juce::String modeTag (const juce::String& mode);

    /** Four beats a bar at `bpm`, in seconds; 0 when `bpm` is not above 0. */
    static double lengthSeconds (int bars, double bpm) noexcept;

    /** "7ths", "9ths" for RnB, "triads" for Trap, unless the mood asks for ninths or triads. */
    static juce::String chordComplexity (MusicGenre::Genre genre, ChordMarkovLibrary::Mood mood);

    /** The log line of a chords click. */
    static juce::String describe (const ScratchChoices::Chords& choices);

    /** The log line of a melody click. */
    static juce::String describe (const ScratchChoices::Melody& choices);

    /** The clips of a chords click, numbered "#1", "#2", ... without gaps for a count above 1. */
    static std::vector<ScratchResult> makeChords (const ScratchChoices::Chords& choices, double bpm, double sampleRate,
                                                  juce::Random& random);

    /** The clips of a melody click, named like the chords' with the note length for the genre. */
    static std::vector<ScratchResult> makeMelodies (const ScratchChoices::Melody& choices, double bpm, double sampleRate,
                                                    juce::Random& random);

    /** The parameter objects the clips carry (properties in a fixed order). */
    static juce::var chordParameters (const ScratchChoices::Chords& choices, const juce::String& complexity);
    static juce::var melodyParameters (const ScratchChoices::Melody& choices);
};
