/*
 * Keeps eight seven-note scales as semitone distances from the root in a constant table and hands
 * them out as a map keyed by name. The map is filled from the table on the first call of get(),
 * and later calls return a reference to that same map.
 */
#include "algorithms/toolkit/ScaleIntervals.h"

#include <array>

namespace MidiAlgorithms
{
namespace
{
struct ScaleEntry
{
    const char* name;
    std::array<int, 7> intervals;
};

constexpr std::array<ScaleEntry, 8> scaleTable { {
    { "Major",          { 0, 2, 4, 5, 7, 9, 11 } },
    { "Minor",          { 0, 2, 3, 5, 7, 8, 10 } },
    { "Dorian",         { 0, 2, 3, 5, 7, 9, 10 } },
    { "Phrygian",       { 0, 1, 3, 5, 7, 8, 10 } },
    { "Lydian",         { 0, 2, 4, 6, 7, 9, 11 } },
    { "Mixolydian",     { 0, 2, 4, 5, 7, 9, 10 } },
    { "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 } },
    { "Melodic Minor",  { 0, 2, 3, 5, 7, 9, 11 } },
} };

std::map<juce::String, std::vector<int>> buildScaleIntervals()
{
    std::map<juce::String, std::vector<int>> scales;
    // Names in the table must differ: emplace would silently drop a second entry of the same name.
    for (const auto& entry : scaleTable)
        scales.emplace (juce::String (entry.name), std::vector<int> (entry.intervals.begin(), entry.intervals.end()));
    return scales;
}
} // namespace

const ScaleTable::Map& ScaleTable::get() const
{
    // Built once, safely against concurrent first use, and never changed.
    static const Map scales = buildScaleIntervals();
    return scales;
}
} // namespace MidiAlgorithms
