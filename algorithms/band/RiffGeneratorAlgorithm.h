#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <map>
#include <vector>

/** Turns a phrase into short rhythmic riffs made of the pitches that sound longest in each bar
    (its chord tones), after one of five fixed recipes. Registered under "riffgenerator"; the band
    arranger owns an instance for its Motif track.

    Holds no state, so one object may serve several runs at once. */
class RiffGeneratorAlgorithm : public BaseAlgorithm
{
public:
    /** One riff recipe. */
    struct VariantPreset
    {
        int aNoteCount = 2;      ///< notes of an "A" bar
        int bNoteCount = 2;      ///< notes of a "B" bar (any character but "A" and "_")
        const char* arrangement; ///< bar form, for example "A_BA"; "_" is a silent bar
        int contour = 0;         ///< 0 ascending, 1 descending, 2 arch, 3 alternating
        int rhythm = 0;          ///< onset grid 0 to 3
        int noteLength = 0;      ///< 1: eighth notes; anything else: sixteenths
    };

    /** Bar index -> up to four chord-tone pitches, ascending. */
    using ChordTones = std::map<int, std::vector<int>>;

    RiffGeneratorAlgorithm() = default;

    juce::String getName() const override { return "riffgenerator"; }
    juce::String getDisplayName() const override { return "Riff Generator"; }
    juce::String getFileTag() const override { return "Riff"; }
    juce::String getInfoText() const override { return "Generate rhythmic chord-tone riffs"; }
    int getExpectedVariantCount() const override { return 5; }
    bool requiresParameters() const override { return true; }

    /** Up to five results, labelled "Riff1", "Riff2", ... A single riff takes a preset drawn
        from the run seed (a clock seed when it is 0); several take presets 0, 1, ... in order. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The five recipes. */
    static const std::vector<VariantPreset>& getPresets();

    /** One riff with `preset` over `numBars` bars (0: as many as the input's notes span),
        written with the suffix variantIndex + 1. The label is left empty. */
    Result generateVariant (const juce::File& inputMidiFile,
                            const juce::File& outputDir,
                            const VariantPreset& preset,
                            int numBars,
                            int variantIndex) const;

    /** The chord tones of every bar in which a note starts: the four pitches with the longest
        total duration starting in the bar (ties to the lower pitch), ascending. */
    static ChordTones detectChordTones (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerBar);

    /** The riff's notes over `bars` bars. */
    static std::vector<MidiAlgorithms::NoteEvent> buildRiff (const ChordTones& tones,
                                                             const VariantPreset& preset,
                                                             int bars,
                                                             int ticksPerQuarter);
};
