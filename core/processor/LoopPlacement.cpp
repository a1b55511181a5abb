/*
 * Converts between host time and loop time to find where playback enters a loop. Two functions
 * give a position in loop seconds, one from the host's beats and one from a master's elapsed time.
 * The third turns such seconds into a sample index on the scaled timeline.
 */
#include "core/processor/LoopPlacement.h"

#include <algorithm>
#include <cmath>

namespace
{
double usableScale (double tempoScale) noexcept
{
    return (std::isfinite (tempoScale) && tempoScale > 0.0) ? tempoScale : 1.0;
}
} // namespace

double LoopPlacement::followHost (double ppq, double hostLoopStart, double hostLoopEnd, bool hostIsLooping,
                                  double loopSeconds, double tempo) noexcept
{
    const double beatsPerSecond = tempo / 60.0;
    const double loopBeats = loopSeconds * beatsPerSecond;

    if (! (beatsPerSecond > 0.0) || ! (loopBeats > 0.0))
        return 0.0;

    // At 120 BPM a 4 s loop is 8 beats, so position 10 leaves 2 beats, or 1 s.
    const double position = (hostIsLooping && hostLoopStart < hostLoopEnd) ? ppq - hostLoopStart : ppq;
    return std::fmod (position, loopBeats) / beatsPerSecond;
}

double LoopPlacement::followMaster (double masterHostSeconds, double loopSeconds, double tempoScale) noexcept
{
    if (! (loopSeconds > 0.0))
        return 0.0;

    const double scale = usableScale (tempoScale);
    // With scale 2, a 4 s loop fills 8 host seconds: 10 s leaves 2, which is 1 s of loop time.
    double intoLoop = std::fmod (masterHostSeconds, loopSeconds * scale);
    if (intoLoop < 0.0)
        intoLoop += loopSeconds * scale;

    return std::clamp (intoLoop / scale, 0.0, loopSeconds);
}

long long LoopPlacement::startSample (double seconds, double loopSeconds, double sampleRate, double tempoScale) noexcept
{
    const double scale = usableScale (tempoScale);
    const double loopLength = loopSeconds * sampleRate * scale;
    const double start = sampleRate * seconds * scale;

    if (! std::isfinite (loopLength) || ! std::isfinite (start) || loopLength < 1.0 || start < 0.0)
        return 0;

    const auto loopSamples = (long long) loopLength;
    // Compared as doubles before the cast, so a start too large for the integer type is never
    // converted.
    const auto position = start >= (double) loopSamples ? loopSamples : (long long) start;

    return std::min (position, loopSamples - 1);
}
