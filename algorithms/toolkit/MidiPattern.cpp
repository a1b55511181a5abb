/*
 * Puts a pattern's notes in start-tick order in place, leaving the other event lists untouched.
 */
#include "algorithms/toolkit/MidiPattern.h"

#include <algorithm>

namespace MidiAlgorithms
{
void MidiPattern::sortEvents()
{
    std::sort (notes.begin(), notes.end(),
               [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; });
}
} // namespace MidiAlgorithms
