/*
 * Reads a run's settings, makes a new melody for each melodic track and finds the chords those
 * melodies follow. process parses the parameters once and picks the mode for every variant; both
 * modes go through runFrame, which converts a track to notes, calls the mode's melody callback and
 * phrases the new track before VariantRunner writes the file. The callback calls findChords first
 * and builds its notes from the chords returned. Settings travel as a const record, while the list
 * of used pattern names is changed by one variant after another.
 */
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/common/PitchClass.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/harmony/HarmonyNoteCleanup.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <cmath>
#include <map>
#include <set>

namespace
{
const juce::Identifier sourceKey ("source"), densityKey ("density"), noteLengthKey ("noteLength"), lowNoteKey ("lowNote"),
    highNoteKey ("highNote"), phrasingKey ("phrasing"), precomputedChordsKey ("precomputedChords"),
    chordTempoKey ("chordTempo");

const juce::String c2mLabel ("C2M");

// Turns 0 to 100 into 0 to 1: "75" gives 0.75 and "150" gives 1. The fallback is already a
// fraction, hence the factor of 100, and it applies only to a number that is not finite; text
// without a number reads as 0.
double percentage (const juce::var& value, double fallback)
{
    const auto number = ParameterReader::finiteOr (ParameterReader::leadingNumber (value), fallback * 100.0);
    return juce::jlimit (0.0, 1.0, number / 100.0);
}

/** The track length rounded up to whole four-beat bars, at least one bar (a track whose notes
    all end at tick 0 still gets one bar to walk). */
int barRoundedLength (int lengthTicks, int ticksPerQuarter) noexcept
{
    const auto bar = 4LL * ticksPerQuarter;
    // Adding bar - 1 before the whole division rounds up. At 480 ticks per quarter a bar is 1920,
    // so 2000 gives 3919 / 1920 = 2 bars, or 3840 ticks, while 1920 stays 1920. A length of 0
    // rounds to 0 and is lifted to one bar by the limit below. The 64-bit arithmetic keeps the
    // addition from overflowing.
    const auto rounded = ((juce::jmax (0LL, (long long) lengthTicks) + bar - 1) / bar) * bar;
    return (int) juce::jlimit (bar, (long long) std::numeric_limits<int>::max() / 2, rounded);
}

} // namespace

//==============================================================================
Chord2MelodyAlgorithm::Chord2MelParams Chord2MelodyAlgorithm::readParams (const juce::var& values)
{
    // Starts from the defaults, so a setting that is absent or void keeps its default value.
    Chord2MelParams params;
    const auto given = [&values] (const juce::Identifier& key) { return ParameterReader::isGiven (values, key); };

    if (given (sourceKey))
        params.source = values[sourceKey].toString();
    if (given (densityKey))
        params.density = percentage (values[densityKey], params.density);
    if (given (noteLengthKey))
        params.noteLength = percentage (values[noteLengthKey], params.noteLength);
    if (given (lowNoteKey))
        params.lowNote = juce::jlimit (0, 127, ParameterReader::leadingInteger (values[lowNoteKey]));
    if (given (highNoteKey))
        params.highNote = juce::jlimit (0, 127, ParameterReader::leadingInteger (values[highNoteKey]));
    if (given (phrasingKey))
        params.phrasing = values[phrasingKey].toString();

    if (given (precomputedChordsKey))
    {
        params.chordTempo = given (chordTempoKey) ? ParameterReader::finiteOr (ParameterReader::leadingNumber (values[chordTempoKey]), 120.0)
                                                  : 120.0;

        // Anything but an array leaves the list empty, and findChords then looks for chords in the
        // track itself.
        if (values[precomputedChordsKey].isArray())
        {
            params.precomputedChords = ParameterReader::suppliedChords (values[precomputedChordsKey]);
            OVLogger::getInstance()->logDebug ("Chord2Mel: Loaded " + juce::String ((int) params.precomputedChords.size())
                                               + " precomputed chord segments");
        }
    }

    return params;
}

std::vector<BaseAlgorithm::Result> Chord2MelodyAlgorithm::process (const juce::File& inputMidiFile,
                                                                   const juce::File& outputDir,
                                                                   const Parameters& parameters,
                                                                   int variationCount)
{
    const auto params = readParams (parameters.values);

    OVLogger::getInstance()->logDebug ("Chord2Mel: Processing " + inputMidiFile.getFileName() + " source=" + params.source
                                       + " density=" + juce::String (params.density, 2) + " noteLength=" + juce::String (params.noteLength, 2)
                                       + " range=" + juce::String (params.lowNote) + "-" + juce::String (params.highNote)
                                       + " phrasing=" + params.phrasing + " variations=" + juce::String (variationCount));

    // Lives outside the callback so that a pattern taken by one variant is known to the next; each
    // call of process starts with an empty list.
    juce::StringArray usedPatternNames;

    return VariantRunner::runClockSeededVariants (inputMidiFile, getFileTag(), variationCount,
                                                      [&] (int i, MidiAlgorithms::RandomGenerator& random)
    {
        auto result = params.source == "Patterns" ? processPatternMode (inputMidiFile, outputDir, params, random, usedPatternNames)
                                                  : processGenerated (inputMidiFile, outputDir, params, random);

        // Changes the Result only: the file name was already built from the plain label inside
        // runFrame.
        if (variationCount != 1)
            result.variantLabel = c2mLabel + juce::String (i + 1);

        return result;
    });
}

