/*
 * Turns each track of a MIDI file into new notes, once per variant. process() reads the settings a
 * single time and gives each variant a freshly seeded generator; processVariant() then sends drum
 * tracks to humaniseDrums() and pitched ones to varyNotes(), which analyses the track, picks a
 * strategy by name, runs it and corrects the pitches. The tracks of one variant draw from the same
 * generator in turn, so an added, removed or reordered draw changes the result of everything after
 * it.
 */
#include "algorithms/melody/MelodyVariationYAlgorithm.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/melody/ChordGroupVariation.h"
#include "algorithms/melody/ChordTrackStrategies.h"
#include "algorithms/melody/MelodicAnswerGenerator.h"
#include "algorithms/melody/MelodyDeveloper.h"
#include "algorithms/melody/MelodyParameterReader.h"
#include "algorithms/melody/MelodyPatternAnalyzer.h"
#include "algorithms/melody/PitchFolding.h"
#include "settings/OVLogger.h"

#include <map>
#include <tuple>

using MidiAlgorithms::NoteEvent;
using Notes = std::vector<NoteEvent>;

namespace
{
const juce::Identifier intensityKey ("intensity"), rhythmKey ("rhythm"), tonalityKey ("tonality"),
    precomputedChordsKey ("precomputedChords"), chordTempoKey ("chordTempo");

// The names tested here must match the strings chooseStrategy() returns letter for letter, since
// the two are linked by text alone.
Notes runStrategy (const juce::String& strategy, const MidiAlgorithms::MidiPattern& pattern,
                   const MelodyVariationYAlgorithm::AnalysisResult& analysis,
                   const MelodyVariationYAlgorithm::RunSettings& settings, MidiAlgorithms::RandomGenerator& random)
{
    const auto& notes = pattern.notes;
    const auto intensity = settings.intensity;
    const auto preserveRhythm = settings.preserveRhythm();

    if (strategy == "melodic_answer")
        return MelodicAnswerGenerator::generateMelodicAnswer (notes, analysis, random, preserveRhythm, intensity);

    // Both names share one call, which works from the notes and the intensity without the
    // analysis.
    if (strategy == "chord_progression" || strategy == "chord_continuation")
        return ChordGroupVariation::applyIntelligentChordVariation (notes, intensity, random);

    if (strategy == "sustained_chords")
        return ChordTrackStrategies::createSustainedVersion (notes, analysis, random, pattern.ticksPerQuarter);

    if (strategy == "chord_contour_aware")
        return ChordTrackStrategies::applyIntelligentChordVariationWithContour (notes, analysis, random, intensity);

    if (strategy == "mixed_continuation")
        return ChordTrackStrategies::continueMixedContent (analysis, random, preserveRhythm, intensity);

    // "melodic_development" has no test of its own: it arrives here by falling through, as would
    // any name not listed above.
    return MelodyDeveloper::developMelody (notes, analysis, random, settings.intensityLabel(), preserveRhythm, intensity);
}

/** Every note pulled into the track's scale. Two notes of a chord that land on one key would
    sound one key twice at once: the first keeps the longer of their lengths, the other goes. */
void snapIntoKey (Notes& notes, const MelodyVariationYAlgorithm::AnalysisResult& analysis)
{
    const auto& scale = MelodyPatternAnalyzer::scaleIntervals (analysis.scaleName);
    Notes inKey;
    inKey.reserve (notes.size());
    std::map<std::tuple<int, int, int>, size_t> placed; // (channel, start, pitch) -> position in inKey

    for (auto note : notes)
    {
        note.pitch = MelodyPatternAnalyzer::snapToScale (note.pitch, scale, analysis.keyRoot);
        // try_emplace inserts only when channel, start and pitch are new together, and
        // inKey.size() is the index the push_back below will fill. If two notes of lengths 240 and
        // 480 both land on pitch 64 at one tick and channel, one note of 480 remains, with the
        // other values of the first.
        const auto [where, isNew] = placed.try_emplace ({ note.channel, note.startTick, note.pitch }, inKey.size());

        if (isNew)
            inKey.push_back (note);
        else
            inKey[where->second].durationTicks = juce::jmax (inKey[where->second].durationTicks, note.durationTicks);
    }

    notes = std::move (inKey);
}
} // namespace

