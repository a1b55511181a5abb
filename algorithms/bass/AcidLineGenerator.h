#pragma once

#include "algorithms/bass/AcidBassAlgorithm.h"

/** Turns the chord context of one track into the acid bass line that replaces its notes: a
    phrase of `phraseBars` bars on a sixteenth grid (onsets at chord starts plus random extra
    sixteenths, one note per onset from a library pattern or from chord tones, slides by overlap,
    accents), repeated over the track with small velocity changes. */
class AcidLineGenerator
{
public:
    AcidLineGenerator() = delete;

    using Notes = std::vector<MidiAlgorithms::NoteEvent>;
    using Context = std::vector<AcidBassAlgorithm::ChordInfo>;

    /** The range every note of the line lies in. */
    static constexpr int lowestPitch = 24;
    static constexpr int highestPitch = 60;

    /** The line over `lengthTicks` (a whole number of bars), sorted by start, every note ending
        at or before it. `context` must not be empty. */
    static Notes generate (const Context& context, int lengthTicks, int ticksPerQuarter, const AcidBassAlgorithm::AcidParams& params,
                           MidiAlgorithms::RandomGenerator& random, juce::StringArray& usedPatternNames);

    /** `pitch` moved by octaves into 24 to 60. */
    static int foldIntoRange (int pitch) noexcept;

    /** The phrase's onset ticks, ascending. */
    static std::vector<int> phraseOnsets (const Context& context, int phraseLength, int step, double density, int minimumOnsets,
                                          MidiAlgorithms::RandomGenerator& random);

    /** One note per onset from a library pattern, snapped to the minor pentatonic of the root. */
    static Notes patternNotes (const std::vector<int>& onsets, const Context& context, int step,
                               const AcidBassAlgorithm::AcidParams& params, MidiAlgorithms::RandomGenerator& random,
                               juce::StringArray& usedPatternNames);

    /** One note per onset from the chord roots and fifths. */
    static Notes chordToneNotes (const std::vector<int>& onsets, const Context& context, int step,
                                 const AcidBassAlgorithm::AcidParams& params, MidiAlgorithms::RandomGenerator& random);
};
