#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/melody/MelodyAnalysisTypes.h"

/** The analysis-driven melody variation: every track is read for its content (melody, chords or
    both), its chords, key, scale and contour, and one of seven strategies (a melodic answer,
    chord variations, held chords, contour-aware chords, a mixed continuation, or one of eight
    techniques of melodic development) rewrites its notes; drum tracks are only humanised.
    Registered under "melodyvariationy".

    Every run keeps its settings (the supplied chords among them) in a RunSettings record of its
    own, so one object may serve several requests at once. The run seed is not read: each
    variant is seeded from the clock, the input path and the file tag. */
class MelodyVariationYAlgorithm : public BaseAlgorithm
{
public:
    using PrecomputedChord = MelodyAnalysisTypes::PrecomputedChord;
    using ChordInfo = MelodyAnalysisTypes::ChordInfo;
    using ChordDetection = MelodyAnalysisTypes::ChordDetection;
    using AnalysisResult = MelodyAnalysisTypes::AnalysisResult;

    /** The settings of one run. */
    struct RunSettings
    {
        double intensity = 50.0;                      ///< 0 to 100
        juce::String rhythm { "Preserve" };
        juce::String tonality { "In Key" };
        std::vector<PrecomputedChord> precomputedChords;
        double chordTempo = 0.0;                      ///< BPM of the supplied chord times

        /** "subtle" up to 33, "moderate" up to 66, else "strong". */
        juce::String intensityLabel() const;
        bool preserveRhythm() const { return rhythm == "Preserve"; }
        /** Every pitched note of the result is pulled into the track's scale. */
        bool keepsInKey() const { return tonality == "In Key"; }
    };

    MelodyVariationYAlgorithm() = default;

    juce::String getName() const override { return "melodyvariationy"; }
    juce::String getDisplayName() const override { return "Melody Variation Y"; }
    juce::String getFileTag() const override { return "MelodyVariationY"; }
    juce::String getInfoText() const override { return "Generate natural melodic variations inspired by your melodies"; }
    int getExpectedVariantCount() const override { return 3; }

    /** One result per variant ("v1_moderate", "v2_moderate", ... at the default intensity), failed ones included; an empty list
        for a count of 0 or less. Reads "intensity", "rhythm", "tonality" and, with "chordTempo",
        "precomputedChords". */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for. */
    static RunSettings readSettings (const juce::var& values);

    /** The run of one variant: every random number comes from `random`, shared by the tracks in
        track order. */
    Result processVariant (const juce::File& inputMidiFile,
                           const juce::File& outputDir,
                           const juce::String& variantLabel,
                           MidiAlgorithms::RandomGenerator& random,
                           const RunSettings& settings) const;

    /** The strategy for a track with notes, by its analysis, the intensity label and the draw `r`. */
    static juce::String chooseStrategy (const AnalysisResult& analysis, const juce::String& intensityLabel, double r);

    /** The new notes of a pitched track with notes. */
    static std::vector<MidiAlgorithms::NoteEvent> varyNotes (const MidiAlgorithms::MidiPattern& pattern,
                                                            const RunSettings& settings,
                                                            MidiAlgorithms::RandomGenerator& random);

    /** A drum track's notes humanised: velocities always, and without a preserved rhythm some
        notes left out and onsets moved. */
    static std::vector<MidiAlgorithms::NoteEvent> humaniseDrums (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                const juce::String& intensityLabel,
                                                                bool preserveRhythm,
                                                                MidiAlgorithms::RandomGenerator& random);
};
