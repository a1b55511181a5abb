/*
 * Tests values against inclusive ranges through one shared helper; a value that fails, infinities
 * included, is replaced by the caller's fallback or by 0.
 */
#include "core/engines/TimingLimits.h"

#include <cmath>

namespace
{
bool isWithin (double value, double lowest, double highest) noexcept
{
    // Written so that NaN fails both comparisons.
    return value >= lowest && value <= highest;
}
} // namespace

bool TimingLimits::isUsableTempo (double bpm) noexcept
{
    return isWithin (bpm, minimumTempo, maximumTempo);
}

bool TimingLimits::isUsableSampleRate (double hz) noexcept
{
    return isWithin (hz, minimumSampleRate, maximumSampleRate);
}

double TimingLimits::tempoOr (double bpm, double fallback) noexcept
{
    return isUsableTempo (bpm) ? bpm : fallback;
}

double TimingLimits::sampleRateOr (double hz, double fallback) noexcept
{
    return isUsableSampleRate (hz) ? hz : fallback;
}

bool TimingLimits::isSameSampleRate (double a, double b) noexcept
{
    // The tolerance is absolute, in Hz: 44100 and 44100.001 differ, and NaN on either side gives
    // false.
    return std::abs (a - b) <= 1.0e-9;
}

double TimingLimits::phraseSecondsOrZero (double seconds) noexcept
{
    // 2700 passes and 2700.5 gives 0, the same result as a real length of 0.
    return isWithin (seconds, 0.0, maximumPhraseSeconds) ? seconds : 0.0;
}
