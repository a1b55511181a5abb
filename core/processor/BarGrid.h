#pragma once

#include <cmath>

/** The host's bar grid: four-beat bars cut from position 0 in quarter notes.

    A block is at a bar line when the remainder of its position divided by 4, with the sign of
    the position, is below 0.15 beat; so a count-in (a negative position) counts as at a bar line.
    Every bar-aligned action of the processor uses this one test.
*/
struct BarGrid
{
    static constexpr double beatsPerBar = 4.0;
    static constexpr double barLineTolerance = 0.15;

    /** The remainder of `ppq` divided by four beats, with the sign of `ppq`: the same value as
        std::fmod (ppq, 4.0), without the library call that every block makes. A division by a
        power of two, its truncation and the product are exact, so the difference is the exact
        remainder; copysign keeps fmod's sign on a remainder of zero. */
    static double phase (double ppq) noexcept
    {
        static_assert (beatsPerBar == 4.0, "exact only for a power of two");
        return std::copysign (ppq - beatsPerBar * std::trunc (ppq / beatsPerBar), ppq);
    }

    static bool isAtBarLine (double ppq) noexcept { return phase (ppq) < barLineTolerance; }

    /** A bar line inside a block: its position in quarter notes and the block's first sample at
        or after it; an offset of -1 when the block holds none. */
    struct LineInBlock
    {
        double ppq = 0.0;
        int offset = -1;
    };

    /** The first bar line at or after the start of a block at `ppq`, `numSamples` long, when it
        falls inside the block. A block that starts a hair of a sample before a line (as a host's
        running sum of block lengths leaves it) holds that line on its first sample. */
    static LineInBlock lineInBlock (double ppq, int numSamples, double samplesPerBeat) noexcept;
};
