#pragma once

#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <vector>

/** The first-order Markov chain behind the Markov melody variation: every note of a track is a
    state (pitch, time to the next onset, velocity change, duration class, eighth of the bar), the
    table learns which states follow which, and a walk over it writes a new melody in the source's
    own rhythm, weighted towards the key, away from recent repetitions, with a temperature and a
    nucleus cut, and steered to a cadence at its end. Stateless: every draw comes from the
    caller's generator, in a fixed order. */
class MarkovChainModel
{
public:
    MarkovChainModel() = delete;

    /** The settings of one variant. */
    struct MarkovParams
    {
        double creativity = 0.45;        ///< 0 to 0.9; the chance of a random jump is 0.3 times this
        double filterStrength = 0.0;     ///< 0 switches the filter stage off
        juce::String filterType { "random" };
        bool preserveRhythm = true;      ///< generated notes take start, length and channel from the source
        double temperature = 0.9;
        double topP = 0.9;
        double repetitionPenalty = 1.2;
        double tonalityStrength = 0.35;  ///< 0 ignores the key; 0.7 leans on it hardest
        double lengthVariation = 0.15;
    };

    /** One note as the chain sees it; ordered field by field. */
    struct MarkovState
    {
        int pitch = 0;
        int interval = 0;      ///< ticks from this note's start to the next one's
        int velocityDelta = 0; ///< velocity minus the previous note's, -64 to 64
        juce::uint8 durationClass = 0;
        juce::uint8 barPosition = 0;

        bool operator< (const MarkovState& other) const noexcept;
        bool operator== (const MarkovState& other) const noexcept;
    };

    /** One successor of a state: the successor note as a state of its own, and its share of the
        state's observed successions. */
    struct Transition
    {
        MarkovState next;
        double probability = 0.0;
    };

    /** Every state met, with its successors in the order they were first met. */
    using TransitionTable = std::map<MarkovState, std::vector<Transition>>;

    /** The key of a note list. */
    struct KeyInfo
    {
        int tonic = 0;
        bool isMajor = true;
        std::array<int, 7> scale {}; ///< pitch classes of the scale on the tonic

        bool isTriadTone (int pitchClass) const noexcept;
        bool isScaleTone (int pitchClass) const noexcept;
    };

    /** A candidate end of the generated phrase. */
    struct PhrasePoint
    {
        unsigned int index = 0; ///< a position in the source note list
        double weight = 0.0;
        int type = 0;
    };

    /** The most recent pitches a walk has written, the newest last. */
    static constexpr size_t historyLength = 12;

    /** 0 up to a sixteenth, 1 up to an eighth, 2 up to a quarter, 3 longer. */
    static juce::uint8 durationClass (int durationTicks, int ticksPerQuarter) noexcept;

    /** Which eighth (0-7) of its four-beat bar a start tick falls in. */
    static juce::uint8 barPosition (int startTick, int ticksPerQuarter) noexcept;

    /** The chain of `notes` (at least two, in list order). */
    static TransitionTable buildTransitionTable (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerQuarter);

    /** The key estimate of `notes` (always judged at 480 ticks per quarter note). */
    static KeyInfo detectKey (const std::vector<MidiAlgorithms::NoteEvent>& notes);

    /** The candidate phrase ends of `source`, in the order the length rule weighs them. */
    static std::vector<PhrasePoint> phrasePoints (const std::vector<MidiAlgorithms::NoteEvent>& source, int ticksPerQuarter);

    /** A new melody walked from `source`'s first note (moved to tick 0) over `table`; every note
        keeps the start, length and channel of the source note at its position, and its pitch stays
        within the source's range. */
    static std::vector<MidiAlgorithms::NoteEvent> generateMarkovSequence (const std::vector<MidiAlgorithms::NoteEvent>& source,
                                                                         const TransitionTable& table,
                                                                         const MarkovParams& params,
                                                                         int ticksPerQuarter,
                                                                         MidiAlgorithms::RandomGenerator& random);

    /** One of `transitions` (not empty), weighted by probability, key fit and repetition, shaped by
        the temperature and cut to the nucleus of `params.topP`. */
    static const Transition& chooseWeightedRandomWithTonality (const std::vector<Transition>& transitions,
                                                               const std::vector<int>& history,
                                                               const KeyInfo& key,
                                                               const MarkovParams& params,
                                                               MidiAlgorithms::RandomGenerator& random);
};
