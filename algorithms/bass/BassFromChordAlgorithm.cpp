/*
 * Turns the chord tracks of a MIDI file into bass lines, one output per variant. A run reads its
 * parameters into a local settings record, derives a fresh random generator for each variant and
 * rewrites the file track by track. For each track the notes are gathered into chord groups, from
 * supplied time spans where they catch notes and otherwise from chord detection; a style then
 * writes notes over the groups and post-processing finishes them. Style and post-processing draw
 * from the same generator, so the number and order of draws decide what a seed produces.
 */
#include "algorithms/bass/BassFromChordAlgorithm.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "settings/OVLogger.h"
#include "algorithms/bass/BassChordAnalysis.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/bass/BassPatternStyles.h"
#include "algorithms/bass/BassPostProcessor.h"
#include "algorithms/bass/BassStyleTable.h"
#include "algorithms/common/VariantRunner.h"

#include <algorithm>

namespace
{
using MidiAlgorithms::NoteEvent;

const juce::Identifier patternKey ("pattern"), densityKey ("density"), octaveKey ("octave"),
    octaveEnabledKey ("octaveEnabled"), slideDensityKey ("slideDensity"),
    precomputedChordsKey ("precomputedChords"), chordTempoKey ("chordTempo");

constexpr int highestOctave = 8;

/** The notes that start in [start, end), in their order. Notes sorted by start (as the converter
    gives them) hold them as one run, found by binary search, so grouping a long input costs
    n log n instead of notes times chords; other notes are scanned whole. */
std::pair<std::vector<NoteEvent>::const_iterator, std::vector<NoteEvent>::const_iterator>
    candidatesStartingIn (const std::vector<NoteEvent>& notes, bool sortedByStart, int start, int end)
{
    // Without the order a binary search would miss notes, so the whole list goes back and
    // collectGroup's own range test does the choosing.
    if (! sortedByStart)
        return { notes.begin(), notes.end() };

    const auto startsBefore = [] (const NoteEvent& note, int tick) { return note.startTick < tick; };
    const auto first = std::lower_bound (notes.begin(), notes.end(), start, startsBefore);
    // The larger of the two ticks is searched for, so a span that ends before it starts gives an
    // empty run: for 960 to 480 both searches stop at the first note from 960 on.
    return { first, std::lower_bound (first, notes.end(), std::max (start, end), startsBefore) };
}

// Asked once per track and passed on to each collectGroup call, since checking again for every
// span would bring back the cost the search avoids. Notes sharing a start tick count as sorted.
bool isSortedByStart (const std::vector<NoteEvent>& notes)
{
    return std::is_sorted (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
}

/** A group of the notes that start in [start, end), or nothing when none does. */
bool collectGroup (const std::vector<NoteEvent>& notes, bool sortedByStart, int start, int end, int rootHint,
                   std::vector<BassFromChordAlgorithm::ChordGroup>& groups)
{
    BassFromChordAlgorithm::ChordGroup group;
    group.startTick = start;
    group.endTick = end;
    group.rootHint = rootHint;

    const auto [first, last] = candidatesStartingIn (notes, sortedByStart, start, end);
    for (auto note = first; note != last; ++note)
    {
        // Sorted candidates pass this test already; it is needed for unsorted input, where the
        // candidates are the whole list. The end tick is exclusive, so a note starting exactly on
        // a chord change belongs to the later chord alone.
        if (note->startTick >= start && note->startTick < end)
        {
            group.notes.push_back (*note);
            group.longestDuration = juce::jmax (group.longestDuration, note->durationTicks);
        }
    }

    // A group without notes must not get through: the style makers take the front of a group's
    // note list without checking.
    if (group.notes.empty())
        return false;

    groups.push_back (std::move (group));
    return true;
}

/** The supplied spans in time order, each starting no earlier than the one before ends, so that
    no note is taken into two chords. */
std::vector<BassFromChordAlgorithm::PrecomputedBoundary> orderedWithoutOverlaps (std::vector<BassFromChordAlgorithm::PrecomputedBoundary> spans)
{
    // A stable sort keeps spans with the same start in the order supplied, so the earlier one in
    // the list claims the shared time first.
    std::stable_sort (spans.begin(), spans.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<BassFromChordAlgorithm::PrecomputedBoundary> result;

    for (auto span : spans)
    {
        // Kept spans have rising ends, so comparing with the last one is enough. Spans 0 to 4, 2
        // to 6 and 3 to 5 become 0 to 4 and 4 to 6; the third would start at 6, after its own end,
        // and is dropped below.
        if (! result.empty())
            span.start = juce::jmax (span.start, result.back().end);

        if (span.end > span.start)
            result.push_back (span);
    }

    return result;
}

std::vector<BassFromChordAlgorithm::PrecomputedBoundary> readBoundaries (const juce::var& chords)
{
    std::vector<BassFromChordAlgorithm::PrecomputedBoundary> spans;

    // A value that is not an array gives a null pointer here and so an empty list, which later
    // sends bassTrack to chord detection.
    if (const auto* elements = chords.getArray())
        for (const auto& element : *elements)
            if (const auto span = ParameterReader::timeSpan (element))
                spans.push_back ({ span->start, span->end });

    return orderedWithoutOverlaps (std::move (spans));
}

double readDensity (const juce::var& values)
{
    if (! ParameterReader::has (values, densityKey))
        return 0.5;

    // The parameter is a percentage and the styles work with a fraction: 75 gives 0.75, while 150
    // gives 1.5 and is clamped to 1. The styles compare random draws with this value, so it has to
    // stay within 0 to 1.
    const auto density = ParameterReader::finiteOr (ParameterReader::leadingNumber (values[densityKey]) / 100.0, 0.5);
    return juce::jlimit (0.0, 1.0, density);
}

int readSlideDensity (const juce::var& values)
{
    if (! ParameterReader::has (values, slideDensityKey))
        return -1;

    const auto slideDensity = ParameterReader::leadingInteger (values[slideDensityKey]);
    // Every negative value folds into the one marker for "not given", so -30 reads as -1, while
    // 250 is cut to 100. Zero stays a real setting and must not be confused with the marker.
    return slideDensity < 0 ? -1 : juce::jmin (100, slideDensity);
}
} // namespace

// A key that is absent leaves the field at its default from Settings, or at the same value
// returned by the density helpers, so an empty parameter object still describes a complete run.
BassFromChordAlgorithm::Settings BassFromChordAlgorithm::readSettings (const juce::var& values)
{
    Settings settings;
    const auto has = [&values] (const juce::Identifier& key) { return ParameterReader::has (values, key); };

    if (has (patternKey))
    {
        const auto pattern = values[patternKey].toString();
        settings.style = BassStyleTable::styleForPattern (pattern);
        // The alternating pattern is recognised by its exact text. The style found above then
        // serves only until process replaces it for each variant.
        settings.alternateRolling = pattern == BassStyleTable::alternatingRollingPattern();
    }

    settings.density = readDensity (values);

    if (has (octaveKey))
        settings.octave = juce::jlimit (0, highestOctave, ParameterReader::leadingInteger (values[octaveKey]));

    if (has (octaveEnabledKey))
        settings.octaveEnabled = ParameterReader::isTrue (values[octaveEnabledKey]);

    settings.slideDensity = readSlideDensity (values);

    if (has (precomputedChordsKey))
    {
        // The tempo has an effect only through the boundaries: bassTrack passes it on when there
        // is at least one. A missing tempo counts as 120.
        settings.chordTempo = has (chordTempoKey) ? ParameterReader::finiteOr ((double) values[chordTempoKey], 120.0) : 120.0;

        if (values[precomputedChordsKey].isArray())
        {
            settings.boundaries = readBoundaries (values[precomputedChordsKey]);
            OVLogger::getInstance()->logDebug ("BassFromChord: Loaded " + juce::String ((int) settings.boundaries.size()) + " precomputed chord boundaries");
        }
    }

    return settings;
}

// A run seed of 0 means that none was given. Otherwise the seed is used as it stands, whatever the
// input file, so a caller can repeat a run by passing the same number.
juce::uint64 BassFromChordAlgorithm::baseSeed (const juce::File& inputMidiFile, juce::uint64 runSeed) const
{
    if (runSeed != 0)
        return runSeed;

    // The generator is built only to read back the seed it settles on; nothing is drawn from it.
    return MidiAlgorithms::RandomGenerator (MidiAlgorithms::makeSeed (inputMidiFile.getFullPathName(), getFileTag())).getSeed();
}

std::vector<BaseAlgorithm::Result> BassFromChordAlgorithm::process (const juce::File& inputMidiFile,
                                                                    const juce::File& outputDir,
                                                                    const Parameters& params,
                                                                    int variationCount)
{
    // A copy owned by this call, and not const because the alternating pattern changes its style
    // between variants.
    auto settings = readSettings (params.values);

    OVLogger::getInstance()->logDebug ("BassFromChord: pattern=" + juce::String (settings.style) + " density=" + juce::String (settings.density)
                             + " octave=" + juce::String (settings.octave) + " octaveEnabled=" + (settings.octaveEnabled ? "true" : "false")
                             + " variations=" + juce::String (variationCount));

    std::vector<Result> results;

    if (variationCount <= 0)
        return results;

    const auto base = baseSeed (inputMidiFile, params.seed);

    for (int i = 1; i <= variationCount; ++i)
    {
        // Variants count from 1, so three of them come out as Rolling 8th, Rolling 16th, Rolling
        // 8th. This must happen before the label is looked up below, which depends on the style.
        if (settings.alternateRolling)
            settings.style = (i % 2 == 1) ? rolling8thStyle : rolling16thStyle;

        // Each variant's generator depends only on the base seed and its number, not on the draws
        // of the variants before it. With a fixed run seed, asking for five variants instead of
        // three therefore leaves the seeds of the first three unchanged.
        MidiAlgorithms::RandomGenerator generator (MidiAlgorithms::variantSeed64 (base, (juce::uint64) i));
        results.push_back (processVariant (inputMidiFile, outputDir, BassStyleTable::labelFor (settings.style), generator, settings));
    }

    return results;
}

// The generator is taken by reference and shared by all tracks of the variant, so the draws for a
// later track continue where the previous bass track stopped.
BaseAlgorithm::Result BassFromChordAlgorithm::processVariant (const juce::File& inputMidiFile,
                                                              const juce::File& outputDir,
                                                              const juce::String& label,
                                                              MidiAlgorithms::RandomGenerator& generator,
                                                              const Settings& settings) const
{
    return VariantRunner::guarded (label, { "Exception: ", "BassFromChord error: " }, [&]
    {
        // The settings and the generator reach the track rewriting through this capture by
        // reference, so the callable must not outlive the call it is passed to.
        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int, int ticksPerQuarter)
        {
            return bassTrack (track, ticksPerQuarter, generator, settings);
        };

        auto result = VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), label,
                                                        { "Failed to create output file" }, rewrite);

        if (result.success)
            OVLogger::getInstance()->logDebug ("BassFromChord: Created " + label + " at " + juce::File (result.outputFile).getFileName());

        return result;
    });
}

