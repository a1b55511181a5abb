#pragma once

/** The host's bar grid: four-beat bars cut from position 0 in quarter notes.

    A block is at a bar line when the remainder of its position divided by 4, with the sign of
    the position, is below 0.15 beat; so a count-in (a negative position) counts as at a bar line.
    Every bar-aligned action of the processor uses this one test.
*/
struct BarGrid
{
    static constexpr double beatsPerBar = 4.0;
    static constexpr double barLineTolerance = 0.15;

    /** The remainder of `ppq` divided by four beats, with the sign of `ppq`. */
    static double phase (double ppq) noexcept;

    static bool isAtBarLine (double ppq) noexcept { return phase (ppq) < barLineTolerance; }
};
