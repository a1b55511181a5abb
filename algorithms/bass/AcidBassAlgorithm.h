#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>
#include <vector>

/** Replaces the notes of every melodic or chordal track by a generated acid bass line: a
    two-bar phrase on a sixteenth grid, with slides and accents, repeated over the track's length.
    Registered under "acidbass".

    Every run keeps its settings in an AcidParams record of its own, so one object may serve
    several requests at once. */
class AcidBassAlgorithm : public BaseAlgorithm
{
public:
    /** One chord supplied by the caller. */
    struct PrecomputedChord
    {
        int root = 0;           ///< pitch class 0 to 11
        juce::String type;
        double startTime = 0.0; ///< seconds from the loop start at the chord tempo
        double endTime = 0.0;
    };

    /** The settings of one run. */
    struct AcidParams
    {
        juce::String melodySource = "Patterns";   ///< "Patterns": library patterns; anything else: chord tones
        juce::String accentPattern = "Classic 303";
        int slideAmount = 30;                     ///< percent, 0 to 100
        double noteDensity = 0.5;                 ///< 0 to 1
        int phraseBars = 2;
        int baseOctave = 2;
        int maxPoolPitchClasses = 4;
        std::vector<PrecomputedChord> precomputedChords; ///< in time order; replace chord detection
        double chordTempo = 0.0;                  ///< BPM of the supplied chord times
    };

    /** One chord span of a track's chord context, in ticks of the input file. */
    struct ChordInfo
    {
        int root = 0;          ///< pitch class 0 to 11
        juce::String type;     ///< "Major" for inferred chords
        int startTick = 0;
        int endTick = 0;       ///< exclusive
    };

    /** The accented sixteenth steps (0 to 15) of a bar, by "accentPattern". */
    static const std::map<juce::String, std::vector<int>> ACCENT_PATTERNS;

    AcidBassAlgorithm() = default;

    juce::String getName() const override { return "acidbass"; }
    juce::String getDisplayName() const override { return "Acid Pattern Generator"; }
    juce::String getFileTag() const override { return "AcidBass"; }
    juce::String getInfoText() const override { return "Generate TB-303 style acid basslines"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** One result per variant: "Acid" for a single one, else "Acid1", "Acid2", ... Variant i
        (from 0) draws from the run seed XOR i * 0x9E3779B97F4A7C15, or from a clock seed XOR
        i * 0x9E3779B9 when the run seed is 0. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for; values outside their ranges are clamped, and
        supplied chords without a usable span are left out. */
    static AcidParams readParams (const juce::var& values);

    /** One variant: every melodic or chordal track becomes an acid line. `usedPatternNames` is
        shared by the variants and tracks of one request, so that each line takes a library
        pattern not used before until all are used. */
    Result processAcidBass (const juce::File& inputMidiFile,
                            const juce::File& outputDir,
                            const AcidParams& params,
                            MidiAlgorithms::RandomGenerator& random,
                            juce::StringArray& usedPatternNames) const;

    /** The chord context of a track: the supplied chords, else detected chords, else one chord
        per bar from the most frequent pitch class, else one chord over the whole track. */
    static std::vector<ChordInfo> buildChordContext (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                     int lengthTicks,
                                                     int ticksPerQuarter,
                                                     const AcidParams& params);

    /** The track length rounded up to whole four-beat bars, at least one bar. */
    static int roundUpToBar (int lengthTicks, int ticksPerQuarter) noexcept;

private:
    /** One track of a variant turned into an acid line; nothing for a drum track or a track
        without notes, which the variant keeps as it is. */
    static std::optional<juce::MidiMessageSequence> acidTrack (const juce::MidiMessageSequence& track,
                                                               int ticksPerQuarter,
                                                               const AcidParams& params,
                                                               MidiAlgorithms::RandomGenerator& random,
                                                               juce::StringArray& usedPatternNames);

    juce::uint64 variantSeed (const juce::File& inputMidiFile, juce::uint64 runSeed, int index) const;
};
