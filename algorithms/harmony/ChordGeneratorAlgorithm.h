#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/harmony/ChordTypeVocabulary.h"

#include <array>
#include <vector>

/** Harmonises every melodic track of the input: the top line of the track gives each of its
    notes (or the first note of every bar) a diatonic chord of the track's key, voiced close with
    smooth voice leading and laid out after a named rhythm pattern; the chords replace the track's
    notes. Registered under "chordgen"; the band arranger embeds an object of its own.

    The object has no members: every run keeps its state in locals, so one object may serve
    several runs at once. The run seed is not read: each variant is seeded from the clock, the
    input path and the file tag.

    The class also holds the chord vocabulary (the qualities per scale degree, close voicings,
    voice-leading choice and rhythm patterns), static operations over constant tables that the
    from-scratch chord generator and the panels call directly from any thread. */
class ChordGeneratorAlgorithm : public BaseAlgorithm
{
public:
    /** The settings of one run. */
    struct ChordGenParams
    {
        juce::String rhythmPattern { "Follow melody" };
        juce::String harmonicVariation { "None" };
        juce::String complexity { "triads" }; ///< lower-cased
        juce::String voicingRange { "mid" };
    };

    /** One note window: lowest and highest MIDI note, both included. */
    struct VoicingRangeDef
    {
        const char* name;
        int lowest;
        int highest;
    };

    /** One rhythm pattern at 480 ticks a quarter note (a four-beat bar is 1920 ticks). */
    struct RhythmPatternDef
    {
        std::array<int, 8> onsetTicks; ///< from the bar start; the first `onsetCount` are used
        int onsetCount;
        int noteLengthTicks;           ///< the length of every note
    };

    struct NamedRhythmPattern
    {
        const char* name;
        RhythmPatternDef pattern;
    };

    /** Semitones of degrees I to VII above the key's root. */
    static const std::array<int, 7> MAJOR_SCALE;
    static const std::array<int, 7> MINOR_SCALE;

    /** The note windows "low", "mid" and "high". */
    static const std::array<VoicingRangeDef, 3> VOICING_RANGES;

    /** The 25 named rhythm patterns; "Name.2" to "Name.4" are variants of "Name". */
    static const std::array<NamedRhythmPattern, 25> RHYTHM_PATTERNS;

    /** Note-length factors of the rhythm variants, by variant modulo 4. */
    static const std::array<float, 4> RHYTHM_LENGTH_FACTORS;

    /** The chord degree that harmonises a melody note, by the note's scale index. */
    static const std::array<int, 7> majorChordForMelody;
    static const std::array<int, 7> minorChordForMelody;

    /** Two substitute degrees per chord degree; -1 marks a missing one. */
    static const std::array<std::array<int, 2>, 7> majorSubstitutes;
    static const std::array<std::array<int, 2>, 7> minorSubstitutes;

    ChordGeneratorAlgorithm() = default;

    juce::String getName() const override { return "chordgen"; }
    juce::String getDisplayName() const override { return "Chord Generator"; }
    juce::String getFileTag() const override { return "ChordGen"; }
    juce::String getInfoText() const override { return "Generate chords from melody"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** One result per variant: "Chords" for a single one, else "Chords1", "Chords2", ...; failed
        ones included; an empty list for a count of 0 or less. Reads "rhythmPattern",
        "harmonicVariation" and "complexity". */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The settings a parameter object asks for. */
    static ChordGenParams readParams (const juce::var& values);

    /** One variant, one output file; every random number comes from `random`, shared by the
        tracks in file order. */
    Result processChordGen (const juce::File& inputMidiFile,
                            const juce::File& outputDir,
                            const ChordGenParams& params,
                            MidiAlgorithms::RandomGenerator& random,
                            int variant) const;

    /** The harmonised notes of one melodic track (sorted by start, same-pitch notes never
        overlapping), or an empty list when the track has no notes. */
    static std::vector<MidiAlgorithms::NoteEvent> harmoniseTrack (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                  int ticksPerQuarter,
                                                                  const ChordGenParams& params,
                                                                  MidiAlgorithms::RandomGenerator& random,
                                                                  int variant);

    /** The top line of a track: one note per start tick (the highest), on the beat where enough
        notes are; ascending by start. */
    static std::vector<MidiAlgorithms::NoteEvent> extractMelodyNotes (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                      int ticksPerQuarter);

    /** The chord degree 0 to 6 for a melody pitch in the key (`mode` "Minor" or anything else for
        major), with a substitution when `harmonicVariation` asks for one. */
    static int selectChordDegree (int pitch,
                                  const juce::String& mode,
                                  const juce::String& harmonicVariation,
                                  int keyRoot,
                                  MidiAlgorithms::RandomGenerator& random);

    /** The quality name of the chord on scale degree `degree` (taken modulo 7, a negative one
        too): mode exactly "Major" is major, anything else minor; a complexity starting "9th"
        gives ninths, "7th" sevenths, anything else triads. */
    static juce::String getChordQualityForDegree (int degree, const juce::String& mode, const juce::String& complexity);

    /** One close voicing of the chord inside the named window, ascending. The root is a pitch
        class (a MIDI note number is accepted too). An unknown quality is voiced as "major", an
        unknown window as "mid". */
    static std::vector<int> buildChordVoicing (int root, const juce::String& quality, const juce::String& voicingRange);

    /** Every inversion and octave placement of the chord inside the window (widened by an octave
        each side when none fits), in a fixed order; never empty. */
    static std::vector<std::vector<int>> generateAllVoicingCandidates (int root,
                                                                       const juce::String& quality,
                                                                       const juce::String& voicingRange);

    /** The candidate that moves least from `previous` (the first on a tie; the first candidate
        when `previous` is empty; empty when there are no candidates). */
    static std::vector<int> pickBestVoicingByVoiceLeading (const std::vector<std::vector<int>>& candidates,
                                                           const std::vector<int>& previous);

    /** The sum of |a[i] - b[i]| over the positions both sorted voicings have. */
    static int voiceLeadingDistance (std::vector<int> a, std::vector<int> b);

    /** The chord notes repeated at the onsets of the named pattern (or its numbered variant)
        inside the bar starting at `barStartTick`, at the caller's resolution; an unchanged copy
        for "Follow melody", "Random", an unknown name or an empty chord. */
    static std::vector<MidiAlgorithms::NoteEvent> applyRhythmPattern (const std::vector<MidiAlgorithms::NoteEvent>& chordNotes,
                                                                      const juce::String& patternName,
                                                                      int barStartTick,
                                                                      int ticksPerQuarter,
                                                                      int variant);

    /** The pattern named exactly `name`, or nullptr. */
    static const RhythmPatternDef* findRhythmPattern (const juce::String& name);

    /** The intervals of a quality named by any spelling of ChordTypeVocabulary (which holds
        the 12 qualities the generator builds under their own names), or nullptr. */
    static const ChordTypeVocabulary::Entry* findChordQuality (const juce::String& name);

    /** The window named exactly `name`, else "mid". */
    static const VoicingRangeDef& findVoicingRange (const juce::String& name);
};
