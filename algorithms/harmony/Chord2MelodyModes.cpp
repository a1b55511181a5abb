// The two ways Chord2MelodyAlgorithm makes a melody over a track's chords: pattern mode and
// generated mode, with the rhythm grid both walk.
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"

#include "algorithms/toolkit/MusicTheory.h"
#include "algorithms/toolkit/ScaleIntervals.h"
#include "algorithms/common/PitchClass.h"
#include "algorithms/harmony/ChordTypeVocabulary.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"
#include "algorithms/harmony/MelodyLibrary.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <set>

namespace
{
using ChordInfo = Chord2MelodyAlgorithm::ChordInfo;

/** True when each chord starts no earlier than the one before and ends before the next starts:
    then at most one chord holds any tick, the last one that starts at or before it. Detected
    chords always are; supplied ones usually are. */
bool areOrderedAndDisjoint (const std::vector<ChordInfo>& chords)
{
    // Counting from 1 lets an empty or single-chord list pass. Chords that touch pass too: one
    // ending at 1920 and the next starting at 1920 share no tick, because the end is exclusive.
    for (size_t i = 1; i < chords.size(); ++i)
        if (chords[i].startTick < chords[i - 1].startTick || chords[i - 1].endTick > chords[i].startTick)
            return false;

    return true;
}

/** The first chord in list order that holds tick `t`, else the first chord. Ordered, disjoint
    chords are searched by halves, so a melody over thousands of chords does not cost onsets times
    chords. */
const ChordInfo& chordAt (const std::vector<ChordInfo>& chords, bool orderedAndDisjoint, int t)
{
    if (orderedAndDisjoint)
    {
        // The search finds the first chord starting after `t`, so the one before it is the last
        // that starts at or before `t`. With chords at 0-1920 and 1920-3840, tick 1920 gives the
        // second.
        const auto after = std::upper_bound (chords.begin(), chords.end(), t, [] (int tick, const ChordInfo& chord) { return tick < chord.startTick; });
        // The begin check keeps std::prev valid when `t` lies before the first chord; the end
        // check catches a tick in a gap between chords.
        if (after != chords.begin() && t < std::prev (after)->endTick)
            return *std::prev (after);

        return chords.front();
    }

    for (const auto& chord : chords)
        if (chord.startTick <= t && t < chord.endTick)
            return chord;

    return chords.front();
}

/** The length of the note on onset `index` of the grid: a share of the gap to the next onset
    around the note-length setting, never below a floor that grows with it; a quarter note for
    the last onset. Draws one number for every onset but the last. */
int noteDuration (const std::vector<int>& grid, size_t index, double noteLength, int tpq, MidiAlgorithms::RandomGenerator& random)
{
    // The last onset returns before the draw, so the number of draws depends on the size of the
    // grid.
    if (index + 1 >= grid.size())
        return tpq;

    const auto r = random.next();
    const auto f = (r - 0.5) * 0.1 + noteLength * 0.65 + 0.3;
    const auto share = f < 0.2 ? 0.2 : std::min (f, 0.98);
    // At 480 ticks per quarter and a note length of 0.5 the share is about 0.575 to 0.675 and the
    // floor is 165 ticks. The floor can therefore outlast a gap of 120; patternMelody trims such
    // notes with keepOneNotePerOnset.
    const auto minimum = (int) (noteLength * noteLength * (tpq - tpq / 8) + tpq / 8);
    return std::max ((int) ((grid[index + 1] - grid[index]) * share), minimum);
}

/** `c` moved by octaves into the range, then an octave nearer to `previous` where one fits. */
int placeInRange (int c, int previous, int lowNote, int highNote)
{
    // In a range narrower than an octave the two loops can leave `c` outside it, which is why the
    // clamps at the end exist. In 60-65, pitch 58 rises to 70, falls back to 58 and ends as 60.
    while (c < lowNote)
        c += 12;
    while (c > highNote)
        c -= 12;

    // With range 48-84, previous 72 and `c` 62, 74 is only 2 away instead of 10, so the line goes
    // up to 74. One octave at most is tried here.
    if (c + 12 <= highNote && std::abs (c + 12 - previous) < std::abs (c - previous))
        c += 12;
    else if (c - 12 >= lowNote && std::abs (c - 12 - previous) < std::abs (c - previous))
        c -= 12;

    if (c < lowNote)
        return lowNote;
    if (c > highNote)
        return highNote;
    return c;
}

/** The library pattern for a line of `steps` steps: one not used yet in this run whose drift
    stays at most +6 semitones, drawn at random; else the unused one that drifts least; once all
    are used, the list starts again. */
const MelodyLibrary::PatternEntry& choosePattern (int steps, juce::StringArray& usedPatternNames, MidiAlgorithms::RandomGenerator& random)
{
    const auto& patterns = MelodyLibrary::getPatterns();
    const std::set<juce::String> used (usedPatternNames.begin(), usedPatternNames.end());
    const auto unused = [&used] (const MelodyLibrary::PatternEntry& pattern) { return used.count (pattern.name) == 0; };

    std::vector<const MelodyLibrary::PatternEntry*> candidates;

    // A line with no steps cannot drift, so with `steps` at 0 or less any unused pattern is a
    // candidate.
    for (const auto& pattern : patterns)
        if (unused (pattern) && (steps <= 0 || MelodyLibrary::drift (pattern, steps) <= 6))
            candidates.push_back (&pattern);

    const MelodyLibrary::PatternEntry* chosen = nullptr;

    if (! candidates.empty())
    {
        chosen = candidates[(size_t) random.drawInt (0, (int) candidates.size() - 1)];
    }
    else
    {
        // The strict comparison keeps the earliest pattern in the library when several drift
        // equally. No random number is drawn on this path, unlike the one above.
        const auto leastDrifting = [&] (bool onlyUnused)
        {
            const MelodyLibrary::PatternEntry* best = nullptr;

            for (const auto& pattern : patterns)
                if ((! onlyUnused || unused (pattern))
                    && (best == nullptr || MelodyLibrary::drift (pattern, steps) < MelodyLibrary::drift (*best, steps)))
                    best = &pattern;

            return best;
        };

        chosen = leastDrifting (true);

        if (chosen == nullptr)
        {
            // Reached only when every pattern has been used. The list belongs to the caller and
            // outlives this call, so clearing it lets the patterns become available again; the
            // name added below is then its first entry.
            usedPatternNames.clear();
            chosen = leastDrifting (false);
        }
    }

    usedPatternNames.add (chosen->name);
    return *chosen;
}

/** One note per start tick (the highest), each ending by the next start. */
void keepOneNotePerOnset (std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    if (notes.size() < 2)
        return;

    // Sorting puts notes with equal starts side by side, which the comparison with `kept.back()`
    // relies on. Stability makes the earlier note win when the pitches are equal as well.
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });

    std::vector<MidiAlgorithms::NoteEvent> kept;

    for (const auto& note : notes)
    {
        if (! kept.empty() && kept.back().startTick == note.startTick)
        {
            if (note.pitch > kept.back().pitch)
                kept.back() = note;
            continue;
        }

        kept.push_back (note);
    }

    // A note at 0 lasting 165 ticks with the next at 120 is cut to 120. The last note has no
    // successor and keeps its length, so patternMelody calls cutAt afterwards.
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        if (kept[i].startTick + kept[i].durationTicks > kept[i + 1].startTick)
            kept[i].durationTicks = std::max (1, kept[i + 1].startTick - kept[i].startTick);

    notes = std::move (kept);
}

