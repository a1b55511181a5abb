#pragma once

/** Where a generation that starts now enters its loop.

    Positions are computed on the loop's own timeline (seconds of the clip as it was made, at the
    generation's tempo) and then turned into a render position on the engine's scaled timeline,
    which runs at the host's tempo: a clip made at 140 BPM playing under a 70 BPM host lasts twice
    as many host samples, so its start sample is scaled by the same factor.
*/
struct LoopPlacement
{
    /** Seconds into a loop of `loopSeconds` (made at `tempo`) that match the host's position:
        the position within the host loop when the host loops, else the absolute position. A
        negative position gives a negative result (the caller starts such a loop at 0). */
    static double followHost (double ppq, double hostLoopStart, double hostLoopEnd, bool hostIsLooping,
                              double loopSeconds, double tempo) noexcept;

    /** Seconds into a loop of `loopSeconds` that match the master phrase, whose render position
        has run `masterHostSeconds` on the host's timeline; `tempoScale` is the generation
        engine's (its tempo over the host's). Always within 0 .. loopSeconds. */
    static double followMaster (double masterHostSeconds, double loopSeconds, double tempoScale) noexcept;

    /** The engine's start sample for `seconds` into a loop of `loopSeconds`: on the scaled
        timeline, 0 for a negative time or an empty loop, and never past the loop's last sample. */
    static long long startSample (double seconds, double loopSeconds, double sampleRate, double tempoScale) noexcept;
};
