/*
 * Turns the top line of a track into chords. process() reads the settings and starts the variants,
 * processChordGen() converts the tracks of one variant, and harmoniseTrack() does the musical
 * work: melody, key, then degree, quality, voicing and rhythm for a chosen note. A chord's voicing
 * depends on the one before it, so the melody has to be walked in ascending time. The tracks of a
 * variant share one random generator, so adding, removing or moving a draw changes what follows
 * it. Humanising and the separation of same-pitch notes come last because they work on the
 * finished chords.
 */
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/toolkit/MusicTheory.h"
#include "algorithms/common/ParameterReader.h"
#include "algorithms/common/VariantRunner.h"
#include "algorithms/harmony/ChordQualityRows.h"
#include "algorithms/harmony/HarmonyNoteCleanup.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{
// Built once because a juce::Identifier interns its text, which keeps the property lookups cheap.
const juce::Identifier rhythmPatternKey ("rhythmPattern"), harmonicVariationKey ("harmonicVariation"),
    complexityKey ("complexity");

const juce::String chordsLabel ("Chords");

// C++ gives the remainder the sign of the dividend, which would be a bad index for a note below
// the key's root: -3 % 12 is -3, and this returns 9. The divisor must be above 0.
int positiveModulo (int value, int divisor) noexcept
{
    const auto remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

// Feeds only the voicing log line. With no previous chord it gives 0, so the first distance logged
// is the chord's own mean pitch.
double meanPitch (const std::vector<int>& voicing)
{
    if (voicing.empty())
        return 0.0;

    double sum = 0.0;
    for (auto pitch : voicing)
        sum += pitch;

    return sum / (double) voicing.size();
}

/** The notes that win their start tick: per start the highest pitch, an equal pitch keeping the
    earlier note. */
using StartWinners = std::map<int, MidiAlgorithms::NoteEvent>;

// emplace() leaves an existing entry alone, and the strict comparison lets only a higher pitch
// replace it. The order in which the notes are offered therefore settles equal pitches.
void competeForStart (StartWinners& survivors, const MidiAlgorithms::NoteEvent& note)
{
    const auto [existing, inserted] = survivors.emplace (note.startTick, note);

    if (! inserted && note.pitch > existing->second.pitch)
        existing->second = note;
}

std::vector<MidiAlgorithms::NoteEvent> sortedByStart (std::vector<MidiAlgorithms::NoteEvent> notes)
{
    // The sort must be stable: notes on one tick keep their input order, which decides between
    // equal pitches in competeForStart().
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });
    return notes;
}

/** The scale index of a pitch class: its position in the scale, or that of the nearest scale
    note in circular distance (the lower index on a tie). */
int scaleIndexOf (int pitchClass, const std::array<int, 7>& scale) noexcept
{
    int bestIndex = 0;
    // Larger than the greatest circular distance, 6, so the first scale note is taken at once and
    // bestIndex is valid for a pitch class from 0 to 11.
    int bestDistance = 13;

    for (int i = 0; i < 7; ++i)
    {
        const auto difference = std::abs (pitchClass - scale[(size_t) i]);
        // Measures the shorter way round the octave: pitch class 11 against 0 differs by 11 but
        // lies 1 away. Both values must be within 0 to 11.
        const auto distance = std::min (difference, 12 - difference);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestIndex = i;
        }
    }

    return bestIndex;
}

// The mode must be spelled exactly "Major" or "Minor": the scale is picked by testing for "Minor"
// and the chord qualities by testing for "Major", so another spelling would mix the two.
struct TrackKey
{
    int root = 0;
    juce::String mode { "Major" };
};

/** The key of the melody: the key estimate when it is confident, else the most frequent pitch
    class with a third counted from the melody. */