// Shortens notes that sound past `length`: with a length of 3840, a note at 3720 lasting 240 keeps
// 120. The sum is widened so that a very long duration cannot overflow. No note is removed; one
// starting at or after `length` keeps a single tick.
void cutAt (std::vector<MidiAlgorithms::NoteEvent>& notes, int length) noexcept
{
    for (auto& note : notes)
        if ((long long) note.startTick + note.durationTicks > length)
            note.durationTicks = std::max (1, length - note.startTick);
}

/** The pitches of the chord's root, third and fifth inside the range. */
std::vector<int> chordTonesInRange (const ChordInfo& chord, int lowNote, int highNote)
{
    // The fifth is 7 semitones for every chord type; only the third follows the type.
    const std::array<int, 3> intervals { 0, ChordTypeVocabulary::thirdOf (chord.type), 7 };
    std::vector<int> tones;

    // Tones come out grouped by interval, not sorted by pitch: root 0 in 60-72 gives 60 and 72
    // before the third. A narrow range may hold none, and generatedMelody then falls back on its
    // allowed pitches.
    for (auto interval : intervals)
        for (int octave = lowNote / 12; octave <= std::max (lowNote / 12, highNote / 12); ++octave)
            if (const auto pitch = PitchClass::of (chord.root + interval) + 12 * octave; pitch >= lowNote && pitch <= highNote)
                tones.push_back (pitch);

    return tones;
}

