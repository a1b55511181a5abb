#pragma once

#include "algorithms/harmony/ChordMarkovLibrary.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Renders a chord progression the create overlay drew itself, bar by bar, exactly as the chord
    generator renders the progression it draws on its own, so distinct progressions sound like a
    single clip: one diatonic chord per four-beat bar in the middle register, laid out by the
    bar's rhythm pattern, with Vary humanised.

    The random numbers are drawn in a fixed order, per bar: the bar's pattern (with Vary on or
    the rhythm "Mixed"), the rhythm variant (Vary on), then per note the onset's offset (a new
    onset off the bar's first tick) before the note's velocity (Vary on). No draw is made
    otherwise. Stateless; the caller's juce::Random advances. */
class ScratchProgressionRenderer
{
public:
    ScratchProgressionRenderer() = delete;

    /** What the progression is rendered with. */
    struct Style
    {
        int keyIndex = 0; ///< the key's root pitch class
        ChordMarkovLibrary::ScaleMode mode = ChordMarkovLibrary::minor;
        juce::String complexity { "7ths" }; ///< "triads", "7ths" or "9ths"
        juce::String rhythm;                ///< a pattern name, or "Mixed"
        juce::String genreName;             ///< picks the "Mixed" palette
        bool vary = false;
    };

    /** One bar per degree (0 to 6), note-on/note-off pairs timed in samples at `bpm` and
        `sampleRate` (480 ticks a quarter note, 1920 a bar). Empty when there is no degree or
        the tempo or rate is not above 0. */
    static juce::MidiBuffer render (const std::vector<int>& degrees, const Style& style, double bpm, double sampleRate,
                                    juce::Random& random);

    /** Vary's humanising of one bar's notes, in note order: onsets off the bar's first tick move
        by -15 to +15 ticks (notes struck together together), never out of the bar; lengths stay
        inside the clip, which ends at `clipEnd`; velocities move by -12 to +12 within 40 to 127. */
    static void humaniseBar (std::vector<MidiAlgorithms::NoteEvent>& notes, int barStart, int clipEnd, juce::Random& random);
};
