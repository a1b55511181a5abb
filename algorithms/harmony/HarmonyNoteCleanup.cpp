/*
 * Keeps notes of equal pitch and channel from overlapping by sorting on start, dropping doubles
 * and shortening the earlier note.
 */
#include "algorithms/harmony/HarmonyNoteCleanup.h"

#include <algorithm>
#include <array>

void HarmonyNoteCleanup::separateSamePitchNotes (std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });

    // The latest kept note of every key (16 channels x 128 pitches); notes outside those ranges
    // are never written, so they are left as they are.
    std::array<int, 16 * 128> latest;
    latest.fill (-1);

    std::vector<MidiAlgorithms::NoteEvent> kept;
    kept.reserve (notes.size());

    for (const auto& note : notes)
    {
        if (note.pitch < 0 || note.pitch > 127 || note.channel < 0 || note.channel > 15)
        {
            kept.push_back (note);
            continue;
        }

        auto& previousIndex = latest[(size_t) (note.channel * 128 + note.pitch)];

        if (previousIndex >= 0)
        {
            auto& previous = kept[(size_t) previousIndex];

            // The stable sort keeps input order among equal starts, so the note listed first
            // survives.
            if (previous.startTick == note.startTick)
                continue;

            const auto gap = (long long) note.startTick - previous.startTick - 1;

            // Starts of 0 and 240 cut a length of 480 to 239, one tick short of the next note.
            // Starts one tick apart give a gap of 0, which is raised to 1. The 64-bit sums avoid
            // overflow.
            if ((long long) previous.startTick + previous.durationTicks > (long long) note.startTick - 1)
                previous.durationTicks = (int) std::max (1LL, gap);
        }

        previousIndex = (int) kept.size();
        kept.push_back (note);
    }

    notes = std::move (kept);
}
