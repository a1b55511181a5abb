#include "algorithms/toolkit/ChordTemplates.h"

namespace MidiAlgorithms::ChordDetection
{
// Ninths and elevenths are folded into the octave (ninth = 2, eleventh = 5).
constexpr std::array<ChordTemplate, 17> chordTemplates { {
    { "Major",    { 0, 4, 7 },          3 },
    { "Minor",    { 0, 3, 7 },          3 },
    { "Dim",      { 0, 3, 6 },          3 },
    { "Aug",      { 0, 4, 8 },          3 },
    { "Sus2",     { 0, 2, 7 },          3 },
    { "Sus4",     { 0, 5, 7 },          3 },
    { "Dom7",     { 0, 4, 7, 10 },      4 },
    { "Maj7",     { 0, 4, 7, 11 },      4 },
    { "Min7",     { 0, 3, 7, 10 },      4 },
    { "HalfDim7", { 0, 3, 6, 10 },      4 },
    { "Dim7",     { 0, 3, 6, 9 },       4 },
    { "MinMaj7",  { 0, 3, 7, 11 },      4 },
    { "Add9",     { 0, 2, 4, 7 },       4 },
    { "Min9",     { 0, 2, 3, 7, 10 },   5 },
    { "Maj9",     { 0, 2, 4, 7, 11 },   5 },
    { "Dom9",     { 0, 2, 4, 7, 10 },   5 },
    { "Min11",    { 0, 3, 5, 7, 10 },   5 },
} };
} // namespace MidiAlgorithms::ChordDetection
