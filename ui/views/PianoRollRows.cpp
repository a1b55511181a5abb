/*
 * Converts between pitches and rows, counted from the top, for a full chromatic range or for the
 * used pitches alone. `fitTo` sets both the range and the folded list, and the lookups answer from
 * whichever `folded` selects.
 */
#include "ui/views/PianoRollRows.h"

namespace
{
constexpr int defaultLowestPitch = 48;
constexpr int defaultHighestPitch = 84;
} // namespace

void PianoRollRows::fitTo (const juce::Array<int>& pitches)
{
    usedPitches = pitches;
    if (usedPitches.isEmpty())
    {
        resetRange();
        return;
    }

    // usedPitches runs from the highest pitch down.
    const auto lowest = usedPitches.getLast();
    const auto highest = usedPitches.getFirst();
    // Keeps the margin inside MIDI's 0 to 127: notes from 60 to 72 give 57 to 75, and a highest of
    // 125 gives 127.
    lowestPitch = lowest < 4 ? 0 : lowest - 3;
    highestPitch = highest > 123 ? 127 : highest + 3;
}

void PianoRollRows::resetRange()
{
    lowestPitch = defaultLowestPitch;
    highestPitch = defaultHighestPitch;
}

PianoRollRows::Layout PianoRollRows::layout (float height) const
{
    Layout result;
    // 48 to 84 gives 37 rows, both ends included. A fold without used pitches gives none, and the
    // row height then stays 0 instead of dividing by zero.
    result.rows = folded ? usedPitches.size() : highestPitch - lowestPitch + 1;
    if (result.rows > 0)
        result.rowHeight = juce::jmax (0.0f, height) / (float) result.rows;
    return result;
}

int PianoRollRows::pitchOfRow (int row) const
{
    return folded ? usedPitches[row] : highestPitch - row;
}

int PianoRollRows::rowOfPitch (int pitch) const
{
    if (folded)
        return usedPitches.indexOf (pitch);

    return pitch > highestPitch ? -1 : highestPitch - pitch;
}

juce::String PianoRollRows::noteName (int pitch)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto safePitch = juce::jlimit (0, 127, pitch);
    return juce::String (names[safePitch % 12]) + juce::String (safePitch / 12 - 2);
}

bool PianoRollRows::isBlackKey (int pitch)
{
    switch (pitch % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}
