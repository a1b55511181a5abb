/*
 * Reorders the segments of each track and writes one file per variant. The parameters are read
 * once into a settings record that the variants share without changing it. For each track the MIDI
 * events become a pattern, the segment detector plans the cuts, the reorderer lays the notes out
 * again, and the result is converted back. The tracks of a variant draw from one generator in
 * turn, so what one track draws affects the tracks after it.
 */
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "settings/OVLogger.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/bass/ShuffleReorderer.h"
#include "algorithms/bass/ShuffleSegmentDetector.h"

#include <algorithm>

namespace
{
const juce::Identifier modeKey ("mode"), depthKey ("depth"), keepEndKey ("keepEnd"),
    precomputedChordsKey ("precomputedChords"), chordTempoKey ("chordTempo"),
    rootKey ("root"), typeKey ("type");

// The comparison is exact, including upper and lower case, and any other text selects automatic
// mode.
int modeFor (const juce::String& text)
{
    if (text == "Bars")
        return ChordMelodyShuffleAlgorithm::barsMode;
    if (text == "Chords")
        return ChordMelodyShuffleAlgorithm::chordsMode;
    if (text == "Phrases")
        return ChordMelodyShuffleAlgorithm::phrasesMode;
    return ChordMelodyShuffleAlgorithm::automaticMode;
}

std::vector<ChordMelodyShuffleAlgorithm::PrecomputedChord> readChords (const juce::var& chords)
{
    std::vector<ChordMelodyShuffleAlgorithm::PrecomputedChord> result;

    // Anything that is not an array yields an empty list.
    if (const auto* elements = chords.getArray())
    {
        for (const auto& element : *elements)
        {
            ChordMelodyShuffleAlgorithm::PrecomputedChord chord;
            chord.root = (int) element[rootKey];
            chord.type = element[typeKey].toString();

            // A chord without a usable span keeps its place in the list (its index names the
            // chords after it) but catches no notes.
            if (const auto span = ParameterReader::timeSpan (element))
            {
                // Without a span both times stay 0.0, which makes the chord an empty stretch at
                // the loop start.
                chord.startTime = span->start;
                chord.endTime = span->end;
            }

            result.push_back (chord);
        }
    }

    return result;
}

/** The converted track rebuilt with `notes`: length, resolution, tempo, time-signature and
    controller events of the input, no pitch bends. */
MidiAlgorithms::MidiPattern rebuiltPattern (const MidiAlgorithms::MidiPattern& input, std::vector<MidiAlgorithms::NoteEvent> notes)
{
    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = std::move (notes);
    // Only the notes are in the pattern at this point. They need sorting because shuffleTrack
    // appends the uncovered notes after the shuffled ones, whatever their ticks.
    pattern.sortEvents();
    // The length is taken from the input and not from the last note, so silence at the end of the
    // track survives the shuffle.
    pattern.lengthTicks = input.lengthTicks;
    pattern.ticksPerQuarter = input.ticksPerQuarter;
    pattern.hasDrums = false;
    pattern.tempoEvents = input.tempoEvents;
    pattern.timeSignatures = input.timeSignatures;
    pattern.controlChanges = input.controlChanges;
    return pattern;
}
} // namespace

ChordMelodyShuffleAlgorithm::Settings ChordMelodyShuffleAlgorithm::readSettings (const juce::var& values)
{
    // A key that is absent leaves the default of the record in place: automatic mode, depth 100
    // and a fixed last segment.
    Settings settings;
    const auto has = [&values] (const juce::Identifier& key) { return ParameterReader::has (values, key); };

    if (has (modeKey))
        settings.mode = modeFor (values[modeKey].toString());

    if (has (depthKey))
        settings.depth = ParameterReader::leadingInteger (values[depthKey]);

    if (has (keepEndKey))
        settings.keepEnd = ParameterReader::isTrue (values[keepEndKey]);

    if (has (precomputedChordsKey))
    {
        // The supplied chord times are in seconds, so a tempo is needed to place them on ticks. A
        // missing or non-finite one counts as 120 BPM.
        settings.chordTempo = has (chordTempoKey) ? ParameterReader::finiteOr ((double) values[chordTempoKey], 120.0) : 120.0;

        // A value that is not an array leaves the chord list empty, and the track is then cut as
        // if no chords had been supplied.
        if (values[precomputedChordsKey].isArray())
        {
            settings.precomputedChords = readChords (values[precomputedChordsKey]);
            OVLogger::getInstance()->logDebug ("Shuffle: Loaded " + juce::String ((int) settings.precomputedChords.size()) + " precomputed chord segments");
        }
    }

    return settings;
}