TrackKey keyOfMelody (const std::vector<MidiAlgorithms::NoteEvent>& melody, int ticksPerQuarter)
{
    const auto estimate = MidiAlgorithms::MusicTheory::detectKeyKS (melody, ticksPerQuarter);
    TrackKey key;

    if (! estimate.lowConfidence)
    {
        key.root = estimate.tonic;
        key.mode = estimate.mode;
        OVLogger::getInstance()->logDebug ("ChordGen: K-S detected key root=" + juce::String (key.root) + " mode=" + key.mode
                                           + " (r=" + juce::String (estimate.correlation, 3)
                                           + " margin=" + juce::String (estimate.margin, 3) + ")");
        return key;
    }

    std::array<int, 12> counts {};
    for (const auto& note : melody)
        ++counts[(size_t) positiveModulo (note.pitch, 12)];

    // max_element() returns the first maximum, so pitch classes that are equally frequent resolve
    // to the lowest one.
    key.root = (int) (std::max_element (counts.begin(), counts.end()) - counts.begin());

    int count3 = 0, count4 = 0;
    for (const auto& note : melody)
    {
        // Semitones above the root in any octave: 3 is a minor third, 4 a major third. For C, C, E
        // flat and G the root is 0, count3 is 1 and count4 is 0, which reads as minor.
        const auto interval = positiveModulo (note.pitch - key.root, 12);
        count3 += interval == 3 ? 1 : 0;
        count4 += interval == 4 ? 1 : 0;
    }

    // A tie, including a melody without thirds, stays major.
    key.mode = count4 < count3 ? "Minor" : "Major";
    OVLogger::getInstance()->logDebug ("ChordGen: K-S low confidence (r=" + juce::String (estimate.correlation, 3)
                                       + " margin=" + juce::String (estimate.margin, 3)
                                       + " beats=" + juce::String (estimate.evidenceBeats, 1)
                                       + "), fallback to heuristic: root=" + juce::String (key.root) + " mode=" + key.mode);
    return key;
}

/** Velocities and, now and then, octaves of the chord notes moved a little. */
void humanise (std::vector<MidiAlgorithms::NoteEvent>& notes, MidiAlgorithms::RandomGenerator& random)
{
    // Spread and octave chance are drawn once per call, so a whole track shares one degree of
    // looseness. A draw of 0.5 for the chance gives 0.05 + 0.05 = 0.10.
    const auto spread = random.drawInt (0, 6);
    const auto octaveChance = 0.05 + 0.1 * random.next();

    for (auto& note : notes)
    {
        // Drawn note by note, so the notes of one chord get different velocities. The limits also
        // lift a quiet source: velocity 30 with a draw of +5 ends at 40.
        note.velocity = juce::jlimit (40, 120, note.velocity + random.drawInt (-(10 + spread), 11 + spread));

        if (random.next() < octaveChance)
        {
            const auto moved = note.pitch + (random.next() < 0.5 ? -12 : 12);

            // A move that leaves 36 to 96 is dropped and not clamped, since clamping would change
            // the pitch class. Pitch 40 moved down would be 28, so it stays 40.
            if (moved >= 36 && moved <= 96)
                note.pitch = moved;
        }
    }
}

// Fits the chord by folding single notes into the window by octaves, so the result need not be a
// regular inversion. For base to fall on the root's pitch class, the window's lowest note has to
// be a multiple of 12.
std::vector<int> voicedWithin (const ChordTypeVocabulary::Entry& quality, int root, const ChordGeneratorAlgorithm::VoicingRangeDef& window)
{
    const auto lo = window.lowest, hi = window.highest;
    // Only the pitch class matters, and whether the root was given as a note of 12 or more; this
    // keeps a MIDI note number from overflowing the arithmetic.
    auto base = positiveModulo (root, 12) + (root >= 12 ? 12 : 0) + lo;

    while (base < lo)
        base += 12;
    // Leaves an octave of room above the root. In a window of 48 to 72, root 14 gives 2 + 12 + 48
    // = 62, which is above 60 and drops to 50.
    while (base > hi - 12)
        base -= 12;

    std::vector<int> voicing;

    for (int i = 0; i < quality.size; ++i)
    {
        auto note = base + quality.intervals[(size_t) i];

        while (note < lo)
            note += 12;
        while (note > hi)
            note -= 12;

        // In a window narrower than an octave, lowering a note from above the top can carry it
        // below the bottom; such a note is left out of the chord.
        if (note >= lo)
            voicing.push_back (note);
    }

    // Folding can break the order: from base 60 in a window ending at 72, interval 14 gives 74,
    // folds to 62 and now lies under the fifth at 67.
    std::sort (voicing.begin(), voicing.end());
    return voicing;
}

