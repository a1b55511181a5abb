#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/ChordSegment.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

/** Writes a bass line under an input phrase of chords, in one of seven styles, three results per
    request by default. Registered under "bassfromchord"; the band arranger owns an instance of
    its own.

    Every run keeps its settings in a Settings record of its own, so one object may serve several
    requests at once. */
class BassFromChordAlgorithm : public BaseAlgorithm
{
public:
    /** The styles, as numbered by the "pattern" parameter. */
    enum Style
    {
        rootStyle = 0,
        walkingStyle = 1,
        lowestStyle = 2,
        rolling8thStyle = 3,
        rolling16thStyle = 4,
        tamrixStyle = 5,
        pitchBenderStyle = 6
    };

    /** One supplied chord span in seconds from the loop start, at the chord tempo. */
    struct PrecomputedBoundary
    {
        double start = 0.0;
        double end = 0.0;
    };

    /** One chord span of a track. */
    struct ChordGroup
    {
        int startTick = 0;
        std::vector<MidiAlgorithms::NoteEvent> notes; ///< the track's notes starting in the span, in pattern order; never empty
        int longestDuration = 0;                      ///< the largest duration among `notes`
        int endTick = 0;                              ///< first tick after the span
        int rootHint = -1;                            ///< root pitch class from chord detection, or -1
    };

    /** The settings of one run, read from the parameter object. */
    struct Settings
    {
        int style = rootStyle;
        double density = 0.5;       ///< 0 to 1
        int octave = 1;             ///< octave number of the lowest bass note, 0 to 8
        bool octaveEnabled = true;  ///< false: no octave placement or folding
        int slideDensity = -1;      ///< Tamrix slide chance in percent, 0 to 100; -1 when not given
        std::vector<PrecomputedBoundary> boundaries; ///< ascending, non-overlapping
        double chordTempo = 0.0;    ///< BPM of the boundary times; 0 without boundaries
        bool alternateRolling = false; ///< "Rolling": odd variants Rolling 8th, even ones Rolling 16th
    };

    /** What the style makers and the post-processing need of one variant. */
    struct BassGenerationParams
    {
        int style = rootStyle;
        double density = 0.5;
        int ticksPerQuarter = 480;
        int octave = 1;
        bool octaveEnabled = true;
        int slideDensity = -1;
    };

    BassFromChordAlgorithm() = default;

    juce::String getName() const override { return "bassfromchord"; }
    juce::String getDisplayName() const override { return "Bass from Chord"; }
    juce::String getFileTag() const override { return "BassFromChord"; }
    juce::String getInfoText() const override { return "Extract bass notes from chord progressions"; }
    int getExpectedVariantCount() const override { return 3; }

    /** One result per variant, in order; an empty list for a count of 0 or less. Reads
        "pattern", "density" (percent), "octave", "octaveEnabled", "slideDensity" and, with
        "chordTempo", "precomputedChords". Variant i (from 1) draws from the run seed (or a clock
        seed when it is 0) XOR i * 0x9E3779B97F4A7C15. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for. Unreadable numbers read as 0; densities,
        octaves and slide densities outside their ranges are clamped; supplied chord spans that
        are incomplete, not finite or empty are left out, and the rest are put in time order
        without overlaps. */
    static Settings readSettings (const juce::var& values);

    /** The run of one variant with the given settings, label and generator. */
    Result processVariant (const juce::File& inputMidiFile,
                           const juce::File& outputDir,
                           const juce::String& label,
                           MidiAlgorithms::RandomGenerator& generator,
                           const Settings& settings) const;

    /** The bass notes of one track (and, through `pitchBends`, its bend events) for the chord
        groups, in the style of `params`, post-processing included. */
    static std::vector<MidiAlgorithms::NoteEvent> generateBassLine (const std::vector<ChordGroup>& groups,
                                                                    const BassGenerationParams& params,
                                                                    MidiAlgorithms::RandomGenerator& generator,
                                                                    std::vector<MidiAlgorithms::PitchBendEvent>& pitchBends);

    /** Chord groups from supplied spans: each catches the notes that start inside it; a span that
        catches none makes no group. Root hints are -1. */
    static std::vector<ChordGroup> groupsFromBoundaries (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                         const std::vector<PrecomputedBoundary>& boundaries,
                                                         double chordTempo,
                                                         int ticksPerQuarter);

    /** Chord groups from detected segments, each with the segment's root as its hint. */
    static std::vector<ChordGroup> groupsFromSegments (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                       const std::vector<MidiAlgorithms::ChordSegment>& segments);

    /** The note taken as the chord's root (all fields 0 for an empty list). */
    static MidiAlgorithms::NoteEvent estimateRootNote (const std::vector<MidiAlgorithms::NoteEvent>& notes, int rootHint);

    /** The bass pitch (28 to 60) for a chord after a bass note of `previousPitch`. */
    static int chooseBassPitch (const std::vector<MidiAlgorithms::NoteEvent>& notes, int previousPitch, bool preferRoot, int rootHint);

    /** Onset ticks inside the group's span for a density, ascending and distinct. */
    static std::vector<int> buildDensityRhythmGrid (const ChordGroup& group,
                                                    double density,
                                                    int ticksPerQuarter,
                                                    MidiAlgorithms::RandomGenerator& generator);

    /** The Root and Pitch Bender notes. */
    static std::vector<MidiAlgorithms::NoteEvent> extractRootNotes (const std::vector<ChordGroup>& groups,
                                                                    const BassGenerationParams& params,
                                                                    MidiAlgorithms::RandomGenerator& generator);

    /** The Tamrix Style notes. */
    static std::vector<MidiAlgorithms::NoteEvent> createTamrixBass (const std::vector<ChordGroup>& groups,
                                                                    const BassGenerationParams& params,
                                                                    MidiAlgorithms::RandomGenerator& generator);

private:
    /** One track of a variant as a bass line; nothing for a drum track or a track in which no
        chord is found, which the variant keeps as it is. */
    static std::optional<juce::MidiMessageSequence> bassTrack (const juce::MidiMessageSequence& track,
                                                               int ticksPerQuarter,
                                                               MidiAlgorithms::RandomGenerator& generator,
                                                               const Settings& settings);

    juce::uint64 baseSeed (const juce::File& inputMidiFile, juce::uint64 runSeed) const;
};
