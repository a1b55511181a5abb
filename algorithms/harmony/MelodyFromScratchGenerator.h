#pragma once

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/ScaleInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A melody clip without any input MIDI: a library interval pattern (MelodyLibrary) walked from a
    start note near the key's root, every note kept in the mode's scale and within MIDI notes 48
    to 84, note lengths drawn from a weighted profile and grouped into phrases with rests. The
    panels turn the buffer into a "melody-pattern" generation.

    Static and stateless; the caller's juce::Random advances. */
class MelodyFromScratchGenerator
{
public:
    MelodyFromScratchGenerator() = delete;

    /** The most bars one clip holds, as long as the longest input an algorithm takes; a count
        beyond it is cut to it rather than overflowing the tick arithmetic. */
    static constexpr int maximumBars = AlgorithmFileIO::maximumInputBars;

    /** Note-on/note-off pairs timed in samples (480 ticks a quarter note, 1920 a bar), at most
        seven notes a bar. `modeName` is read as ChordMarkovLibrary::modeFromString reads it;
        `noteLengthName` "Short", "Medium", "Long" or anything else (mixed); `phrasingName`
        "Tight", "Natural", "Loose" or anything else (no phrases). Empty, with nothing drawn, when
        bpm or sampleRate is not above 0; empty when numBars is not above 0. */
    static juce::MidiBuffer generate (int keyIndex,
                                      const juce::String& modeName,
                                      const juce::String& noteLengthName,
                                      const juce::String& phrasingName,
                                      int numBars,
                                      double bpm,
                                      double sampleRate,
                                      juce::Random& random);

    /** The nearest pitch of the scale: the pitch itself, else one semitone up, one down, two up,
        ... up to six; the pitch unchanged when none is (or the scale has no intervals). */
    static int snapToScale (int pitch, const MidiAlgorithms::ScaleInfo& scale);
};