// Keeps a voicing only when it fits whole, without folding. The order, by inversion and then from
// the lowest octave up, is part of the result: pickBestVoicingByVoiceLeading() takes the first
// candidate for an opening chord and on ties.
std::vector<std::vector<int>> candidatesWithin (const ChordTypeVocabulary::Entry& quality, int rootClass, int lowest, int highest)
{
    static constexpr std::array<int, 5> octaveShifts { -24, -12, 0, 12, 24 };
    std::vector<std::vector<int>> candidates;

    for (int inversion = 0; inversion < quality.size; ++inversion)
    {
        std::vector<int> intervals (quality.intervals.begin(), quality.intervals.begin() + quality.size);

        // Raises the lowest `inversion` intervals by an octave, which relies on the table listing
        // them upwards. The first inversion of 0, 4, 7 becomes 12, 4, 7 and sorts to 4, 7, 12:
        // notes 64, 67, 72 for root class 0 without a shift.
        for (int k = 0; k < inversion; ++k)
            intervals[(size_t) k] += 12;

        std::sort (intervals.begin(), intervals.end());

        for (auto shift : octaveShifts)
        {
            std::vector<int> voicing;

            for (auto interval : intervals)
                voicing.push_back (60 + rootClass + shift + interval);

            if (std::all_of (voicing.begin(), voicing.end(), [&] (int note) { return note >= lowest && note <= highest; }))
                candidates.push_back (std::move (voicing));
        }
    }

    return candidates;
}

// "major" must stay in the vocabulary, because the fallback dereferences its lookup without a null
// test.
const ChordTypeVocabulary::Entry& qualityOrMajor (const juce::String& name)
{
    if (const auto* quality = ChordGeneratorAlgorithm::findChordQuality (name))
        return *quality;

    return *ChordGeneratorAlgorithm::findChordQuality ("major");
}
} // namespace

//==============================================================================
ChordGeneratorAlgorithm::ChordGenParams ChordGeneratorAlgorithm::readParams (const juce::var& values)
{
    // A setting that is absent keeps its default. The voicing range is not read here, so it stays
    // "mid" for runs started by process().
    ChordGenParams params;

    if (ParameterReader::has (values, rhythmPatternKey))
        params.rhythmPattern = values[rhythmPatternKey].toString();

    if (ParameterReader::has (values, harmonicVariationKey))
        params.harmonicVariation = values[harmonicVariationKey].toString();

    // Lower-cased because getChordQualityForDegree() tests for "9th" and "7th" with case-sensitive
    // prefixes. The other two settings are compared exactly and keep their case.
    if (ParameterReader::has (values, complexityKey))
        params.complexity = values[complexityKey].toString().toLowerCase();

    return params;
}

std::vector<BaseAlgorithm::Result> ChordGeneratorAlgorithm::process (const juce::File& inputMidiFile,
                                                                     const juce::File& outputDir,
                                                                     const Parameters& parameters,
                                                                     int variationCount)
{
    const auto params = readParams (parameters.values);

    OVLogger::getInstance()->logDebug ("ChordGen: Processing " + inputMidiFile.getFileName() + " rhythm=" + params.rhythmPattern
                                       + " variation=" + params.harmonicVariation + " complexity=" + params.complexity
                                       + " variations=" + juce::String (variationCount));

    return VariantRunner::runClockSeededVariants (inputMidiFile, getFileTag(), variationCount,
                                                      [&] (int i, MidiAlgorithms::RandomGenerator& random)
    {
        auto result = processChordGen (inputMidiFile, outputDir, params, random, i);

        // Numbers start at 1 while the variant index starts at 0. The label is set on failed
        // results as well.
        if (variationCount != 1)
            result.variantLabel = chordsLabel + juce::String (i + 1);

        return result;
    });
}

