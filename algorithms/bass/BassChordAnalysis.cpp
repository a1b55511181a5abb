/*
 * Finds the root of a chord, picks a bass pitch near the previous one and lays out onsets over a
 * chord span. chooseBassPitch takes the root from estimateRootNote, moves it by octaves with
 * placeNear and limits the result to the bass range. The rhythm grid is separate from this; its
 * only lasting effect is on the caller's generator, so the number and order of draws influence
 * later results.
 */
#include "algorithms/bass/BassChordAnalysis.h"

#include "algorithms/common/PitchClass.h"

#include <algorithm>
#include <set>

namespace
{
using MidiAlgorithms::NoteEvent;

/** The first note of the lowest pitch, in list order. */
NoteEvent lowestNote (const std::vector<NoteEvent>& notes)
{
    // Needs a non-empty list; estimateRootNote returns early for an empty one.
    auto lowest = notes.front();

    for (const auto& note : notes)
        if (note.pitch < lowest.pitch)
            lowest = note;

    return lowest;
}

int distinctPitchClasses (const std::vector<NoteEvent>& notes)
{
    std::set<int> classes;

    for (const auto& note : notes)
        classes.insert (PitchClass::of (note.pitch));

    return (int) classes.size();
}

bool isThirdAbove (int pitch, int bassPitch) noexcept
{
    const auto interval = PitchClass::of (pitch - bassPitch);
    return interval == 3 || interval == 4;
}

/** Root position: a third and a fifth above the lowest note. */
bool bassHasThirdAndFifth (const std::vector<NoteEvent>& sorted)
{
    bool third = false, fifth = false;
    const auto bass = sorted.front().pitch;

    for (size_t i = 1; i < sorted.size(); ++i)
    {
        const auto interval = PitchClass::of (sorted[i].pitch - bass);
        third = third || interval == 3 || interval == 4;
        fifth = fifth || interval == 7;
    }

    return third && fifth;
}

bool hasFifthOf (const NoteEvent& candidate, const std::vector<NoteEvent>& sorted)
{
    // A fifth may lie in any higher octave, but notes more than an octave below the candidate do
    // not count.
    for (const auto& other : sorted)
        if (other.pitch >= candidate.pitch - 12 && PitchClass::of (other.pitch - candidate.pitch) == 7)
            return true;

    return false;
}

/** Whether the grid keeps a quarter onset on `beat` (0 to 3) of its bar. */
bool keepsQuarter (double density, int beat, double draw) noexcept
{
    if (density >= 0.75)
        return true;

    // At density 0.3, beats 0 and 2 stay and beats 1 and 3 survive only on a draw below 0.3.
    const auto chance = draw < 0.3;

    if (density >= 0.5)
        return beat != 3 || chance;

    if (density >= 0.25)
        return beat == 0 || beat == 2 || chance;

    return beat == 0 || chance;
}

/** The offbeat pass of the grid: onsets from `first` every `step` ticks, each kept when
    `chance` is above a draw. */
void addOffbeats (std::vector<int>& onsets, juce::int64 first, int step, juce::int64 end, double chance,
                  MidiAlgorithms::RandomGenerator& generator)
{
    for (auto t = first; t < end; t += step)
        if (chance > generator.next())
            onsets.push_back ((int) t);
}
} // namespace

// The + 11 rounds the octave count up: 43 near 36 is 7 away, (7 - 6 + 11) / 12 gives 1, and the
// result is 31. A distance of exactly 6 is left alone.
int BassChordAnalysis::placeNear (int pitch, int target) noexcept
{
    // Whole octaves at once: a far-off pitch must not cost a loop turn per octave.
    if (pitch - target > 6)
        pitch -= 12 * ((pitch - target - 6 + 11) / 12);
    else if (target - pitch > 6)
        pitch += 12 * ((target - pitch - 6 + 11) / 12);

    return pitch;
}

// Tries the hint first, then root position, then a note a third above the bass that has its own
// fifth: 57, 60, 67 gives 60. With no match the lowest note wins.
NoteEvent BassChordAnalysis::estimateRootNote (const std::vector<NoteEvent>& notes, int rootHint)
{
    if (notes.empty())
        return {};

    if (rootHint >= 0 && rootHint <= 11)
    {
        const NoteEvent* match = nullptr;

        for (const auto& note : notes)
            if (PitchClass::of (note.pitch) == rootHint && (match == nullptr || note.pitch < match->pitch))
                match = &note;

        if (match != nullptr)
            return *match;
    }

    if (distinctPitchClasses (notes) < 3)
        return lowestNote (notes);

    auto sorted = notes;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });

    if (bassHasThirdAndFifth (sorted))
        return sorted.front();

    const auto bassPitch = sorted.front().pitch;

    for (const auto& candidate : sorted)
        if (isThirdAbove (candidate.pitch, bassPitch) && hasFifthOf (candidate, sorted))
            return candidate;

    return lowestNote (notes);
}

int BassChordAnalysis::chooseBassPitch (const std::vector<NoteEvent>& notes, int previousPitch, bool preferRoot, int rootHint)
{
    if (notes.empty())
        return previousPitch;

    const auto root = estimateRootNote (notes, rootHint).pitch;
    auto chosen = placeNear (root, previousPitch);

    if (! preferRoot)
    {
        // With root 60 and previous pitch 41, the root lands on 36 and the fifth on 43, so the
        // nearer 43 is taken. A tie keeps the root.
        const auto fifth = placeNear (root + 7, previousPitch);

        if (std::abs (fifth - previousPitch) < std::abs (chosen - previousPitch))
            chosen = fifth;
    }

    return juce::jlimit (lowestBassPitch, highestBassPitch, chosen);
}

std::vector<int> BassChordAnalysis::buildDensityRhythmGrid (const BassFromChordAlgorithm::ChordGroup& group,
                                                            double density,
                                                            int ticksPerQuarter,
                                                            MidiAlgorithms::RandomGenerator& generator)
{
    std::vector<int> onsets;

    if (group.startTick >= group.endTick || ticksPerQuarter < 1)
        return onsets;

    // 64-bit ticks keep the loop additions from overflowing near the top of the int range.
    const auto start = (juce::int64) group.startTick;
    const auto end = (juce::int64) group.endTick;

    for (auto t = start; t < end; t += ticksPerQuarter)
    {
        // Drawn for every quarter, even one that is kept anyway, so this pass uses the same number
        // of draws at any density.
        const auto draw = generator.next();
        // Beats count from tick 0, not from the start of the group.
        const auto beat = (int) ((t / ticksPerQuarter) % 4);

        if (keepsQuarter (density, beat, draw))
            onsets.push_back ((int) t);
    }

    // The chance ramps from 0 at density 0.5 to 1 at 0.75; 0.6 gives 0.4.
    if (density > 0.5 && ticksPerQuarter >= 2)
        addOffbeats (onsets, start + ticksPerQuarter / 2, ticksPerQuarter, end,
                     juce::jlimit (0.0, 1.0, (density - 0.5) * 4.0), generator);

    if (density > 0.75 && ticksPerQuarter >= 4)
        addOffbeats (onsets, start + ticksPerQuarter / 4, ticksPerQuarter / 2, end,
                     juce::jlimit (0.0, 1.0, (density - 0.75) * 4.0), generator);

    // The passes append separately, so order must be restored. With 5 ticks per quarter, the last
    // pass can hit tick 5 again, hence the duplicate removal.
    std::sort (onsets.begin(), onsets.end());
    onsets.erase (std::unique (onsets.begin(), onsets.end()), onsets.end());
    return onsets;
}