std::vector<BaseAlgorithm::Result> ChordMelodyShuffleAlgorithm::process (const juce::File& inputMidiFile,
                                                                         const juce::File& outputDir,
                                                                         const Parameters& params,
                                                                         int variationCount)
{
    const auto settings = readSettings (params.values);

    OVLogger::getInstance()->logDebug ("Shuffle: mode=" + juce::String (settings.mode) + " depth=" + juce::String (settings.depth)
                             + " keepEnd=" + (settings.keepEnd ? "true" : "false"));

    // The index counts from 0 while the labels count from 1, so the first variant is "Shuffle1".
    return VariantRunner::runClockSeededVariants (inputMidiFile, getFileTag(), variationCount,
                                                      [&] (int i, MidiAlgorithms::RandomGenerator& random)
    {
        return processVariant (inputMidiFile, outputDir, "Shuffle" + juce::String (i + 1), random, settings);
    });
}

BaseAlgorithm::Result ChordMelodyShuffleAlgorithm::processVariant (const juce::File& inputMidiFile,
                                                                   const juce::File& outputDir,
                                                                   const juce::String& variantLabel,
                                                                   MidiAlgorithms::RandomGenerator& random,
                                                                   const Settings& settings) const
{
    return VariantRunner::guarded (variantLabel, { "Variant processing failed: ", {} }, [&]
    {
        // Called for the tracks one by one. An empty optional means the track keeps its events as
        // they are, while a sequence replaces it, so a skipped track does not go through the
        // pattern conversion back to MIDI.
        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int trackIndex, int ticksPerQuarter)
            -> std::optional<juce::MidiMessageSequence>
        {
            const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);
            std::vector<MidiAlgorithms::NoteEvent> notes;

            if (! shuffleTrack (pattern, trackIndex, settings, random, notes))
                return std::nullopt;

            return MidiAlgorithms::MidiConverter::toJuce (rebuiltPattern (pattern, std::move (notes)));
        };

        return VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), variantLabel,
                                                 { "Failed to write output file", true }, rewrite);
    });
}

bool ChordMelodyShuffleAlgorithm::shuffleTrack (const MidiAlgorithms::MidiPattern& pattern,
                                                int trackIndex,
                                                const Settings& settings,
                                                MidiAlgorithms::RandomGenerator& random,
                                                std::vector<MidiAlgorithms::NoteEvent>& shuffledNotes)
{
    // This return comes before the generator is touched, so a track without notes does not shift
    // the random numbers of the tracks after it.
    if (pattern.notes.empty() || settings.depth <= 0)
        return false;

    const auto tpq = pattern.ticksPerQuarter;
    // The plan is not const because labelByContent writes the labels into its segments further
    // down.
    auto plan = ShuffleSegmentDetector::plan (pattern.notes, tpq, settings);

    if (! plan.drumPath)
        OVLogger::getInstance()->logDebug ("ChordMelodyShuffle: Track " + juce::String (trackIndex) + " detected as " + plan.kind
                                 + ", segments=" + juce::String ((int) plan.segments.size()));

    // A single segment has no other place to go.
    if (plan.segments.size() < 2)
        return false;

    // The depth is handed on to the drum reorderer. The main path below does not pass it to its
    // reorderer, which gets the keep-end setting and an attempt limit instead.
    if (plan.drumPath)
    {
        shuffledNotes = ShuffleReorderer::shuffleDrumPath (plan.segments, settings.depth, random);
        return true;
    }

    // Segments cut from supplied chords keep the labels they got in the plan. The others are
    // labelled from their notes, and this must happen before the shuffle, whose change test
    // compares labels.
    if (! plan.fromChords)
        ShuffleReorderer::labelByContent (plan.segments);

    const auto attempts = plan.fromChords ? ShuffleReorderer::suppliedAttemptLimit : ShuffleReorderer::detectedAttemptLimit;
    shuffledNotes = ShuffleReorderer::shuffleMainPath (plan.segments, settings.keepEnd, attempts, random);
    // Notes that lie in no segment are added back at their own ticks, since the reorderer sees
    // only the segments and they would otherwise be lost.
    shuffledNotes.insert (shuffledNotes.end(), plan.uncoveredNotes.begin(), plan.uncoveredNotes.end());
    return true;
}
