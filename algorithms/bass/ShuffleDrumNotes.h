#pragma once

/** The General MIDI drum sounds the shuffle takes as signs of a drum loop. */
struct ShuffleDrumNotes
{
    static bool contains (int pitch) noexcept;
};
