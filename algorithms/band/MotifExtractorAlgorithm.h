#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <vector>

/** Finds short melodic figures that a phrase repeats, keeps one or two of the strongest and
    restates them four times after a scheme ("Sequential", "Alternating", "Call", "Progressive"),
    repeated to fill the target length. Registered under "motifextractor"; the band arranger owns
    an instance as its fallback for the Motif track.

    Holds no state, so one object may serve several runs at once. */
class MotifExtractorAlgorithm : public BaseAlgorithm
{
public:
    /** The settings of one run. */
    struct MotifParams
    {
        juce::String arrangement = "Sequential"; ///< scheme text; the label of a single result
        int maxMotifLength = 8;                  ///< in intervals
        int minMotifLength = 3;                  ///< in intervals; below 1 acts as 1
        int maxMotifs = 2;
        double loopDurationSeconds = 0.0;        ///< kept for the caller; the search does not read it
        int numBars = 0;                         ///< target length in bars; 0: the input's length
    };

    /** One motif: a run of top-line intervals with its rhythm, and where it occurs. */
    struct MotifPattern
    {
        struct Occurrence
        {
            int startIndex = 0;            ///< first note's position in the top line (fallback: in the sorted list)
            int startTick = 0;
            int pitch = 0;
            std::vector<int> noteIndices;  ///< positions in the sorted note list; empty for the fallback
        };

        std::vector<int> intervals;
        std::vector<int> rhythm;           ///< onset gaps, quantised (not for the fallback)
        int length = 0;                    ///< top-line notes: intervals + 1
        int occurrenceCount = 0;
        int coverage = 0;                  ///< length * occurrenceCount
        int score = 0;                     ///< (occurrenceCount - 1) * length
        std::vector<Occurrence> occurrences;
    };

    /** The arrangement schemes. */
    enum class Scheme
    {
        sequential,
        alternating,
        call,
        progressive
    };

    /** The search looks at no more than this many top-line notes and motifs of no more than this
        many intervals, so a long dropped file cannot stall a request. */
    static constexpr int maxTopLineNotes = 256;
    static constexpr int longestSearchedMotif = 16;

    MotifExtractorAlgorithm() = default;

    juce::String getName() const override { return "motifextractor"; }
    juce::String getDisplayName() const override { return "Motif Extractor"; }
    juce::String getFileTag() const override { return "MotifExtract"; }
    juce::String getInfoText() const override { return "Extract and arrange musical motifs"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** One result per variation; a single one is labelled with the arrangement text, several
        "Motif1", "Motif2", ... Each variation draws from a clock seed of its own. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** Reads "arrangement", "maxMotifLength", "minMotifLength", "loopDurationSeconds", "numBars". */
    static MotifParams readParams (const juce::var& values);

    /** One variation. */
    Result processMotifExtractor (const juce::File& inputMidiFile,
                                  const juce::File& outputDir,
                                  const MotifParams& params,
                                  MidiAlgorithms::RandomGenerator& generator) const;

    /** The ranked motifs of a sorted note list; never empty for a non-empty list (a fallback
        motif of the first notes stands in when nothing repeats). */
    static std::vector<MotifPattern> extractMotifs (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                    int minLength,
                                                    int maxLength,
                                                    int ticksPerQuarter);

    /** The scheme an arrangement text selects, ignoring case. */
    static Scheme schemeFor (const juce::String& arrangement);

    /** One statement: the notes of the motif's first occurrence moved to `targetTick` and
        transposed so that its first note sounds `targetPitch`. */
    static std::vector<MidiAlgorithms::NoteEvent> rebuildMotifEvents (const MotifPattern& pattern,
                                                                      const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                      int targetPitch,
                                                                      int targetTick);

    /** The arranged notes and the target length in ticks. */
    struct Arrangement
    {
        std::vector<MidiAlgorithms::NoteEvent> notes;
        int targetLength = 0;
    };

    /** Four statements of motif A (and B when given) after the scheme, repeated to the target
        length and trimmed to it. */
    static Arrangement arrange (const std::vector<MotifPattern>& motifs,
                                const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                int ticksPerQuarter,
                                int numBars,
                                const juce::String& arrangement);
};
