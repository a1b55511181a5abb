#pragma once

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/harmony/ChordMarkovLibrary.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A chord clip without any input MIDI: one chord per four-beat bar, its degree drawn from the
    genre and mood chain of ChordMarkovLibrary, voiced in the middle register and laid out by a
    rhythm pattern (fixed, or chosen bar by bar from the genre's palette with "Mixed"), optionally
    humanised. The panels turn the buffer into a "chord-markov" generation.

    Static and stateless apart from the constant palettes; every random number comes from the
    caller's juce::Random, which advances. */
class ChordFromScratchGenerator
{
public:
    ChordFromScratchGenerator() = delete;

    /** The most bars one clip holds, as long as the longest input an algorithm takes; a count
        beyond it is cut to it rather than overflowing the tick arithmetic. */
    static constexpr int maximumBars = AlgorithmFileIO::maximumInputBars;

    /** The clip as note-on/note-off pairs timed in samples at `bpm` and `sampleRate` (480 ticks a
        quarter note, 1920 a bar). Empty, with nothing drawn, when numBars, bpm or sampleRate is
        not above 0. `keyIndex` is the key's root pitch class; a mode or genre outside its
        enumeration reads as minor or House. */
    static juce::MidiBuffer generate (int keyIndex,
                                      ChordMarkovLibrary::ScaleMode mode,
                                      MusicGenre::Genre genre,
                                      ChordMarkovLibrary::Mood mood,
                                      int numBars,
                                      const juce::String& rhythm,
                                      const juce::String& complexity,
                                      double bpm,
                                      double sampleRate,
                                      juce::Random& random,
                                      const juce::String& genreName,
                                      bool humanize);

    /** The rhythm pattern of one bar: `rhythm` itself unless it is "Mixed", in which case one of
        the four patterns of the genre's palette ("House" for an unknown genre name), another one
        than `previousPattern` when the first pick repeats it. */
    static juce::String resolveBarPattern (const juce::String& rhythm,
                                           const juce::String& genreName,
                                           const juce::String& previousPattern,
                                           juce::Random& random);
};