std::optional<juce::MidiMessageSequence> BassFromChordAlgorithm::bassTrack (const juce::MidiMessageSequence& track,
                                                                            int ticksPerQuarter,
                                                                            MidiAlgorithms::RandomGenerator& generator,
                                                                            const Settings& settings)
{
    auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

    // Leaving before anything is drawn means that a drum track does not shift the random sequence
    // of the tracks after it. The same holds for the return below when no group is found.
    if (pattern.hasDrums)
        return std::nullopt;

    std::vector<ChordGroup> groups;

    if (! settings.boundaries.empty())
    {
        groups = groupsFromBoundaries (pattern.notes, settings.boundaries, settings.chordTempo, ticksPerQuarter);
        OVLogger::getInstance()->logDebug ("BassFromChord: Using " + juce::String ((int) groups.size()) + " precomputed chord boundaries");
    }

    // The fallback is decided per track: supplied spans that catch no note in this one, perhaps
    // because it lies outside them, still leave detection to try. One caught group is enough to
    // keep detection out.
    if (groups.empty())
        groups = groupsFromSegments (pattern.notes, MidiAlgorithms::ChordDetector::detect (pattern.notes, ticksPerQuarter, 0));

    if (groups.empty())
        return std::nullopt;

    const BassGenerationParams generation { settings.style, settings.density, ticksPerQuarter,
                                            settings.octave, settings.octaveEnabled, settings.slideDensity };
    std::vector<MidiAlgorithms::PitchBendEvent> bends;
    // The groups hold copies of the notes, so replacing the track's list does not disturb them.
    // The new bends are added behind those the track already had rather than replacing them.
    pattern.notes = generateBassLine (groups, generation, generator, bends);
    pattern.pitchBends.insert (pattern.pitchBends.end(), bends.begin(), bends.end());
    return MidiAlgorithms::MidiConverter::toJuce (pattern);
}