juce::String MelodyVariationYAlgorithm::RunSettings::intensityLabel() const
{
    // Both limits are inclusive: 33 is subtle, 33.5 and 66 are moderate, 66.5 is strong.
    // chooseStrategy() and humaniseDrums() compare these words as text, and process() puts them
    // into the variant label.
    if (intensity <= 33.0)
        return "subtle";
    if (intensity <= 66.0)
        return "moderate";
    return "strong";
}

MelodyVariationYAlgorithm::RunSettings MelodyVariationYAlgorithm::readSettings (const juce::var& values)
{
    RunSettings settings;
    // Limited once here, so every strategy and the label see the same intensity.
    settings.intensity = MelodyParameterReader::clampedNumber (values, intensityKey, 50.0, 0.0, 100.0);
    // The struct's own defaults serve as fallbacks. Both texts are later compared exactly, so any
    // value other than "Preserve" or "In Key" switches that behaviour off.
    settings.rhythm = MelodyParameterReader::text (values, rhythmKey, settings.rhythm);
    settings.tonality = MelodyParameterReader::text (values, tonalityKey, settings.tonality);

    // The tempo is read only alongside supplied chords; otherwise chordTempo stays at 0.0. A value
    // that is not an array still sets the tempo but leaves the chord list empty.
    if (ParameterReader::has (values, precomputedChordsKey))
    {
        settings.chordTempo = MelodyParameterReader::number (values, chordTempoKey, 120.0,
                                                             -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());

        if (values[precomputedChordsKey].isArray())
        {
            settings.precomputedChords = ParameterReader::suppliedChords (values[precomputedChordsKey]);
            OVLogger::getInstance()->logDebug ("MelodyVarY: Loaded " + juce::String ((int) settings.precomputedChords.size())
                                               + " precomputed chord segments");
        }
    }

    return settings;
}

std::vector<BaseAlgorithm::Result> MelodyVariationYAlgorithm::process (const juce::File& inputMidiFile,
                                                                       const juce::File& outputDir,
                                                                       const Parameters& params,
                                                                       int variationCount)
{
    const auto settings = readSettings (params.values);
    const auto label = settings.intensityLabel();
    std::vector<Result> results;

    for (int i = 0; i < variationCount; ++i)
    {
        // The variant index goes into the seed next to the path and the tag. As the clock takes
        // part too, a repeated request gets other seeds, and the log line below records the one
        // used.
        const auto seed = MidiAlgorithms::variantSeed32 (MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag()),
                                                         (juce::uint64) i);
        MidiAlgorithms::RandomGenerator random (seed);

        OVLogger::getInstance()->logInfo ("VariationY: " + inputMidiFile.getFileName() + " intensity=" + juce::String (settings.intensity)
                                          + " rhythm=" + settings.rhythm + " tonality=" + settings.tonality + " ["
                                          + juce::String (i + 1) + "/" + juce::String (variationCount) + "] seed=" + juce::String (seed));

        results.push_back (processVariant (inputMidiFile, outputDir, "v" + juce::String (i + 1) + "_" + label, random, settings));
    }

    return results;
}

BaseAlgorithm::Result MelodyVariationYAlgorithm::processVariant (const juce::File& inputMidiFile,
                                                                 const juce::File& outputDir,
                                                                 const juce::String& variantLabel,
                                                                 MidiAlgorithms::RandomGenerator& random,
                                                                 const RunSettings& settings) const
{
    return VariantRunner::guarded (variantLabel, { "Exception: ", {} }, [&]
    {
        // Declared outside the lambda because rewrite runs per track and adds to it. It counts
        // MIDI events, not notes.
        int writtenEvents = 0;

        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int, int ticksPerQuarter) -> std::optional<juce::MidiMessageSequence>
        {
            auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

            // On a drum track the pitch selects an instrument, so these notes bypass the
            // strategies, the scale snapping and the octave folding, which could swap one sound
            // for another.
            if (pattern.hasDrums)
                pattern.notes = humaniseDrums (pattern.notes, settings.intensityLabel(), settings.preserveRhythm(), random);
            else
                pattern.notes = varyNotes (pattern, settings, random);

            auto sequence = MidiAlgorithms::MidiConverter::toJuce (pattern);
            writtenEvents += sequence.getNumEvents();
            return sequence;
        };

        auto result = VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), variantLabel,
                                                        { "Failed to create output file", false }, rewrite);

        if (result.success)
            OVLogger::getInstance()->logInfo ("VariationY output: " + juce::File (result.outputFile).getFileName()
                                              + " events=" + juce::String (writtenEvents));

        return result;
    });
}

