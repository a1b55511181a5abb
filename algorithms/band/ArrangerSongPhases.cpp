/*
 * Holds the fixed plan of the ten-phase song as a compile-time table, handed out by reference.
 * Rows stand in song order and fill SongPhase by position, so a field moved in the struct needs
 * the same move in each row.
 */
#include "algorithms/band/ArrangerAlgorithm.h"

namespace
{
// name, counterpart on, its density, bass on, bass pattern, bass density, motif on,
// drum density, drum preset, original on
constexpr std::array<ArrangerAlgorithm::SongPhase, ArrangerAlgorithm::numSongPhases> phaseTable { {
    { "Intro A", false, 0, false, "", 0, true, 20, "", false },
    { "Intro B", false, 0, true, "Root", 15, false, 35, "", true },
    { "Build A", true, 30, true, "Root", 30, false, 50, "", true },
    { "Build B", true, 50, true, "Root", 50, false, 60, "", false },
    { "Drop A", true, 60, true, "Rolling 8th", 60, false, 80, "", true },
    { "Drop B", true, 80, true, "Rolling 8th", 80, false, 90, "", true },
    { "Break A", false, 0, true, "Root", 10, true, 0, "Snare only", false },
    { "Break B", true, 35, true, "Root", 30, true, 0, "Clap only", false },
    { "Drop2 A", true, 60, true, "Rolling 8th", 60, false, 80, "", true },
    { "Drop2 B", true, 80, true, "Rolling 8th", 80, false, 90, "", true },
} };
} // namespace

const std::array<ArrangerAlgorithm::SongPhase, ArrangerAlgorithm::numSongPhases>& ArrangerAlgorithm::songPhases()
{
    // The table has static storage, so the reference stays valid while the program runs.
    return phaseTable;
}
