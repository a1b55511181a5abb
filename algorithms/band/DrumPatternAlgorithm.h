#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/band/DrumPatternLibrary.h"

/** Writes a drum track from the pattern library: one pattern drawn per instrument that the genre
    (or a single-instrument preset) plays, repeated bar by bar, optionally thinned by a density
    and humanised, on the General MIDI drum channel. Not registered: the band arranger owns an
    instance and runs it directly.

    Holds no state, so one object may serve several runs at once. */
class DrumPatternAlgorithm : public BaseAlgorithm
{
public:
    /** The settings of one run, read from the parameter object. */
    struct Settings
    {
        juce::String genreText = "House";
        MusicGenre::Genre genre = MusicGenre::House;
        int numBars = 0;          ///< 0: as many bars as the input spans; else 1 to maxBars
        int density = 100;        ///< percent of hits kept, 0 to 100
        juce::String preset;      ///< "Snare only", "Clap only"; any non-empty text stops thinning
    };

    /** The General MIDI drum channel, zero-based. */
    static constexpr int drumChannel = 9;

    DrumPatternAlgorithm() = default;

    juce::String getName() const override { return "drumpattern"; }
    juce::String getDisplayName() const override { return "Drum Pattern"; }
    juce::String getFileTag() const override { return "Drums"; }
    juce::String getInfoText() const override { return "Generate drum patterns from library"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** One result per variant, labelled "Drums" for a single one, else "Drums1", "Drums2", ...
        Variant i (from 0) draws from the run seed XOR i * 0x9E3779B97F4A7C15, or from a clock
        seed XOR i * 0x9E3779B9 when the run seed is 0. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** Reads "genre", "numBars", "drumDensity" and "drumPreset". */
    static Settings readSettings (const juce::var& values);

    /** One drum track with the given generator, written into `outputDir`. */
    Result generateDrumPattern (const juce::File& inputMidiFile,
                                const juce::File& outputDir,
                                const Settings& settings,
                                MidiAlgorithms::RandomGenerator& random) const;

    /** The hits of one drum track of `bars` bars at `ticksPerQuarter`, sorted by start, drawn
        from `random` in the library's fixed order; `notes[k]` is instrument k's note number. */
    static std::vector<MidiAlgorithms::NoteEvent> buildHits (const Settings& settings,
                                                             int bars,
                                                             int ticksPerQuarter,
                                                             const std::array<int, DrumPatternLibrary::numInstruments>& notes,
                                                             MidiAlgorithms::RandomGenerator& random);

    /** The user's drum-note mapping from the settings, the General MIDI notes where it holds none. */
    static std::array<int, DrumPatternLibrary::numInstruments> mappedNotes();

private:
    juce::uint64 variantSeed (const juce::File& inputMidiFile, juce::uint64 runSeed, int index) const;
};
