#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/toolkit/ScaleInfo.h"
#include "algorithms/common/ParameterReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Turns the chords of every melodic track into a single-voice melody. The chords are supplied
    by the caller ("precomputedChords"), detected when the track plays chords, or inferred bar by
    bar from a melody. In pattern mode (the default) a library interval pattern is walked along a
    rhythm grid, following each chord change and locked to the best-fitting scale; in generated
    mode a two-bar motif is composed from chord tones and repeated. An optional phrasing pass then
    groups the notes into breathing phrases. Registered under "chord2melody"; the band arranger
    embeds an object of its own.

    Every run keeps its settings, the supplied chords among them, in a Chord2MelParams record of
    its own, so one object may serve several runs at once. The run seed is not read: each variant
    is seeded from the clock, the input path and the file tag. */
class Chord2MelodyAlgorithm : public BaseAlgorithm
{
public:
    /** One chord span handed in by the caller ("root", "type", "startTime" and "endTime" in
        seconds from the loop start at the chord tempo). */
    using PrecomputedChord = ParameterReader::SuppliedChord;

    /** One chord as both modes use it, in ticks of the input file. */
    struct ChordInfo
    {
        int root = 0;       ///< pitch class 0 to 11
        juce::String type;
        int startTick = 0;
        int endTick = 0;    ///< exclusive
    };

    /** The settings of one run. */
    struct Chord2MelParams
    {
        juce::String source { "Patterns" }; ///< exactly "Patterns": pattern mode; anything else: generated mode
        double density = 0.5;               ///< 0 to 1
        double noteLength = 0.6;            ///< 0 to 1
        int lowNote = 48;                   ///< 0 to 127
        int highNote = 72;                  ///< 0 to 127
        juce::String phrasing { "None/Legato" };
        std::vector<PrecomputedChord> precomputedChords; ///< when not empty, they replace chord finding
        double chordTempo = 0.0;            ///< BPM of the supplied chord times; 0 or less counts as 120
    };

    Chord2MelodyAlgorithm() = default;

    juce::String getName() const override { return "chord2melody"; }
    juce::String getDisplayName() const override { return "Chord to Melody"; }
    juce::String getFileTag() const override { return "Chord2Mel"; }
    juce::String getInfoText() const override { return "Generates melodic lines from chord progressions"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** One result per variant: "C2M" for a single one, else "C2M1", "C2M2", ...; failed ones
        included; an empty list for a count of 0 or less. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for: percentages and notes clamped, supplied chords
        without a usable span left out. */
    static Chord2MelParams readParams (const juce::var& values);

    /** One variant in pattern mode. `usedPatternNames` is shared by the variants of one run, so
        that they take different patterns until the library is used up. */
    Result processPatternMode (const juce::File& inputMidiFile,
                               const juce::File& outputDir,
                               const Chord2MelParams& params,
                               MidiAlgorithms::RandomGenerator& random,
                               juce::StringArray& usedPatternNames) const;

    /** One variant in generated mode. */
    Result processGenerated (const juce::File& inputMidiFile,
                             const juce::File& outputDir,
                             const Chord2MelParams& params,
                             MidiAlgorithms::RandomGenerator& random) const;

    /** The chords of a track: the supplied ones, else detected ones when the notes are chords,
        else one per bar inferred from the melody; never empty. `barRoundedLength` is the track's
        length rounded up to whole bars; `generatedMode` says which mode's log lines to write. */
    static std::vector<ChordInfo> findChords (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                              int ticksPerQuarter,
                                              int barRoundedLength,
                                              const Chord2MelParams& params,
                                              bool generatedMode);

    /** The detected chord segments of the notes over 0 to totalTicks. */
    static std::vector<ChordInfo> detectChords (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerQuarter, int totalTicks);

    /** One "Major" chord per bar, rooted on the pitch class most often started in the bar (the
        lowest on a tie); a bar without note starts keeps the previous bar's root (the first
        bar with notes gives it to the bars before it). */
    static std::vector<ChordInfo> inferChordsFromMelody (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                         int ticksPerQuarter,
                                                         int totalTicks);

    /** Onsets on a sixteenth grid: every chord start, further sixteenths with probability
        `density`, and at least two onsets per whole bar; ascending, without duplicates. */
    static std::vector<int> generateRhythmGrid (const std::vector<ChordInfo>& chords,
                                                int totalTicks,
                                                double density,
                                                int ticksPerQuarter,
                                                MidiAlgorithms::RandomGenerator& random);

    /** The pattern-mode melody of one track. */
    static std::vector<MidiAlgorithms::NoteEvent> patternMelody (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                 const std::vector<ChordInfo>& chords,
                                                                 int ticksPerQuarter,
                                                                 int barRoundedLength,
                                                                 const Chord2MelParams& params,
                                                                 MidiAlgorithms::RandomGenerator& random,
                                                                 juce::StringArray& usedPatternNames);

    /** The generated-mode melody of one track. */
    static std::vector<MidiAlgorithms::NoteEvent> generatedMelody (const std::vector<ChordInfo>& chords,
                                                                   int ticksPerQuarter,
                                                                   int barRoundedLength,
                                                                   const Chord2MelParams& params,
                                                                   MidiAlgorithms::RandomGenerator& random);

    /** The scale that fits the notes best, with the key estimate preferred. */
    static MidiAlgorithms::ScaleInfo chooseScale (const std::vector<MidiAlgorithms::NoteEvent>& notes);

    /** Rewrites a result file in phrases for "Tight", "Natural" or "Loose" (any other text leaves
        it alone). The new file replaces the old one only once it is written whole, so a failure
        keeps the original; drum tracks stay as they are. */
    static void applyPhrasing (const juce::File& midiFile, const juce::String& phrasing);

    /** One track rewritten in phrases for "Tight", "Natural" or "Loose"; the track itself for any
        other text. `process` phrases its new tracks this way before it writes them. */
    static juce::MidiMessageSequence applyPhrasing (const juce::MidiMessageSequence& track, int ticksPerQuarter, const juce::String& phrasing);
};
