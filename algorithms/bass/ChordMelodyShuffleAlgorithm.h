#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <vector>

/** Rearranges the input phrase: every track is cut into segments (chord changes, melodic
    phrases, bars or drum bars), the segments are put into a new random order and their notes
    are laid out again on the time slots of the unshuffled segments, so the result keeps the
    input's grid and length while its material changes place. Registered under
    "chordmelodyshuffle".

    Every run keeps its settings in a Settings record of its own, so one object may serve several
    requests at once. The run seed is not read: each variant is seeded from the clock. */
class ChordMelodyShuffleAlgorithm : public BaseAlgorithm
{
public:
    /** How a track that is not a drum loop is cut. */
    enum Mode
    {
        automaticMode = 0,
        barsMode = 1,
        chordsMode = 2,
        phrasesMode = 3
    };

    /** One chord supplied by the caller. */
    struct PrecomputedChord
    {
        int root = 0;
        juce::String type;
        double startTime = 0.0; ///< seconds from the loop start
        double endTime = 0.0;
    };

    /** One span of a track that moves as a whole. */
    struct Segment
    {
        int startTick = 0;
        int endTick = 0;
        std::vector<MidiAlgorithms::NoteEvent> notes; ///< at their absolute ticks
        juce::String label;                           ///< what the change test compares
    };

    /** The settings of one run. */
    struct Settings
    {
        std::vector<PrecomputedChord> precomputedChords; ///< when not empty, they replace chord detection
        double chordTempo = 0.0;                         ///< BPM of the supplied chord times
        int mode = automaticMode;
        int depth = 100;                                 ///< 0 or less leaves every track unchanged
        bool keepEnd = true;                             ///< the last segment stays in place
    };

    ChordMelodyShuffleAlgorithm() = default;

    juce::String getName() const override { return "chordmelodyshuffle"; }
    juce::String getDisplayName() const override { return "Shuffle Chords, Melodies or Drums"; }
    juce::String getFileTag() const override { return "ChordMelodyShuffle"; }
    juce::String getInfoText() const override { return "Intelligently detects and shuffles chord progressions, melodic phrases, or drum patterns"; }
    int getExpectedVariantCount() const override { return 3; }
    bool requiresParameters() const override { return true; }

    /** One result per variant ("Shuffle1", "Shuffle2", ...), failed ones included; an empty list
        for a count of 0 or less. Reads "mode", "depth", "keepEnd" and, with "chordTempo",
        "precomputedChords". */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for. */
    static Settings readSettings (const juce::var& values);

    /** The run of one variant: every random number comes from `random`, shared by the tracks in
        track order. */
    Result processVariant (const juce::File& inputMidiFile,
                           const juce::File& outputDir,
                           const juce::String& variantLabel,
                           MidiAlgorithms::RandomGenerator& random,
                           const Settings& settings) const;

    /** The shuffled notes of one track (sorted by start), or nothing when the track stays as it
        is (no notes, a depth of 0 or less, fewer than two segments). */
    static bool shuffleTrack (const MidiAlgorithms::MidiPattern& pattern,
                              int trackIndex,
                              const Settings& settings,
                              MidiAlgorithms::RandomGenerator& random,
                              std::vector<MidiAlgorithms::NoteEvent>& shuffledNotes);
};