BaseAlgorithm::Result ChordGeneratorAlgorithm::processChordGen (const juce::File& inputMidiFile,
                                                                const juce::File& outputDir,
                                                                const ChordGenParams& params,
                                                                MidiAlgorithms::RandomGenerator& random,
                                                                int variant) const
{
    return VariantRunner::guarded (chordsLabel, { "Exception: ", {} }, [&]
    {
        const auto rewrite = [&] (const juce::MidiMessageSequence& track, int, int ticksPerQuarter)
            -> std::optional<juce::MidiMessageSequence>
        {
            auto pattern = MidiAlgorithms::MidiConverter::fromJuce (track, ticksPerQuarter);

            // Leaves before the first draw, so a drum track or a track without notes does not
            // shift the random numbers of the tracks after it.
            if (pattern.hasDrums || pattern.notes.empty())
                return std::nullopt;

            pattern.notes = harmoniseTrack (pattern.notes, ticksPerQuarter, params, random, variant);
            // A pitch bend acts on its whole channel, so the melody's bends would detune complete
            // chords.
            pattern.pitchBends.clear();
            return MidiAlgorithms::MidiConverter::toJuce (pattern);
        };

        auto result = VariantRunner::rewriteTracks (inputMidiFile, outputDir, getFileTag(), chordsLabel,
                                                        { "Failed to create output file", false }, rewrite);

        if (result.success)
            OVLogger::getInstance()->logDebug ("ChordGen: Created " + juce::File (result.outputFile).getFileName());

        return result;
    });
}

std::vector<MidiAlgorithms::NoteEvent> ChordGeneratorAlgorithm::harmoniseTrack (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                int ticksPerQuarter,
                                                                                const ChordGenParams& params,
                                                                                MidiAlgorithms::RandomGenerator& random,
                                                                                int variant)
{
    const auto melody = extractMelodyNotes (notes, ticksPerQuarter);

    if (melody.empty())
        return {};

    const auto key = keyOfMelody (melody, ticksPerQuarter);
    const auto& scale = key.mode == "Minor" ? MINOR_SCALE : MAJOR_SCALE;
    // Bars are four quarters long whatever the time signature. The lower bound of 1 keeps the
    // divisions below from dividing by zero.
    const auto barTicks = 4 * juce::jmax (1, ticksPerQuarter);
    const auto everyNote = params.rhythmPattern == "Follow melody";

    std::set<int> harmonisedBars;
    std::vector<int> previousVoicing;
    std::vector<MidiAlgorithms::NoteEvent> output;

    for (const auto& melodyNote : melody)
    {
        const auto bar = melodyNote.startTick / barTicks;
        // At 480 ticks a quarter, a note at 2400 lies in bar 1, which starts at 1920.
        const auto barStart = melodyNote.startTick - melodyNote.startTick % barTicks;

        // insert() reports false for a bar already seen, so the first melody note of a bar decides
        // its chord. Later ones are skipped before any random number is drawn.
        if (! everyNote && ! harmonisedBars.insert (bar).second)
            continue;

        const auto degree = selectChordDegree (melodyNote.pitch, key.mode, params.harmonicVariation, key.root, random);
        const auto quality = getChordQualityForDegree (degree, key.mode, params.complexity);
        // Both terms are semitones, and the sum can pass the octave: the sixth degree of G major
        // is 9 + 7 = 16, which wraps to 4, an E.
        const auto chordRoot = (scale[(size_t) degree] + key.root) % 12;

        const auto candidates = generateAllVoicingCandidates (chordRoot, quality, params.voicingRange);
        const auto voicing = pickBestVoicingByVoiceLeading (candidates, previousVoicing);

        if (! voicing.empty())
        {
            const auto centroid = meanPitch (voicing), previousCentroid = meanPitch (previousVoicing);
            OVLogger::getInstance()->logDebug ("ChordGen voicing: chord=" + quality + " candidates=" + juce::String ((int) candidates.size())
                                               + " centroid=" + juce::String (centroid, 1)
                                               + " prev_centroid=" + juce::String (previousCentroid, 1)
                                               + " distance=" + juce::String (std::abs (centroid - previousCentroid), 1));
        }

        std::vector<MidiAlgorithms::NoteEvent> chordNotes;

        // Start and length are those of the melody note and survive only where
        // applyRhythmPattern() returns its input unchanged. Velocity is capped before humanising:
        // 118 becomes 100, 70 stays.
        for (auto pitch : voicing)
            chordNotes.push_back ({ pitch, melodyNote.startTick, melodyNote.durationTicks, std::min (melodyNote.velocity, 100), melodyNote.channel });

        // Remembers the voicing as chosen. Humanising waits until the loop is done, so its octave
        // moves do not steer the voice leading.
        previousVoicing = voicing;

        const auto laidOut = applyRhythmPattern (chordNotes, params.rhythmPattern, barStart, ticksPerQuarter, variant);
        output.insert (output.end(), laidOut.begin(), laidOut.end());
    }

    if (! output.empty())
        humanise (output, random);

    // Long melody notes, a sustained pattern reaching into the next bar or an octave move can
    // make two notes of one pitch overlap, and the second would end with the first's note-off.
    HarmonyNoteCleanup::separateSamePitchNotes (output);
    return output;
}