// The style must run first, as the post-processing edits the finished list in place and adds the
// bends. Because both use one generator, an extra draw in a style also changes what the
// post-processing does for the same seed.
std::vector<MidiAlgorithms::NoteEvent> BassFromChordAlgorithm::generateBassLine (const std::vector<ChordGroup>& groups,
                                                                                 const BassGenerationParams& params,
                                                                                 MidiAlgorithms::RandomGenerator& generator,
                                                                                 std::vector<MidiAlgorithms::PitchBendEvent>& pitchBends)
{
    auto notes = BassPatternStyles::generate (groups, params, generator);
    BassPostProcessor::apply (notes, pitchBends, params, generator);
    return notes;
}

std::vector<BassFromChordAlgorithm::ChordGroup> BassFromChordAlgorithm::groupsFromBoundaries (const std::vector<NoteEvent>& notes,
                                                                                              const std::vector<PrecomputedBoundary>& boundaries,
                                                                                              double chordTempo,
                                                                                              int ticksPerQuarter)
{
    std::vector<ChordGroup> groups;
    // Supplied times are in seconds at the chord tempo, not at a tempo read from the track. At 120
    // BPM and 480 ticks per quarter a second is 960 ticks, so a span from 0.5 to 1.25 seconds
    // covers ticks 480 to 1200.
    const auto ticksPerSecond = ParameterReader::ticksPerSecond (chordTempo, ticksPerQuarter);
    const auto sortedByStart = isSortedByStart (notes);

    // Both ends go through the same conversion, so where one span ends at the time the next
    // begins, they meet on the same tick with neither gap nor overlap. A span too short to reach
    // the next tick catches nothing and makes no group.
    for (const auto& boundary : boundaries)
        collectGroup (notes,
                      sortedByStart,
                      ParameterReader::secondsToTicksTruncated (boundary.start, ticksPerSecond, ticksPerQuarter),
                      ParameterReader::secondsToTicksTruncated (boundary.end, ticksPerSecond, ticksPerQuarter),
                      -1, groups);

    return groups;
}

