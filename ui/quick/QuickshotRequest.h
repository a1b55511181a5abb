#pragma once

#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/GenerateRequestPlan.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

/** The one request an Easy tab click sends: the algorithm id for the input type and action, and
    its parameter object, filled from the tab's choices (some values drawn at random).

    A plain function of its arguments: the panel reads its controls into Choices at the click,
    and the random draws come from the source it is given, so a test can fix them.
*/
class QuickshotRequest
{
public:
    /** A draw in 0 .. upperExclusive - 1. */
    using RandomSource = std::function<int (int upperExclusive)>;

    enum InputType
    {
        chordsInput = 0,
        melodyInput = 1
    };

    enum Action
    {
        changeAction = 0,   ///< Change Chords / Change Melody
        generateAction = 1, ///< Generate Melody (chords input) / Generate Chords (melody input)
        bassAction = 2      ///< Generate Bassline
    };

    /** The tab's choices at the click: the chip rows' texts or indexes and the sliders' values. */
    struct Choices
    {
        int inputType = chordsInput;
        int action = changeAction;
        int variationCount = 1;

        juce::String variationType { "Shuffle" };
        juce::String melodySource { "Patterns" };
        juce::String phrasing { "None/Legato" };
        int melodyAlgorithmIndex = 0; ///< 0 "Variation Markov", any other "Variation Y"
        juce::String tonality { "In Key" };
        juce::String complexity { "Triad (3)" };
        juce::String rhythm { "Sustained" };
        int bassTypeIndex = 0; ///< 0 "Root notes", any other "Melodic"
        juce::String bassStyle { "Root" };

        int chordVariationAmount = 50;
        int melodyDensity = 50;
        int noteLength = 60;
        int melodyVariationAmount = 50;
        int bassDensity = 50;
    };

    /** The loop region the request reads, in seconds on the roll's timeline, and the tempo its
        chord times are at. */
    struct Loop
    {
        double start = 0.0;
        double end = 0.0;
        double chordTempo = 120.0;

        double getLengthSeconds() const noexcept { return end - start; }

        /** A loop the algorithms can be asked to fill: finite and longer than zero. */
        bool isUsable() const noexcept;
    };

    /** The request for `choices` over `loop`, with the chord lane's chords clipped to the loop;
        nothing when the loop is not usable (no request may ask for an empty loop). */
    static std::optional<GenerateRequestPlan::Request> build (const Choices& choices, const std::vector<AlgorithmInput::Chord>& chords,
                                                              const Loop& loop, const RandomSource& random = {});

    /** Adds the bassline action's id to `ids` and its properties to `params`. */
    static void buildBasslineParams (juce::StringArray& ids, juce::DynamicObject& params, const Choices& choices,
                                     const RandomSource& random);

    /** The chords that overlap the loop by more than 0.1 ms, clipped to it, times from its start;
        void when none does. */
    static juce::var precomputedChords (const std::vector<AlgorithmInput::Chord>& chords, const Loop& loop);

    /** The framework's shared generator, as the tab draws by default. */
    static RandomSource systemRandom();
};