// Tries three readings, from strict to loose: notes exactly on a beat, notes near one snapped to
// it, then every note on a fine grid. A reading with fewer than two notes is discarded, not merged
// into the next.
std::vector<MidiAlgorithms::NoteEvent> ChordGeneratorAlgorithm::extractMelodyNotes (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                    int ticksPerQuarter)
{
    const auto q = juce::jmax (1, ticksPerQuarter);
    // An eighth of a quarter note, 60 ticks at 480. It serves as the snapping distance in the
    // second reading and as the grid step in the third.
    const auto tolerance = juce::jmax (1, q / 8);
    const auto half = q / 2;
    const auto sorted = sortedByStart (notes);

    StartWinners survivors;

    for (const auto& note : sorted)
        if (note.startTick % q == 0)
            competeForStart (survivors, note);

    if (survivors.size() < 2)
    {
        survivors.clear();

        for (auto note : sorted)
        {
            const auto r = positiveModulo (note.startTick, q);

            if (std::min (r, q - r) <= tolerance)
            {
                // Snaps to the nearer beat and leaves the length alone. At 480 ticks a quarter, a
                // start of 940 has r = 460 and moves up to 960, while 500 has r = 20 and moves
                // back to 480.
                note.startTick = note.startTick - r + (r > half ? q : 0);
                competeForStart (survivors, note);
            }
        }
    }

    if (survivors.size() < 2)
    {
        survivors.clear();

        for (auto note : sorted)
        {
            // Rounds down to the grid, so with a step of 60 a start of 700 becomes 660. No note is
            // filtered out here, so the melody is empty only for an empty input; notes falling on
            // one step still compete.
            note.startTick -= positiveModulo (note.startTick, tolerance);
            competeForStart (survivors, note);
        }
    }

    std::vector<MidiAlgorithms::NoteEvent> melody;
    melody.reserve (survivors.size());

    // The map is ordered by start tick, which gives the ascending order harmoniseTrack() relies
    // on.
    for (const auto& entry : survivors)
        melody.push_back (entry.second);

    return melody;
}

