#pragma once

#include "ui/algorithms/AlgorithmEditorSnapshot.h"

#include <juce_core/juce_core.h>

/** Builds the parameter objects of algorithm requests from the editors' snapshot: the keys of
    each card in the form the algorithms compare, then the keys every request carries. */
class AlgorithmRequestParameters
{
public:
    /** The order in which cards write their keys into a joint object. */
    static const juce::StringArray& getWritingOrder();

    /** A slider value truncated toward zero, in decimal digits ("50", "-3"). */
    static juce::String toWholeNumberText (double value);

    /** A slider value with exactly two decimals, rounded half up on the magnitude ("0.50"). */
    static juce::String toTwoDecimalText (double value);

    /** The value `parameter` is handed on with: list and chip texts as they are, sliders as
        whole-number text (or two decimals for a fractional step), switches as "true"/"false",
        integers as integers. */
    static juce::var toRequestValue (const AlgorithmEditorSnapshot::Parameter& parameter);

    /** Writes the card's keys (and the keys derived from them, such as "octaveEnabled"). */
    static void writeCardKeys (juce::DynamicObject& target, const AlgorithmEditorSnapshot::Card& card);

    /** Writes "variationCount", the chords ("precomputedChords", "chordTempo", only when at least
        one chord lies in the loop) and "loopDurationSeconds". */
    static void writeCommonKeys (juce::DynamicObject& target, int variationCount, const AlgorithmInput& input);

    /** Replaces "precomputedChords" and "chordTempo" with those of `input` (removed when none). */
    static void writeChords (juce::DynamicObject& target, const AlgorithmInput& input);

    /** The chord lane clipped to the loop region: chords overlapping it by more than 0.0001 s,
        times in seconds from the loop start. */
    static juce::Array<juce::var> clipChordsToLoop (const AlgorithmInput& input);

    /** A new object with one card's keys and the common keys. */
    static juce::var forCard (const AlgorithmEditorSnapshot::Card& card, const AlgorithmEditorSnapshot& snapshot);

    /** A new object with the keys of every selected card, in writing order, and the common keys. */
    static juce::var forSelectedCards (const AlgorithmEditorSnapshot& snapshot);

    /** True when two selected cards hand on a value under the same key ("density", "tonality"). */
    static bool selectedCardsShareKeys (const AlgorithmEditorSnapshot& snapshot);
};
