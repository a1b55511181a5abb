/*
 * Rewrites a MIDI file's tracks as new melodies generated from each track's own note transitions,
 * once per requested variant. A track is converted to notes, turned into a transition table,
 * regenerated, thinned by the density filter if one is set, folded into the MIDI range and
 * converted back. A track with too little material gives no sequence and keeps its original.
 * Generation and filtering both check how many notes survive and retry more gently. One generator
 * serves all variants in turn, so each depends on the draws made before it.
 */
#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/melody/MarkovEventFilters.h"
#include "algorithms/melody/MelodyParameterReader.h"
#include "algorithms/melody/PitchFolding.h"
#include "settings/OVLogger.h"

#include <limits>

using MidiAlgorithms::NoteEvent;

namespace
{
const juce::Identifier variationKey ("variation"), tonalityKey ("tonality"), densityKey ("density");

constexpr double defaultVariation = 50.0;
constexpr double defaultDensity = 100.0;
constexpr const char* defaultTonality = "Loose";

/** Below this share of the source's notes a generated melody counts as too short. */
constexpr double shortMelodyShare = 0.4;
// Each retry weakens the filter by 0.7, so a full strength of 1.0 gets no lower than about 0.24 in
// five attempts, while 0.4 ends at about 0.096, under the 0.1 limit used below.
constexpr int filterAttempts = 5;

void logDebug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

// Labels other than the two tested, including the default "Loose", get the middle strength.
double tonalityStrengthFor (const juce::String& tonality)
{
    if (tonality == "Free")
        return 0.0;
    if (tonality == "In Key")
        return 0.7;
    return 0.35;
}

/** The source notes as they are, with about one in five moved by up to two semitones. */
std::vector<NoteEvent> lightlyVariedSource (const std::vector<NoteEvent>& source, MidiAlgorithms::RandomGenerator& random)
{
    auto notes = source;

    for (auto& note : notes)
        if (random.next() < 0.2)
            note.pitch = juce::jlimit (0, 127, note.pitch + random.drawInt (-2, 2));

    return notes;
}

/** The filter stage: a filter result that keeps too little is retried more gently, and when
    none keeps enough, one gentle pass may still stand. */
std::vector<NoteEvent> filtered (std::vector<NoteEvent> generated, const MelodyVariationMarkovAlgorithm::MarkovParams& params,
                                 int ticksPerQuarter, const juce::String& trackTag, MidiAlgorithms::RandomGenerator& random)
{
    const auto original = (double) generated.size();
    auto strength = params.filterStrength;
    size_t kept = 0;

    for (int attempt = 1; attempt <= filterAttempts; ++attempt)
    {
        // Each attempt filters the complete generated melody, not the previous result, so failed
        // attempts do not add up.
        const auto result = MarkovEventFilters::applyEventFilter (generated, strength, params.filterType, ticksPerQuarter, random);
        kept = result.size();

        // Accepts at least 40 percent of the notes, such as 8 of 20. Below strength 0.1 any result
        // that is not empty will do, as the filter can hardly get gentler.
        if (! result.empty() && ((double) result.size() / original >= shortMelodyShare || strength < 0.1))
        {
            generated = result;
            logDebug (trackTag + " filter applied (strength=" + juce::String (strength, 3) + ") -> "
                      + juce::String ((int) generated.size()) + " events");
            break;
        }

        // Nothing survived even a very weak filter, so further attempts are pointless.
        if (result.empty() && strength < 0.1)
            break;

        strength *= 0.7;
    }

    // `kept` holds the size of the last attempt. The fixed strength of 0.2 is independent of the
    // density setting, and its result stands only if it keeps 30 percent, for example 6 of 20
    // notes; otherwise the melody is returned as it was before this pass.
    if (original * shortMelodyShare > (double) kept)
    {
        const auto fallback = MarkovEventFilters::applyEventFilter (generated, 0.2, params.filterType, ticksPerQuarter, random);

        if (! fallback.empty() && (double) fallback.size() >= 0.3 * (double) generated.size())
        {
            generated = fallback;
            logDebug (trackTag + " applied fallback filter -> " + juce::String ((int) generated.size()) + " events");
        }
    }

    return generated;
}
} // namespace

