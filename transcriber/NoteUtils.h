#pragma once

#include <array>

/** The option lists of the transcription's note conversion: root names (both lists start at A),
    scale types and what snapping to a scale does with a note outside it. */
namespace NoteUtils
{
static constexpr std::array<const char*, 12> RootNotesSharpStr { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
static constexpr std::array<const char*, 12> RootNotesFlatStr { "A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab" };
static constexpr std::array<const char*, 14> ScaleTypesStr {
    "Chromatic",        "Major",         "Minor",          "Dorian",        "Mixolydian",
    "Lydian",           "Phrygian",      "Locrian",        "Minor Blues",   "Minor Pentatonic",
    "Major Pentatonic", "Melodic Minor", "Harmonic Minor", "Harmonic Major"
};
static constexpr std::array<const char*, 2> SnapModesStr { "Adjust", "Remove" };
} // namespace NoteUtils