juce::String MelodyVariationYAlgorithm::chooseStrategy (const AnalysisResult& analysis, const juce::String& intensityLabel, double r)
{
    // The comparison is strict: a draw of 0.2 gives an answer, 0.33 already gives development, so
    // about one melody track in three is answered.
    if (analysis.contentType == MelodyAnalysisTypes::melodyContent)
        return r < 0.33 ? "melodic_answer" : "melodic_development";

    if (analysis.contentType == MelodyAnalysisTypes::mixedContent)
        return r < 0.5 ? "mixed_continuation" : "melodic_development";

    // Content that is neither melody nor mixed is handled as chords from here on, and `r` has no
    // say. Short chords are tested first, so they win if both flags are set.
    if (analysis.shortChords)
    {
        if (intensityLabel == "subtle")
            return "sustained_chords";
        return analysis.chords.size() >= 2 ? "chord_continuation" : "chord_progression";
    }

    return analysis.longChords ? "chord_contour_aware" : "chord_progression";
}

Notes MelodyVariationYAlgorithm::varyNotes (const MidiAlgorithms::MidiPattern& pattern,
                                            const RunSettings& settings,
                                            MidiAlgorithms::RandomGenerator& random)
{
    const auto analysis = MelodyPatternAnalyzer::analyzePattern (pattern, settings.precomputedChords, settings.chordTempo);

    // Leaving before the draw means an empty track does not advance the generator that later
    // tracks share.
    if (pattern.notes.empty())
        return pattern.notes;

    // The draw is taken for every track with notes, even when the chord branches ignore it.
    const auto strategy = chooseStrategy (analysis, settings.intensityLabel(), random.next());
    auto notes = runStrategy (strategy, pattern, analysis, settings, random);

    if (settings.keepsInKey())
        snapIntoKey (notes, analysis);

    // Folding comes last because strategies and snapping may shift pitches past the range. Whole
    // octaves keep the pitch class, so a snapped note stays in the scale.
    PitchFolding::intoMidiRange (notes);
    return notes;
}

Notes MelodyVariationYAlgorithm::humaniseDrums (const Notes& notes, const juce::String& intensityLabel, bool preserveRhythm,
                                                MidiAlgorithms::RandomGenerator& random)
{
    // The share of notes to keep, used only when the rhythm is not preserved.
    const auto keep = intensityLabel == "subtle" ? 0.9 : (intensityLabel == "moderate" ? 0.7 : 0.5);
    Notes humanised;
    humanised.reserve (notes.size());

    for (auto note : notes)
    {
        if (! preserveRhythm)
        {
            // A note stays when its draw exceeds 1 - keep: at "moderate" the limit is 0.3, so 0.25
            // drops it and 0.6 keeps it. A dropped note uses one draw, a kept one three.
            if (! (random.next() > 1.0 - keep))
                continue;

            // The shift stays within 6 ticks either way, whatever the file's resolution, and the
            // cast cuts towards zero: a draw of 0.9 gives 4.8, hence 4 ticks. The start never goes
            // below 0.
            note.startTick = juce::jmax (0, note.startTick + (int) ((random.next() - 0.5) * 12.0));
        }

        // Moves the velocity by at most 15: a draw of 0.1 takes off 12. The floor is 1 because a
        // MIDI note-on with velocity 0 counts as a note-off.
        note.velocity = juce::jlimit (1, 127, note.velocity + (int) ((random.next() - 0.5) * 30.0));
        humanised.push_back (note);
    }

    return humanised;
}