int ChordGeneratorAlgorithm::selectChordDegree (int pitch,
                                                const juce::String& mode,
                                                const juce::String& harmonicVariation,
                                                int keyRoot,
                                                MidiAlgorithms::RandomGenerator& random)
{
    const auto minor = mode == "Minor";
    const auto& scale = minor ? MINOR_SCALE : MAJOR_SCALE;
    // Pitch 64 in a key with root 7 is 57 semitones up, pitch class 9, the sixth note of the major
    // scale and so index 5. A note outside the scale takes its nearest neighbour's index.
    const auto index = scaleIndexOf (positiveModulo (pitch - keyRoot, 12), scale);
    const auto degree = (minor ? minorChordForMelody : majorChordForMelody)[(size_t) index];

    // Leaves without drawing, so "None" does not advance the generator.
    if (harmonicVariation == "None")
        return degree;

    const auto& substitutes = (minor ? minorSubstitutes : majorSubstitutes)[(size_t) degree];
    const auto a = random.next();

    if (harmonicVariation == "Subtle")
    {
        // The first draw sets how likely a substitution is and the second decides it: with a = 0.5
        // the chance is 0.1 + 0.2 = 0.3.
        if (random.next() >= 0.1 + 0.4 * a)
            return degree;

        const auto takeSecond = random.next() >= 0.5;
        const auto chosen = substitutes[takeSecond ? 1 : 0];
        const auto other = substitutes[takeSecond ? 0 : 1];
        // A missing substitute (-1) gives way to the other one, and the original degree remains
        // when both are missing.
        return chosen >= 0 ? chosen : (other >= 0 ? other : degree);
    }

    if (harmonicVariation == "Full")
    {
        const auto k = random.drawInt (0, 2);
        // k = 0 keeps the degree, otherwise k - 1 selects the substitute. A missing one falls back
        // to the degree directly, without trying the other as "Subtle" does.
        return k == 0 || substitutes[(size_t) (k - 1)] < 0 ? degree : substitutes[(size_t) (k - 1)];
    }

    return degree;
}

//==============================================================================
juce::String ChordGeneratorAlgorithm::getChordQualityForDegree (int degree, const juce::String& mode, const juce::String& complexity)
{
    // The chosen value is used as the first index into the quality rows, so the constants and the
    // order of the rows must change together.
    const auto complexityClass = complexity.startsWith ("9th") ? ChordQualityRows::ninths
                               : complexity.startsWith ("7th") ? ChordQualityRows::sevenths
                                                               : ChordQualityRows::triads;
    const auto& row = ChordQualityRows::rows[(size_t) complexityClass][mode == "Major" ? 0 : 1];
    return row[(size_t) positiveModulo (degree, 7)];
}

const ChordTypeVocabulary::Entry* ChordGeneratorAlgorithm::findChordQuality (const juce::String& name)
{
    return ChordTypeVocabulary::find (name);
}

const ChordGeneratorAlgorithm::VoicingRangeDef& ChordGeneratorAlgorithm::findVoicingRange (const juce::String& name)
{
    for (const auto& range : VOICING_RANGES)
        if (name == range.name)
            return range;

    // The fallback goes by position, so "mid" has to remain the second entry of the table.
    return VOICING_RANGES[1];
}

const ChordGeneratorAlgorithm::RhythmPatternDef* ChordGeneratorAlgorithm::findRhythmPattern (const juce::String& name)
{
    for (const auto& named : RHYTHM_PATTERNS)
        if (name == named.name)
            return &named.pattern;

    return nullptr;
}

std::vector<int> ChordGeneratorAlgorithm::buildChordVoicing (int root, const juce::String& quality, const juce::String& voicingRange)
{
    return voicedWithin (qualityOrMajor (quality), root, findVoicingRange (voicingRange));
}