namespace
{
using TrackMelody = std::function<std::vector<MidiAlgorithms::NoteEvent> (const MidiAlgorithms::MidiPattern& pattern, int barRoundedLength)>;

/** The frame both modes share: every melodic track's notes replaced by `melody` and phrased,
    drum tracks and tracks without notes copied, the result written under the "C2M" suffix. The
    phrasing works on the new tracks before the file is written, so a result is written once and
    never left half rewritten. */
BaseAlgorithm::Result runFrame (const juce::File& inputMidiFile,
                                const juce::File& outputDir,
                                const juce::String& fileTag,
                                const juce::String& phrasing,
                                const TrackMelody& melody)
{
    return VariantRunner::guarded (c2mLabel, { "Exception: ", {} }, [&]
    {
        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int, int ticksPerQuarter) -> std::optional<juce::MidiMessageSequence>
        {
            auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

            // Returning nothing makes rewriteTracks copy the track unchanged.
            if (pattern.hasDrums || pattern.notes.empty())
                return std::nullopt;

            // Taken before the notes are replaced, so the melody fills the bars of its source
            // track.
            const auto length = barRoundedLength (pattern.lengthTicks, ticksPerQuarter);
            // The callback reads pattern.notes and returns a new vector, so the old notes stay
            // intact until the assignment.
            pattern.notes = melody (pattern, length);
            HarmonyNoteCleanup::separateSamePitchNotes (pattern.notes);
            pattern.lengthTicks = length;
            // The bends belonged to the notes just replaced, so they are not carried over to the
            // new melody.
            pattern.pitchBends.clear();
            return Chord2MelodyAlgorithm::applyPhrasing (MidiAlgorithms::MidiConverter::toJuce (pattern), ticksPerQuarter, phrasing);
        };

        return VariantRunner::rewriteTracks (inputMidiFile, outputDir, fileTag, c2mLabel, { "Failed to write output file", false }, rewrite);
    });
}
} // namespace

BaseAlgorithm::Result Chord2MelodyAlgorithm::processPatternMode (const juce::File& inputMidiFile,
                                                                 const juce::File& outputDir,
                                                                 const Chord2MelParams& params,
                                                                 MidiAlgorithms::RandomGenerator& random,
                                                                 juce::StringArray& usedPatternNames) const
{
    return runFrame (inputMidiFile, outputDir, getFileTag(), params.phrasing, [&] (const MidiAlgorithms::MidiPattern& pattern, int length)
    {
        const auto tpq = pattern.ticksPerQuarter;
        const auto chords = findChords (pattern.notes, tpq, length, params, false);
        // The original notes go along with the chords here, which the generated mode does without.
        // The generator and the used names carry on from track to track, so a track's melody can
        // depend on the tracks before it.
        return patternMelody (pattern.notes, chords, tpq, length, params, random, usedPatternNames);
    });
}

BaseAlgorithm::Result Chord2MelodyAlgorithm::processGenerated (const juce::File& inputMidiFile,
                                                               const juce::File& outputDir,
                                                               const Chord2MelParams& params,
                                                               MidiAlgorithms::RandomGenerator& random) const
{
    return runFrame (inputMidiFile, outputDir, getFileTag(), params.phrasing, [&] (const MidiAlgorithms::MidiPattern& pattern, int length)
    {
        const auto tpq = pattern.ticksPerQuarter;
        const auto chords = findChords (pattern.notes, tpq, length, params, true);
        return generatedMelody (chords, tpq, length, params, random);
    });
}

