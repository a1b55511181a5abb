#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/melody/MarkovChainModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Makes new versions of the input phrase out of its own statistics: every track with two notes
    or more learns a first-order Markov chain, walks it again from its first note in its own
    rhythm, and may be thinned by a density filter; other tracks are copied. Registered under
    "melodyvariationmarkov".

    The object holds nothing: one run owns one generator, which every variant advances in turn,
    so several requests may share the object. */
class MelodyVariationMarkovAlgorithm : public BaseAlgorithm
{
public:
    using MarkovParams = MarkovChainModel::MarkovParams;
    using MarkovState = MarkovChainModel::MarkovState;
    using Transition = MarkovChainModel::Transition;
    using KeyInfo = MarkovChainModel::KeyInfo;
    using PhrasePoint = MarkovChainModel::PhrasePoint;

    MelodyVariationMarkovAlgorithm() = default;

    juce::String getName() const override { return "melodyvariationmarkov"; }
    juce::String getDisplayName() const override { return "Melody Variation Markov"; }
    juce::String getFileTag() const override { return "MelodyVariationMarkov"; }
    juce::String getInfoText() const override { return "Introduce melody variations based on statistical analysis"; }
    int getExpectedVariantCount() const override { return 3; }

    /** One result per variant ("v1", "v2", ...), failed ones included; an empty list for a count
        of 0 or less. Reads "variation", "tonality" and "density". */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for. */
    static MarkovParams readParams (const juce::var& values);

    /** One variant, written as one file; every draw advances `random`, the run's generator. */
    Result processVariant (const juce::File& inputMidiFile,
                           const juce::File& outputDir,
                           const MarkovParams& markovParams,
                           const juce::String& label,
                           MidiAlgorithms::RandomGenerator& random) const;

    /** The generated notes of one track (two notes or more, `table` not empty): the chain's walk,
        walked again more tamely or replaced by the lightly varied source when it came out too
        short, then thinned by the filter stage. */
    static std::vector<MidiAlgorithms::NoteEvent> generateTrack (const std::vector<MidiAlgorithms::NoteEvent>& source,
                                                                 const MarkovChainModel::TransitionTable& table,
                                                                 const MarkovParams& markovParams,
                                                                 int ticksPerQuarter,
                                                                 int trackIndex,
                                                                 MidiAlgorithms::RandomGenerator& random);

private:
    std::optional<juce::MidiMessageSequence> varyTrack (const juce::MidiMessageSequence& track,
                                                        int trackIndex,
                                                        int ticksPerQuarter,
                                                        const MarkovParams& markovParams,
                                                        MidiAlgorithms::RandomGenerator& random) const;
};