/** Every pitch in range of the chords' roots, thirds, fifths and sevenths (a minor seventh on a
    chord with a minor third, a major one otherwise). */
std::vector<int> allowedPitches (const std::vector<ChordInfo>& chords, int lowNote, int highNote)
{
    std::set<int> pitchClasses;

    for (const auto& chord : chords)
    {
        const auto third = ChordTypeVocabulary::thirdOf (chord.type);

        for (auto interval : { 0, third, 7, third == 3 ? 10 : 11 })
            pitchClasses.insert (PitchClass::of (chord.root + interval));
    }

    std::vector<int> pitches;

    for (auto pitchClass : pitchClasses)
        for (int octave = 0; octave <= 10; ++octave)
            if (const auto pitch = pitchClass + 12 * octave; pitch >= lowNote && pitch <= highNote)
                pitches.push_back (pitch);

    // The loops above go class by class, so the pitches are out of order until now.
    // generatedMelody takes the middle element as its starting pitch and needs them ascending.
    std::sort (pitches.begin(), pitches.end());
    return pitches;
}

// Maps the density setting to the chance of an onset per grid step. Squaring keeps low settings
// sparse: 0 gives 0.05, 0.5 gives 0.2375 and 1 gives 0.8.
double gridDensity (double density) noexcept
{
    return density * density * 0.75 + 0.05;
}
} // namespace

//==============================================================================
std::vector<int> Chord2MelodyAlgorithm::generateRhythmGrid (const std::vector<ChordInfo>& chords,
                                                            int totalTicks,
                                                            double density,
                                                            int ticksPerQuarter,
                                                            MidiAlgorithms::RandomGenerator& random)
{
    // A step is a sixteenth, 120 ticks at 480 per quarter. The lower bound of 1 keeps the
    // divisions below valid when a quarter has fewer than 4 ticks.
    const auto step = std::max (1, ticksPerQuarter / 4);
    std::vector<int> onsets;

    for (const auto& chord : chords)
    {
        if (chord.startTick >= totalTicks)
            continue;

        onsets.push_back (chord.startTick);
        // The chord's own start is an onset without a draw; the other steps are left to chance. A
        // chord of 1920 ticks has 16 steps of 120, so 15 draws follow, while one shorter than two
        // steps gets its start only.
        const auto n = (std::min (chord.endTick, totalTicks) - chord.startTick) / step;

        for (int k = 1; k < n; ++k)
            if (random.next() < density && chord.startTick + k * step < totalTicks)
                onsets.push_back (chord.startTick + k * step);
    }

    // Two chords starting together would give one onset twice, and the melody two notes there.
    std::sort (onsets.begin(), onsets.end());
    onsets.erase (std::unique (onsets.begin(), onsets.end()), onsets.end());

    // At least two onsets for each whole bar of four quarters: 3840 ticks at 480 per quarter ask
    // for 4. A length under one bar asks for none.
    const auto minimum = (size_t) (totalTicks / (4 * std::max (1, ticksPerQuarter))) * 2;
    const auto slots = totalTicks / step;
    std::set<int> present (onsets.begin(), onsets.end());

    // `present` holds the ticks already taken. While it is smaller than the number of slots at
    // least one slot is free, so the padding can finish; without that bound a short grid could
    // loop forever.
    while (onsets.size() < minimum && (long long) present.size() < slots)
    {
        // Padding is counted in steps from tick 0, not from a chord's start, so it can land where
        // no chord sounds. chordAt then answers with the first chord.
        const auto u = step * (int) (random.next() * slots);

        if (present.insert (u).second)
            onsets.push_back (u);
    }

    // Padding was appended in random order, and noteDuration subtracts neighbouring onsets, so the
    // grid must be ascending again.
    std::sort (onsets.begin(), onsets.end());
    return onsets;
}

