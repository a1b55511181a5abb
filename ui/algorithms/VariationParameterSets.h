#pragma once

#include "ui/algorithms/AlgorithmEditorSnapshot.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The parameter objects of a varying card: one per result, differing only in the parameters
    whose Vary switch is on. Set 0 keeps the user's current values; sliders are spread over a
    band of a quarter of their value either side, inside the slider's range, the user's value
    taking the place of the band's nearest point; lists and chips take
    the current choice first and then the editor's other items in random order; a switch
    alternates, starting from its current state.
*/
class VariationParameterSets
{
public:
    /** A draw in 0 .. upperExclusive - 1. Empty: a freshly seeded juce::Random per varied parameter. */
    using RandomSource = std::function<int (int upperExclusive)>;

    /** `count` new objects (count below 1 gives one), copies of `base` with the varied keys of
        `card` set per set and "variationCount" 1. Nested values such as "precomputedChords" are
        shared, not duplicated. */
    static std::vector<juce::var> generate (const AlgorithmEditorSnapshot::Card& card, const juce::var& base, int count,
                                            const RandomSource& random = {});

    /** `count` values: the current one (brought into the range) first, then the others of an even
        band from v - v/4 to v + v/4, cut at the range, in ascending order; the band's point
        nearest to v is the one v replaces. */
    static std::vector<float> spread (float current, int count, float minimum, float maximum);

    /** `count` item indexes: `current` first, then the other indexes shuffled, then `current`
        again while more are wanted. */
    static std::vector<int> choiceIndexes (int current, int numItems, int count, const RandomSource& random);

    /** `count` alternating states starting with `first`. */
    static std::vector<bool> alternation (bool first, int count);
};
