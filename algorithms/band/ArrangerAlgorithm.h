#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/band/BandParameters.h"
#include "algorithms/band/DrumPatternAlgorithm.h"
#include "algorithms/band/MotifExtractorAlgorithm.h"
#include "algorithms/band/RiffGeneratorAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"

#include <array>
#include <optional>

/** Builds a five-track band arrangement from one phrase of chords or melody: the phrase itself,
    its counterpart (a melody over chords, or chords under a melody), a bass line, a motif and
    drums, as one loop or as a song of ten phases; and rebuilds single tracks of an arrangement.
    Registered under "arranger".

    It runs embedded sub-algorithms of its own one after another; some keep the current run's
    settings in members, so one object serves one run at a time. */
class ArrangerAlgorithm : public BaseAlgorithm
{
public:
    /** The embedded sub-algorithms. */
    enum class Part
    {
        bass,
        motifExtractor,
        riff,
        chords,
        melody,
        drums
    };

    /** One phase of the song. */
    struct SongPhase
    {
        const char* name;
        bool counterpartOn;
        int counterpartDensity; ///< percent, before the energy factor
        bool bassOn;
        const char* bassPattern;
        int bassDensity;
        bool motifOn;
        int drumDensity;
        const char* drumPreset;  ///< empty for none
        bool originalOn;
    };

    static constexpr int numSongPhases = 10;

    /** The longest phrase a song takes. Each phase is at most BandParameters::maxBars long, so a
        longer phrase would not fit one; and every phase runs its parts afresh on the whole
        phrase, forty runs in all, which a phrase within this length keeps to about a second. */
    static constexpr int maximumSongInputBars = BandParameters::maxBars;

    /** The failed result's message for a song of a phrase longer than maximumSongInputBars. */
    static juce::String songInputTooLongMessage();

    /** The ten phases in song order. */
    static const std::array<SongPhase, numSongPhases>& songPhases();

    ArrangerAlgorithm() = default;
    ~ArrangerAlgorithm() override = default;

    juce::String getName() const override { return "arranger"; }
    juce::String getDisplayName() const override { return "Band Arranger"; }
    juce::String getFileTag() const override { return "Band"; }
    juce::String getInfoText() const override { return "Generate a full band arrangement"; }
    int getExpectedVariantCount() const override { return 5; }
    bool requiresParameters() const override { return true; }

    /** The arrangement: five results labelled "Original", "Melody" or "Chords", "Bass", "Motif",
        "Drums" (one failed "Original" when the input cannot be copied). The variation count is
        not used. Never throws. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The ten-phase song of `numBars` bars per phase (0: the input's own length in bars): five
        combined track files written by writeCombinedResult. */
    std::vector<Result> processSongMode (const juce::File& inputMidiFile,
                                         const juce::File& outputDir,
                                         const Parameters& params,
                                         bool inputIsChords,
                                         const juce::String& genre,
                                         int numBars);

    /** Rebuilds the track `trackName` ("Melody", "Chords", "Bass", "Motif" or "Drums") of an
        arrangement made with the stored `params`, with their seed; returns that track labelled
        with the name. Never throws. */
    Result processSingleTrack (const juce::File& inputMidiFile,
                               const juce::File& outputDir,
                               const Parameters& params,
                               const juce::String& trackName);

    /** Writes `pattern` (notes sorted) as a one-track file named with the tag "Band" and `label`. */
    Result writeCombinedResult (const MidiAlgorithms::MidiPattern& pattern,
                                const juce::File& outputFolder,
                                const juce::String& baseName,
                                const juce::String& label) const;

    /** Every track of a MIDI file merged into one pattern at 480 ticks per quarter note, with
        the tempo events of the first track that has any; an empty pattern when unreadable. */
    static MidiAlgorithms::MidiPattern loadMidiFileEvents (const juce::String& path);

    /** The bass pattern a genre plays by default. */
    static juce::String bassPatternForGenre (const juce::String& genre);

    /** A bass pattern of the group "Roots", "Rolling", "Other" or any other text, drawn with one
        nextInt of `random`. */
    static juce::String resolveBassPattern (const juce::String& group, juce::Random& random);

    /** A chord rhythm of the group: "Sustained" and "Block" name one without a draw; "Stabs" and
        any other text draw one with `random`. */
    static juce::String resolveChordPattern (const juce::String& group, juce::Random& random);

    /** The loop's density percent for an energy text: "Low" 30, "High" 75, anything else 50. */
    static int energyDensity (const juce::String& energy);

    /** The song's density factor for an energy text: "Low" 0.6, "High" 1.25, anything else 1. */
    static float energyFactor (const juce::String& energy);

    /** A phase density scaled by the factor, rounded half to even, kept to 0..100. */
    static int scaledDensity (int density, float factor);

    /** The song's sub-seed of a phase: low 32 bits of the phase seed plus `offset`, wrapped to
        32 bits and sign-extended. */
    static juce::int64 phaseSubSeed (juce::uint64 phaseSeed, int offset);

protected:
    /** The embedded algorithm of `part`; a test overrides it to script one sub-algorithm. */
    virtual BaseAlgorithm& subAlgorithm (Part part);

private:
    struct Request;

    std::vector<Result> arrangeLoop (const juce::File& inputMidiFile, const juce::File& outputDir, const Request& request);
    Result copyInput (const juce::File& inputMidiFile, const juce::File& outputDir) const;
    Result counterpartTrack (const juce::File& inputMidiFile, const juce::File& outputDir, const Request& request);
    Result bassTrack (const juce::File& chordFile, const juce::File& outputDir, const Request& request);
    Result motifTrack (const juce::File& inputMidiFile, const juce::File& melodyFile, const juce::File& outputDir, const Request& request);
    Result drumTrack (const juce::File& inputMidiFile, const juce::File& outputDir, const Request& request);

    Result regenerateInLoop (const juce::File& inputMidiFile, const juce::File& outputDir, const Request& request, const juce::String& trackName);
    Result regenerateInSong (const juce::File& inputMidiFile, const juce::File& outputDir, const Parameters& params, const Request& request, const juce::String& trackName);

    /** Runs one sub-algorithm once; its first result when it succeeded. Files of further results
        are removed. */
    std::optional<Result> runPart (Part part, const juce::File& source, const juce::File& outputDir, const juce::var& values, juce::uint64 seed);

    /** runPart, its result's notes read back and its file deleted. */
    std::optional<MidiAlgorithms::MidiPattern> runPartForNotes (Part part, const juce::File& source, const juce::File& outputDir,
                                                                const juce::var& values, juce::uint64 seed);

    BassFromChordAlgorithm bassGenerator;
    MotifExtractorAlgorithm motifExtractor;
    RiffGeneratorAlgorithm riffGenerator;
    ChordGeneratorAlgorithm chordGenerator;
    Chord2MelodyAlgorithm melodyGenerator;
    DrumPatternAlgorithm drumGenerator;
};
