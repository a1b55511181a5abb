#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <vector>

/** The last step of every harmony generator before its notes become MIDI. */
class HarmonyNoteCleanup
{
public:
    HarmonyNoteCleanup() = delete;

    /** Sorts the notes by start (stably) and makes notes of one pitch and channel follow each
        other instead of overlapping: a note is cut to end one tick before the next onset of its
        pitch and channel (at least one tick long), and of several notes of one pitch and channel
        starting together only the first is kept. Overlapping notes of one key would otherwise be
        ended together by the first note-off. */
    static void separateSamePitchNotes (std::vector<MidiAlgorithms::NoteEvent>& notes);
};