MelodyVariationMarkovAlgorithm::MarkovParams MelodyVariationMarkovAlgorithm::readParams (const juce::var& values)
{
    // A value outside 0..100 falls back to 50 rather than to the nearer limit.
    const auto variation = MelodyParameterReader::number (values, variationKey, defaultVariation, 0.0, 100.0);
    const auto tonality = MelodyParameterReader::text (values, tonalityKey, defaultTonality);
    // Any density of 100 or more switches the filter off; only a negative one is out of range.
    const auto density = MelodyParameterReader::number (values, densityKey, defaultDensity, 0.0, std::numeric_limits<double>::max());

    logDebug ("Markov: variation=" + juce::String (variation) + " tonality=" + tonality + " density=" + juce::String (density));

    MarkovParams params;
    // Maps 0..100 to 0..0.9, so creativity never reaches 1: the default of 50 gives 0.45.
    params.creativity = variation / 100.0 * 0.9;
    // Density 40 gives strength 0.6 and density 100 gives 0. Above 100 the strength is negative
    // (250 gives -1.5), which generateTrack treats as no filter.
    params.filterStrength = (100.0 - density) / 100.0;
    params.filterType = density < 100.0 ? "density-based" : "random";
    params.tonalityStrength = tonalityStrengthFor (tonality);
    return params;
}

std::vector<BaseAlgorithm::Result> MelodyVariationMarkovAlgorithm::process (const juce::File& inputMidiFile,
                                                                            const juce::File& outputDir,
                                                                            const Parameters& params,
                                                                            int variationCount)
{
    // Zero means that no seed was supplied; one is then made from the input path and this
    // algorithm's tag.
    const auto seed = params.seed != 0 ? params.seed : MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag());
    // Created once, outside the loop. Seeding it again for each variant would give every variant
    // the same draws and so the same melodies.
    MidiAlgorithms::RandomGenerator random (seed);
    const auto markovParams = readParams (params.values);

    std::vector<Result> results;

    // Labels count from 1, and a count of 0 or less gives an empty list.
    for (int k = 1; k <= variationCount; ++k)
        results.push_back (processVariant (inputMidiFile, outputDir, markovParams, "v" + juce::String (k), random));

    return results;
}

BaseAlgorithm::Result MelodyVariationMarkovAlgorithm::processVariant (const juce::File& inputMidiFile,
                                                                      const juce::File& outputDir,
                                                                      const MarkovParams& markovParams,
                                                                      const juce::String& label,
                                                                      MidiAlgorithms::RandomGenerator& random) const
{
    return VariantRunner::guarded (label, { "Exception: ", {} }, [&]
    {
        // Filled by `onRead` and used again in the closing log message. The callbacks capture it
        // by reference, so they must not be kept beyond this call.
        int tracks = 0;

        const auto onRead = [&] (const AlgorithmFileIO::Input& input)
        {
            tracks = input.midi.getNumTracks();
            // The cast to 16 bits keeps the sign of the time format, which is negative for SMPTE
            // timing and positive for ticks per quarter.
            logDebug ("Markov: Loaded source file " + inputMidiFile.getFileName() + ", tracks=" + juce::String (tracks)
                      + ", timeFormat=" + juce::String ((int) (juce::int16) input.midi.getTimeFormat()));
        };

        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int trackIndex, int ticksPerQuarter)
        {
            return varyTrack (track, trackIndex, ticksPerQuarter, markovParams, random);
        };

        auto result = VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), label,
                                                        { "Failed to create output file", false }, rewrite, onRead);

        if (result.success)
            logDebug ("Markov: Wrote variant " + label + " -> " + juce::File (result.outputFile).getFileName()
                      + ", tracks=" + juce::String (tracks));

        return result;
    });
}