// Scores every scale on all twelve roots by how many ticks of `notes` fall inside it. Scales with
// the same notes, such as C major and A minor, score alike, so the detected key, then the time
// spent on the root, then the first and last notes settle ties.
MidiAlgorithms::ScaleInfo Chord2MelodyAlgorithm::chooseScale (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    std::array<double, 12> weights {};
    for (const auto& note : notes)
        weights[(size_t) PitchClass::of (note.pitch)] += note.durationTicks;

    const auto key = MidiAlgorithms::MusicTheory::detectKeyKS (notes, 480);
    const auto firstClass = notes.empty() ? -1 : PitchClass::of (notes.front().pitch);
    const auto lastClass = notes.empty() ? -1 : PitchClass::of (notes.back().pitch);

    // The starting bonus of -1 lies below any real one, so the first candidate replaces this
    // default even when there are no notes and all scores are 0.
    struct Candidate
    {
        double score = 0.0;
        int root = 0;
        int bonus = -1;
        bool detected = false;
        juce::String name { "Major" };
    } best;

    for (int root = 0; root < 12; ++root)
    {
        for (const auto& [name, intervals] : MidiAlgorithms::SCALE_INTERVALS)
        {
            Candidate candidate;
            candidate.root = root;
            candidate.name = name;
            candidate.bonus = (root == firstClass ? 1 : 0) + (root == lastClass ? 1 : 0);
            candidate.detected = root == key.tonic && name == key.mode;

            for (auto interval : intervals)
                candidate.score += weights[(size_t) ((root + interval) % 12)];

            const auto rootWeight = weights[(size_t) root], bestRootWeight = weights[(size_t) best.root];
            // A higher score always wins. On equal scores the detected key beats any other
            // candidate and is not displaced by one; root weight and bonus are compared only when
            // neither or both are detected.
            const auto replaces = candidate.detected == best.detected
                                    ? (candidate.score > best.score
                                       || (candidate.score == best.score
                                           && (rootWeight > bestRootWeight || (rootWeight == bestRootWeight && candidate.bonus > best.bonus))))
                                    : (candidate.score > best.score || (candidate.score == best.score && candidate.detected));

            if (replaces)
                best = candidate;
        }
    }

    return { 60 + best.root, best.name, MidiAlgorithms::SCALE_INTERVALS.at (best.name) };
}

// Follows one library pattern over the rhythm grid, moving with the chord roots and snapping to
// the scale of `notes`. `chords` must not be empty, since its first entry is read. The grid, the
// pattern, then each onset's length and velocity draw from `random` in that order; reordering them
// changes the melody for the same random state.
std::vector<MidiAlgorithms::NoteEvent> Chord2MelodyAlgorithm::patternMelody (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                             const std::vector<ChordInfo>& chords,
                                                                             int tpq,
                                                                             int length,
                                                                             const Chord2MelParams& params,
                                                                             MidiAlgorithms::RandomGenerator& random,
                                                                             juce::StringArray& usedPatternNames)
{
    const auto scale = chooseScale (notes);
    const auto grid = generateRhythmGrid (chords, length, gridDensity (params.density), tpq, random);
    const auto& pattern = choosePattern ((int) grid.size() - 1, usedPatternNames, random);

    // Starts within 6 semitones of the middle of the range: 48-84 has middle 66, so root class 0
    // starts at 60 and class 11 at 71.
    auto previous = (params.lowNote + params.highNote) / 2 + PitchClass::of (chords.front().root) - 6;
    const auto orderedAndDisjoint = areOrderedAndDisjoint (chords);
    auto previousRoot = chords.front().root;
    int k = 0;

    std::vector<MidiAlgorithms::NoteEvent> melody;
    melody.reserve (grid.size());

    for (size_t j = 0; j < grid.size(); ++j)
    {
        const auto t = grid[j];
        const auto root = chordAt (chords, orderedAndDisjoint, t).root;
        auto c = previous;

        if (root != previousRoot)
        {
            // The line follows the root by the shorter way: from 0 to 7 the move of 7 becomes -5.
            // For roots 0 to 11 the result stays within -6 to 6.
            auto move = root - previousRoot;
            if (move >= 7)
                move -= 12;
            if (move <= -7)
                move += 12;

            c += move;
            previousRoot = root;
        }

        // The first onset is the starting pitch and uses no interval, which is why choosePattern
        // was given one step fewer than there are onsets. The pattern repeats when the grid
        // outlasts it.
        if (j > 0)
            c += pattern.intervals[k++ % pattern.count];

        // Snapping comes first because octave moves keep the pitch class; only the clamp for a
        // narrow range can change it. The placed pitch becomes `previous`, so the next interval
        // builds on what sounds.
        previous = placeInRange (MelodyFromScratchGenerator::snapToScale (c, scale), previous, params.lowNote, params.highNote);

        const auto duration = noteDuration (grid, j, params.noteLength, tpq, random);
        const auto velocity = 80 + random.drawInt (0, 20);
        melody.push_back ({ previous, t, duration, velocity, 0 });
    }

    keepOneNotePerOnset (melody);
    cutAt (melody, length);

    OVLogger::getInstance()->logDebug ("Chord2Mel [Patterns]: Using '" + juce::String (pattern.name) + "', scale-locked to "
                                       + juce::MidiMessage::getMidiNoteName (scale.root, true, true, 4) + " " + scale.name
                                       + ", lowNote=" + juce::String (params.lowNote) + " highNote=" + juce::String (params.highNote)
                                       + ", " + juce::String ((int) melody.size()) + " notes");
    return melody;
}

