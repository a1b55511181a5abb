/*
 * Builds new note lists for chord material, working on groups of notes that share a start tick.
 * One path evens out and holds the chord lengths, one shifts successive chords to counter the
 * overall pitch drift, and one joins a generated melody answer with varied chords. Pitches these
 * paths change themselves are clamped and snapped to the analysed key, while the chord-group
 * variation they fall back on or call keeps to its own pitch window.
 */
#include "algorithms/melody/ChordTrackStrategies.h"

#include "algorithms/melody/ChordGroupVariation.h"
#include "algorithms/melody/MelodicAnswerGenerator.h"
#include "algorithms/melody/MelodyPatternAnalyzer.h"

#include <algorithm>

using MidiAlgorithms::NoteEvent;
using Notes = std::vector<NoteEvent>;

namespace
{
constexpr int lowestChordPitch = 36;
constexpr int highestChordPitch = 84;

int intoChordRegister (int pitch, const MelodyAnalysisTypes::AnalysisResult& analysis)
{
    // The clamp comes before the snap, so a pitch of 90 is snapped to the scale starting from 84.
    return MelodyPatternAnalyzer::snapToScale (juce::jlimit (lowestChordPitch, highestChordPitch, pitch),
                                               MelodyPatternAnalyzer::scaleIntervals (analysis.scaleName), analysis.keyRoot);
}
} // namespace

void ChordTrackStrategies::sortByStart (Notes& notes)
{
    // The sort must be stable, since callers rely on notes with equal start ticks keeping their
    // order.
    std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
}

Notes ChordTrackStrategies::createSustainedVersion (const Notes& notes, const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                    MidiAlgorithms::RandomGenerator& random, int ticksPerQuarter)
{
    Notes held;
    held.reserve (notes.size());

    for (const auto& [start, group] : ChordGroupVariation::groupsByStart (notes))
    {
        int longest = 0;
        for (const auto index : group)
            longest = juce::jmax (longest, notes[index].durationTicks);

        // The longest note sets the length for its whole chord. At 480 ticks a quarter, a longest
        // note of 300 gives 480, 700 stays 700 and 2000 gives 960.
        const auto length = juce::jmax (ticksPerQuarter, juce::jmin (2 * ticksPerQuarter, longest));

        for (const auto index : group)
        {
            auto note = notes[index];
            note.durationTicks = length;
            held.push_back (note);
        }
    }

    sortByStart (held);

    for (auto& note : held)
    {
        // Each note draws its own factor, so the notes of a chord end slightly apart. This follows
        // the one-beat floor and can undercut it: 480 with a draw of 0 becomes 432.
        note.durationTicks = (int) (note.durationTicks * (0.9 + 0.2 * random.next()));

        // Notes that miss this draw keep their pitch, even one outside the register or the key.
        if (random.next() < 0.2)
            note.pitch = intoChordRegister (note.pitch + random.drawInt (-2, 2), analysis);

        // A velocity of 0 stays 0; others are scaled down but not below 10, so 100 with a draw of
        // 0.5 becomes 90.
        if (note.velocity > 0)
            note.velocity = juce::jmax (10, (int) (note.velocity * (0.8 + 0.2 * random.next())));
    }

    return held;
}

Notes ChordTrackStrategies::applyIntelligentChordVariationWithContour (const Notes& notes,
                                                                       const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                       MidiAlgorithms::RandomGenerator& random, double intensity)
{
    if (intensity < 20.0 || intensity > 66.0 || ! analysis.longChords)
        return ChordGroupVariation::applyIntelligentChordVariation (notes, intensity, random);

    const auto groups = ChordGroupVariation::groupsByStart (notes);

    // With a single group the last index would be 0 and the position below would divide by it;
    // with none there would be no first or last group to read.
    if (groups.size() < 2)
        return ChordGroupVariation::applyIntelligentChordVariation (notes, intensity, random);

    const auto meanPitch = [&notes] (const std::vector<size_t>& group)
    {
        double sum = 0.0;
        for (const auto index : group)
            sum += notes[index].pitch;
        return sum / (double) group.size();
    };

    // First mean minus last, so a rising sequence gives a negative drift. Means going from 60 to
    // 67 over three chords give -7, and the shifts before the random offset are 0, -3 (truncated
    // from -3.5) and -7.
    const auto drift = meanPitch (groups.begin()->second) - meanPitch (groups.rbegin()->second);
    const auto lastIndex = (double) (groups.size() - 1);
    Notes levelled;
    levelled.reserve (notes.size());
    int chordIndex = 0;

    for (const auto& [start, group] : groups)
    {
        // Drawn once per chord, so its notes shift together and only the clamp and snap can change
        // their spacing.
        const auto shift = random.drawInt (-2, 2) + (int) (chordIndex / lastIndex * drift);

        for (const auto index : group)
        {
            auto note = notes[index];
            note.pitch = intoChordRegister (note.pitch + shift, analysis);
            levelled.push_back (note);
        }

        ++chordIndex;
    }

    sortByStart (levelled);
    return levelled;
}

Notes ChordTrackStrategies::continueMixedContent (const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                  MidiAlgorithms::RandomGenerator& random, bool preserveRhythm, double intensity)
{
    auto merged = MelodicAnswerGenerator::generateMelodicAnswer (analysis.melodyNotes, analysis, random, preserveRhythm, intensity);

    // Without detected chords the chord notes pass through unchanged and use no random draws.
    const auto chordPart = analysis.chords.empty()
        ? analysis.chordNotes
        : ChordGroupVariation::applyIntelligentChordVariation (analysis.chordNotes, intensity, random);

    merged.insert (merged.end(), chordPart.begin(), chordPart.end());
    // The melody was placed first, so at equal start ticks its notes come before the chord notes.
    sortByStart (merged);
    return merged;
}