// An empty result tells the caller to keep the original track. Both early exits come before any
// draw, so such tracks leave the random sequence of the following ones untouched.
std::optional<juce::MidiMessageSequence> MelodyVariationMarkovAlgorithm::varyTrack (const juce::MidiMessageSequence& track,
                                                                                    int trackIndex,
                                                                                    int ticksPerQuarter,
                                                                                    const MarkovParams& markovParams,
                                                                                    MidiAlgorithms::RandomGenerator& random) const
{
    const auto tag = "Markov: Track " + juce::String (trackIndex);
    logDebug (tag + " has " + juce::String (track.getNumEvents()) + " raw events");

    auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);
    logDebug (tag + " pattern events=" + juce::String ((int) pattern.notes.size()) + ", lengthTicks=" + juce::String (pattern.lengthTicks));

    if (pattern.notes.empty())
    {
        logDebug (tag + " has zero note events after conversion - keeping original track");
        return std::nullopt;
    }

    MarkovChainModel::TransitionTable table;

    // A single note has no successor to learn from. The table stays empty and the check below ends
    // the work on this track.
    if (pattern.notes.size() == 1)
        logDebug ("MelodyVariationMarkov: Not enough events to build transitions: 1");
    else
        table = MarkovChainModel::buildTransitionTable (pattern.notes, ticksPerQuarter);

    logDebug (tag + " transition entries=" + juce::String ((int) table.size()));

    if (table.empty())
    {
        logDebug ("MelodyVariationMarkov: No transitions built for track " + juce::String (trackIndex) + ", using original");
        return std::nullopt;
    }

    // Only the notes are replaced; the rest of the converted pattern goes back into the new
    // sequence.
    pattern.notes = generateTrack (pattern.notes, table, markovParams, ticksPerQuarter, trackIndex, random);
    // Has to follow generation and precede conversion, so that no pitch outside the MIDI range
    // reaches the sequence.
    PitchFolding::intoMidiRange (pattern.notes);
    logDebug (tag + " final event count=" + juce::String ((int) pattern.notes.size()));

    auto sequence = MidiAlgorithms::MidiConverter::toJuce (pattern);
    logDebug (tag + " processed MIDI events=" + juce::String (sequence.getNumEvents()));
    return sequence;
}

// Tries up to three sources for the melody: a normal pass, a pass with half the creativity, then
// the lightly varied source. The filter comes last and measures its share against the generated
// melody, not the source: of 4 generated notes it may keep 2, even if the source had 10.
std::vector<NoteEvent> MelodyVariationMarkovAlgorithm::generateTrack (const std::vector<NoteEvent>& source,
                                                                      const MarkovChainModel::TransitionTable& table,
                                                                      const MarkovParams& markovParams,
                                                                      int ticksPerQuarter,
                                                                      int trackIndex,
                                                                      MidiAlgorithms::RandomGenerator& random)
{
    const auto tag = "Markov: Track " + juce::String (trackIndex);
    const auto n = (double) source.size();

    auto generated = MarkovChainModel::generateMarkovSequence (source, table, markovParams, ticksPerQuarter, random);
    logDebug (tag + " generated " + juce::String ((int) generated.size()) + " events (first pass)");

    // Sources of five notes or fewer are exempt, so their first pass stands whatever its size.
    // With 10 source notes, 4 generated ones are enough and 3 trigger the retry.
    if (source.size() > 5 && n * shortMelodyShare > (double) generated.size())
    {
        // A copy, because the same parameters serve the other tracks and variants.
        auto tamer = markovParams;
        tamer.creativity *= 0.5;
        // The generator is not rewound, so the retry differs through new draws as well as through
        // the lower creativity.
        generated = MarkovChainModel::generateMarkovSequence (source, table, tamer, ticksPerQuarter, random);
        logDebug (tag + " regenerated with lower creativity -> " + juce::String ((int) generated.size()) + " events");

        if (n * shortMelodyShare > (double) generated.size())
        {
            generated = lightlyVariedSource (source, random);
            logDebug (tag + " falling back to original event set -> " + juce::String ((int) generated.size()) + " events");
        }
    }

    // Tests for above zero rather than for not zero, because densities over 100 produce negative
    // strengths.
    if (markovParams.filterStrength > 0.0)
        generated = filtered (std::move (generated), markovParams, ticksPerQuarter, tag, random);

    return generated;
}