// Groups come out in the order of the segments, and the styles depend on that order, as they
// choose pitches from the note written before. Unlike supplied spans, segments are not sorted or
// trimmed here, so overlapping ones would share notes.
std::vector<BassFromChordAlgorithm::ChordGroup> BassFromChordAlgorithm::groupsFromSegments (const std::vector<NoteEvent>& notes,
                                                                                            const std::vector<MidiAlgorithms::ChordSegment>& segments)
{
    std::vector<ChordGroup> groups;
    const auto sortedByStart = isSortedByStart (notes);

    for (const auto& segment : segments)
        collectGroup (notes, sortedByStart, segment.startTick, segment.endTick, segment.root, groups);

    return groups;
}

MidiAlgorithms::NoteEvent BassFromChordAlgorithm::estimateRootNote (const std::vector<NoteEvent>& notes, int rootHint)
{
    return BassChordAnalysis::estimateRootNote (notes, rootHint);
}

int BassFromChordAlgorithm::chooseBassPitch (const std::vector<NoteEvent>& notes, int previousPitch, bool preferRoot, int rootHint)
{
    return BassChordAnalysis::chooseBassPitch (notes, previousPitch, preferRoot, rootHint);
}

// Takes draws from the generator, so a call made between others changes everything drawn
// afterwards.
std::vector<int> BassFromChordAlgorithm::buildDensityRhythmGrid (const ChordGroup& group,
                                                                 double density,
                                                                 int ticksPerQuarter,
                                                                 MidiAlgorithms::RandomGenerator& generator)
{
    return BassChordAnalysis::buildDensityRhythmGrid (group, density, ticksPerQuarter, generator);
}

// These are the style's raw notes: the post-processing and its bends come only with
// generateBassLine.
std::vector<MidiAlgorithms::NoteEvent> BassFromChordAlgorithm::extractRootNotes (const std::vector<ChordGroup>& groups,
                                                                                 const BassGenerationParams& params,
                                                                                 MidiAlgorithms::RandomGenerator& generator)
{
    return BassPatternStyles::rootNotes (groups, params, generator);
}

std::vector<MidiAlgorithms::NoteEvent> BassFromChordAlgorithm::createTamrixBass (const std::vector<ChordGroup>& groups,
                                                                                 const BassGenerationParams& params,
                                                                                 MidiAlgorithms::RandomGenerator& generator)
{
    return BassPatternStyles::tamrix (groups, params, generator);
}