//==============================================================================
std::vector<Chord2MelodyAlgorithm::ChordInfo> Chord2MelodyAlgorithm::findChords (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                 int ticksPerQuarter,
                                                                                 int length,
                                                                                 const Chord2MelParams& params,
                                                                                 bool generatedMode)
{
    std::vector<ChordInfo> chords;
    const auto generated = generatedMode;
    const juce::String logPrefix (generatedMode ? "Chord2Mel [Generated]: " : "Chord2Mel [Pattern]: ");

    // Supplied chords win over whatever the notes contain, and every melodic track gets the same
    // ones.
    if (! params.precomputedChords.empty())
    {
        // At 120 BPM and 480 ticks per quarter the rate is 960 ticks a second, so a chord from 1.5
        // to 2 seconds runs from tick 1440 to 1920. A root given as 62 is stored as 2.
        const auto ticksPerSecond = ParameterReader::ticksPerSecond (params.chordTempo, ticksPerQuarter);

        for (const auto& chord : params.precomputedChords)
            chords.push_back ({ PitchClass::of (chord.root), chord.type,
                                ParameterReader::secondsToTicksTruncated (chord.startTime, ticksPerSecond, ticksPerQuarter),
                                ParameterReader::secondsToTicksTruncated (chord.endTime, ticksPerSecond, ticksPerQuarter) });

        OVLogger::getInstance()->logDebug (logPrefix + "Using " + juce::String ((int) chords.size()) + " precomputed chord segments");
    }
    else if (MidiAlgorithms::ChordDetector::isChordProgression (notes, ticksPerQuarter))
    {
        chords = detectChords (notes, ticksPerQuarter, length);

        if (generated)
            OVLogger::getInstance()->logDebug (logPrefix + "Input = chords, found " + juce::String ((int) chords.size()));
    }
    else
    {
        chords = inferChordsFromMelody (notes, ticksPerQuarter, length);

        if (generated)
            OVLogger::getInstance()->logDebug (logPrefix + "Input = melody, inferred " + juce::String ((int) chords.size()) + " chords");
    }

    // Keeps the promise of at least one chord when the search above found none: a major chord over
    // the whole length, rooted on the first note, so pitch 67 gives root 7.
    if (chords.empty())
        chords.push_back ({ notes.empty() ? 0 : PitchClass::of (notes.front().pitch), "Major", 0, length });

    return chords;
}

std::vector<Chord2MelodyAlgorithm::ChordInfo> Chord2MelodyAlgorithm::detectChords (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                   int ticksPerQuarter,
                                                                                   int totalTicks)
{
    std::vector<ChordInfo> chords;

    for (const auto& segment : MidiAlgorithms::ChordDetector::detect (notes, ticksPerQuarter, totalTicks))
        chords.push_back ({ segment.root, segment.quality, segment.startTick, segment.endTick });

    return chords;
}

std::vector<Chord2MelodyAlgorithm::ChordInfo> Chord2MelodyAlgorithm::inferChordsFromMelody (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                            int ticksPerQuarter,
                                                                                            int totalTicks)
{
    // At least one tick per quarter is assumed, so the divisions by bar below never divide by 0.
    const auto bar = 4LL * juce::jmax (1, ticksPerQuarter);
    // Rounds up, so a last bar that is only partly filled gets a chord too: 2000 ticks at 1920 a
    // bar make two.
    const auto bars = ((long long) totalTicks + bar - 1) / bar;

    if (bars <= 0)
        return {};

    // Holds only bars in which a note starts; a new entry begins with all twelve counts at 0.
    std::map<long long, std::array<int, 12>> countsByBar;

    // Starts are counted, not durations: a note held into the next bar counts once, in the bar
    // where it begins. The range test keeps every bar number below bars.
    for (const auto& note : notes)
        if (note.startTick >= 0 && note.startTick < totalTicks)
            ++countsByBar[note.startTick / bar][(size_t) PitchClass::of (note.pitch)];

    // An empty bar continues the harmony around it rather than jumping to C.
    auto root = countsByBar.empty() ? 0 : -1;
    std::vector<ChordInfo> chords;
    chords.reserve ((size_t) bars);

    for (long long b = 0; b < bars; ++b)
    {
        const auto counts = countsByBar.find (b);

        // max_element returns the first of equal counts, so two Cs and two Gs give root 0. Without
        // an entry, root keeps the previous bar's value, or -1 while no bar with notes has come
        // yet.
        if (counts != countsByBar.end())
            root = (int) (std::max_element (counts->second.begin(), counts->second.end()) - counts->second.begin());

        // Each end is the next chord's start, so the spans cover the bars without gaps; the last
        // may end after totalTicks.
        chords.push_back ({ root, "Major", (int) (b * bar), (int) ((b + 1) * bar) });
    }

    // Bars before the first bar with notes take its root.
    const auto firstKnown = std::find_if (chords.begin(), chords.end(), [] (const auto& chord) { return chord.root >= 0; });
    // If notes start only in the third bar, mainly on pitch class 7, the roots -1, -1, 7 become 7,
    // 7, 7. Reading firstKnown is valid whenever the loop body runs: once a note was counted some
    // bar has a root, and with none counted root starts at 0, so the loop does nothing.
    for (auto chord = chords.begin(); chord != firstKnown; ++chord)
        chord->root = firstKnown->root;

    return chords;
}