std::vector<std::vector<int>> ChordGeneratorAlgorithm::generateAllVoicingCandidates (int root,
                                                                                     const juce::String& quality,
                                                                                     const juce::String& voicingRange)
{
    const auto& chord = qualityOrMajor (quality);
    const auto& window = findVoicingRange (voicingRange);
    const auto rootClass = positiveModulo (root, 12);

    auto candidates = candidatesWithin (chord, rootClass, window.lowest, window.highest);

    // Widening comes before folding because it keeps regular inversions, at the price of notes up
    // to an octave outside the window. Folding is the last resort and guarantees that the list has
    // an entry.
    if (candidates.empty())
        candidates = candidatesWithin (chord, rootClass, window.lowest - 12, window.highest + 12);

    if (candidates.empty())
        candidates.push_back (buildChordVoicing (rootClass, quality, voicingRange));

    return candidates;
}

// Takes copies so that sorting leaves the caller's voicings as they are. Surplus notes cost
// nothing: 60, 64, 67 against 60, 65, 69, 72 gives 0 + 1 + 2 = 3.
int ChordGeneratorAlgorithm::voiceLeadingDistance (std::vector<int> a, std::vector<int> b)
{
    std::sort (a.begin(), a.end());
    std::sort (b.begin(), b.end());

    int distance = 0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        distance += std::abs (a[i] - b[i]);

    return distance;
}

std::vector<int> ChordGeneratorAlgorithm::pickBestVoicingByVoiceLeading (const std::vector<std::vector<int>>& candidates,
                                                                         const std::vector<int>& previous)
{
    if (candidates.empty())
        return {};

    if (previous.empty())
        return candidates.front();

    const auto* best = &candidates.front();
    auto bestDistance = voiceLeadingDistance (*best, previous);

    for (const auto& candidate : candidates)
    {
        const auto distance = voiceLeadingDistance (candidate, previous);

        // The strict comparison keeps the earlier candidate on a tie. After 60, 64, 67 the chord
        // 60, 65, 69 costs 3 and 65, 69, 72 costs 15, so the first is taken.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = &candidate;
        }
    }

    return *best;
}

std::vector<MidiAlgorithms::NoteEvent> ChordGeneratorAlgorithm::applyRhythmPattern (const std::vector<MidiAlgorithms::NoteEvent>& chordNotes,
                                                                                    const juce::String& patternName,
                                                                                    int barStartTick,
                                                                                    int ticksPerQuarter,
                                                                                    int variant)
{
    if (chordNotes.empty())
        return {};

    const auto safeVariant = juce::jmax (0, variant);
    auto name = patternName;

    if (safeVariant > 0)
    {
        // Variants 1, 2 and 3 ask for ".2", ".3" and ".4", and variant 4 for ".1". When the table
        // lacks the numbered name, the plain pattern is used.
        const auto numbered = patternName + "." + juce::String (1 + safeVariant % 4);

        if (findRhythmPattern (numbered) != nullptr)
            name = numbered;
    }

    const auto* pattern = findRhythmPattern (name);

    // These cases keep the timing of the melody note the chord was built on.
    if (pattern == nullptr || name == "Follow melody" || pattern->onsetCount == 0)
        return chordNotes;

    const auto scale = ticksPerQuarter / 480.0;
    // The factor follows the variant even when no numbered pattern was found, so variants of such
    // a pattern can still differ in length. The cast cuts off fractions of a tick.
    const auto length = (int) ((double) RHYTHM_LENGTH_FACTORS[(size_t) (safeVariant % 4)] * (pattern->noteLengthTicks * scale));

    std::vector<MidiAlgorithms::NoteEvent> laidOut;
    laidOut.reserve ((size_t) pattern->onsetCount * chordNotes.size());

    for (int i = 0; i < pattern->onsetCount; ++i)
    {
        // Onsets count from the bar start, not from the melody note. At 960 ticks a quarter the
        // scale is 2, so an onset of 720 in a bar starting at 3840 lands on 1440 + 3840 = 5280.
        const auto start = (int) (pattern->onsetTicks[(size_t) i] * scale) + barStartTick;

        for (const auto& note : chordNotes)
            laidOut.push_back ({ note.pitch, start, length, note.velocity, note.channel });
    }

    return laidOut;
}
