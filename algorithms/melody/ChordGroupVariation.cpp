/*
 * Varies chords in place on a copy of the notes, addressing them through index groups keyed by
 * start tick. Each group of two or more is first offered an interval move; if that is not drawn or
 * does not fit, it may get an octave move and then has its velocities changed. The groups share
 * one random generator, so adding, removing or reordering a draw changes the result for everything
 * after it.
 */
#include "algorithms/melody/ChordGroupVariation.h"

#include "algorithms/melody/ChordVariationTables.h"
#include "settings/OVLogger.h"

using MidiAlgorithms::NoteEvent;

namespace
{
const juce::String arrow (juce::CharPointer_UTF8 ("\xe2\x86\x92"));

// Starts from an inverted range, so an empty list would give 127 to 0; the caller returns early on
// empty input.
std::pair<int, int> pitchRange (const std::vector<NoteEvent>& notes)
{
    int lowest = 127, highest = 0;

    for (const auto& note : notes)
    {
        lowest = juce::jmin (lowest, note.pitch);
        highest = juce::jmax (highest, note.pitch);
    }

    return { lowest, highest };
}

/** Moves every note of `group` by `shift` when all of them stay in lo..hi; false when it refused. */
bool moveWithin (std::vector<NoteEvent>& notes, const std::vector<size_t>& group, int shift, int lo, int hi)
{
    // All notes are checked before the first one changes, so a refused chord keeps its pitches.
    for (const auto index : group)
        if (notes[index].pitch + shift < lo || notes[index].pitch + shift > hi)
            return false;

    for (const auto index : group)
        notes[index].pitch += shift;

    return true;
}

template <size_t size> int drawFrom (const std::array<int, size>& table, MidiAlgorithms::RandomGenerator& random)
{
    return table[(size_t) random.drawInt (0, (int) size - 1)];
}
} // namespace

std::map<int, std::vector<size_t>> ChordGroupVariation::groupsByStart (const std::vector<NoteEvent>& notes)
{
    std::map<int, std::vector<size_t>> groups;
    for (size_t i = 0; i < notes.size(); ++i)
        groups[notes[i].startTick].push_back (i);
    return groups;
}

std::vector<NoteEvent> ChordGroupVariation::applyIntelligentChordVariation (const std::vector<NoteEvent>& notes, double intensity,
                                                                            MidiAlgorithms::RandomGenerator& random)
{
    if (notes.empty())
        return {};

    auto varied = notes;
    const auto [lowest, highest] = pitchRange (notes);
    // An input spanning 60 to 72 may move within 53 to 84; the window never starts below 36 or
    // ends above 108.
    const auto lo = juce::jmax (36, lowest - 7);
    const auto hi = juce::jmin (highest, 96) + 12;
    const auto count = juce::String ((int) notes.size());

    OVLogger::getInstance()->logDebug ("ChordVar: input range " + juce::String (lowest) + "-" + juce::String (highest) + " " + arrow
                                       + " clamp " + juce::String (lo) + "-" + juce::String (hi) + " events=" + count);

    // Intensity 50 gives q = 0.5, a move chance of 0.45 and an octave chance of 0.3; at 0 both are
    // still 0.1.
    const auto q = juce::jlimit (0.0, 1.0, intensity / 100.0);
    const auto moveChance = 0.7 * q + 0.1;
    const auto octaveChance = 0.4 * q + 0.1;

    // The groups hold positions, not notes, and stay valid because the loop changes neither start
    // ticks nor the number of notes.
    for (const auto& [start, group] : groupsByStart (varied))
    {
        if (group.size() < 2)
            continue;

        // A chord moved here keeps its velocities; a refused move falls through to the octave
        // step.
        if (random.next() < moveChance && moveWithin (varied, group, drawFrom (ChordVariationTables::chordMoves(), random), lo, hi))
            continue;

        if (random.next() < octaveChance)
        {
            const auto shift = intensity > 66.0 ? drawFrom (ChordVariationTables::wideOctaveMoves(), random)
                                                : drawFrom (ChordVariationTables::narrowOctaveMoves(), random);
            moveWithin (varied, group, shift, lo, hi);
        }

        // Runs even when the octave move was refused. The lower clamp lifts quiet notes: a
        // velocity of 20 always comes out as 40.
        for (const auto index : group)
            varied[index].velocity = juce::jlimit (40, 127, varied[index].velocity + random.drawInt (0, 20) - 10);
    }

    const auto [newLowest, newHighest] = pitchRange (varied);
    OVLogger::getInstance()->logDebug ("ChordVar: output range " + juce::String (newLowest) + "-" + juce::String (newHighest)
                                       + " events=" + count);
    return varied;
}
