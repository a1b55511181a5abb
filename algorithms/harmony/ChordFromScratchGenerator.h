#pragma once

#include "algorithms/harmony/ChordMarkovLibrary.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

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
    static juce::MidiBuffer generate (int keyIndex, ChordMarkovLibrary::ScaleMode mode, MusicGenre::Genre genre,
                                      ChordMarkovLibrary::Mood mood, int numBars, const juce::String& rhythm,
                                      const juce::String& complexity, double bpm, double sampleRate, juce::Random& random,
                                      const juce::String& genreName, bool humanize);

    /** Renders chosen degrees (0 to 6, one bar each) as generate() renders the ones it draws, with
        the same draws in the same order: per bar the pattern (with `humanize` or the rhythm
        "Mixed"), the rhythm variant (with `humanize`), then humaniseBar()'s. Empty when there is
        no degree or bpm or sampleRate is not above 0. */
    static juce::MidiBuffer renderProgression (const std::vector<int>& degrees, int keyIndex, ChordMarkovLibrary::ScaleMode mode,
                                               const juce::String& rhythm, const juce::String& complexity, const juce::String& genreName,
                                               bool humanize, double bpm, double sampleRate, juce::Random& random);

    /** Humanising of one bar's notes, in note order: onsets off the bar's first tick move by -15
        to +15 ticks (notes struck together together), never out of the bar; lengths stay inside
        the clip, which ends at `clipEnd`; velocities move by -12 to +12 within 40 to 127. */
    static void humaniseBar (std::vector<MidiAlgorithms::NoteEvent>& notes, int barStart, int clipEnd, juce::Random& random);

    /** The rhythm pattern of one bar: `rhythm` itself unless it is "Mixed", in which case one of
        the four patterns of the genre's palette ("House" for an unknown genre name), another one
        than `previousPattern` when the first pick repeats it. */
    static juce::String resolveBarPattern (const juce::String& rhythm, const juce::String& genreName, const juce::String& previousPattern,
                                           juce::Random& random);
};