// Composes a motif of eight quarters by stepping to near chord tones, then repeats it until
// `length` is filled. Repeats reuse the motif's pitches and rhythm and vary only in velocity.
std::vector<MidiAlgorithms::NoteEvent> Chord2MelodyAlgorithm::generatedMelody (const std::vector<ChordInfo>& chords,
                                                                               int tpq,
                                                                               int length,
                                                                               const Chord2MelParams& params,
                                                                               MidiAlgorithms::RandomGenerator& random)
{
    const auto allowed = allowedPitches (chords, params.lowNote, params.highNote);
    const auto orderedAndDisjoint = areOrderedAndDisjoint (chords);
    const auto motifLength = 8 * tpq;
    const auto grid = generateRhythmGrid (chords, motifLength, gridDensity (params.density), tpq, random);

    std::vector<MidiAlgorithms::NoteEvent> motif;

    if (! allowed.empty())
    {
        // Both start equal, so the first note has no direction and draws no number for momentum.
        auto previous = allowed[allowed.size() / 2];
        auto beforePrevious = previous;

        for (size_t j = 0; j < grid.size(); ++j)
        {
            const auto t = grid[j];
            auto tones = chordTonesInRange (chordAt (chords, orderedAndDisjoint, t), params.lowNote, params.highNote);

            if (tones.empty())
                tones = allowed;

            const auto direction = previous - beforePrevious;
            const auto momentum = direction != 0 && random.next() < 0.6;

            // 999 exceeds any distance between MIDI pitches, so the first tone tried is taken. -1
            // survives only when the sole tone is `previous`, which the loop skips.
            auto bestScore = 999;
            auto bestTone = -1;

            for (auto tone : tones)
            {
                if (tone == previous)
                    continue;

                // The lowest score wins: near tones are favoured, and going straight back costs 2.
                // After 60 then 64, a return to 60 scores 6, while 67 scores 3, or 1 with
                // momentum.
                auto score = std::abs (tone - previous) + (tone == beforePrevious ? 2 : 0);

                if (momentum && ((direction > 0 && tone > previous) || (direction < 0 && tone < previous)))
                    score -= 2;

                if (score < bestScore || (score == bestScore && random.next() < 0.5))
                {
                    bestScore = score;
                    bestTone = tone;
                }
            }

            int chosen;

            // About 85 percent of notes take the best tone; the rest take any chord tone, which
            // may repeat the previous pitch.
            if (random.next() >= 0.15)
                chosen = bestTone >= 0 ? bestTone : allowed[(size_t) random.drawInt (0, (int) allowed.size() - 1)];
            else
                chosen = tones[(size_t) random.drawInt (0, (int) tones.size() - 1)];

            const auto duration = noteDuration (grid, j, params.noteLength, tpq, random);
            const auto velocity = 80 + (int) (random.next() * 20);
            motif.push_back ({ juce::jlimit (0, 127, chosen), t, duration, velocity, 0 });

            beforePrevious = previous;
            previous = chosen;
        }
    }

    std::vector<MidiAlgorithms::NoteEvent> melody;
    // Rounds up so that a partial repeat fills the end: 5000 ticks with a motif of 3840 give 2.
    const auto repetitions = (length + motifLength - 1) / motifLength;

    for (int n = 0; n < repetitions; ++n)
    {
        // `note` is a copy, so each repeat shifts and varies the original motif and the changes do
        // not add up.
        for (auto note : motif)
        {
            note.startTick += n * motifLength;

            if (note.startTick >= length)
                continue;

            if (n >= 1)
                note.velocity = juce::jlimit (60, 127, note.velocity + (int) ((random.next() - 0.5) * 20));

            melody.push_back (note);
        }
    }

    cutAt (melody, length);

    OVLogger::getInstance()->logDebug ("Chord2Mel [Generated]: " + juce::String ((int) chords.size()) + " chords, density="
                                       + juce::String (params.density, 2) + ", range=" + juce::String (params.lowNote) + "-"
                                       + juce::String (params.highNote) + ", " + juce::String ((int) melody.size()) + " notes generated");
    return melody;
}
