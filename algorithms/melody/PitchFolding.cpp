/*
 * Shifts pitches by the fewest octaves that reach 0..127.
 */
#include "algorithms/melody/PitchFolding.h"

int PitchFolding::intoMidiRange (int pitch) noexcept
{
    // Rounds up: -13 needs 24 / 12 = 2 octaves, giving 11.
    if (pitch < 0)
        return pitch + 12 * ((-pitch + 11) / 12);

    if (pitch > 127)
        return pitch - 12 * ((pitch - 127 + 11) / 12);

    return pitch;
}

void PitchFolding::intoMidiRange (std::vector<MidiAlgorithms::NoteEvent>& notes) noexcept
{
    for (auto& note : notes)
        note.pitch = intoMidiRange (note.pitch);
}
