/*
 * Finds a block's first bar line by measuring back to the bar's start, then forward.
 */
#include "core/processor/BarGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far below a sample, far above the rounding of a host's position.
constexpr double sampleTolerance = 1.0e-3;
} // namespace

BarGrid::LineInBlock BarGrid::lineInBlock (double ppq, int numSamples, double samplesPerBeat) noexcept
{
    if (! std::isfinite (ppq) || ! std::isfinite (samplesPerBeat) || ! (samplesPerBeat > 0.0) || numSamples <= 0)
        return {};

    double intoBar = phase (ppq);
    // A count-in's remainder is negative: ppq -1 becomes 3 beats into its bar.
    if (intoBar < 0.0)
        intoBar += beatsPerBar;

    const bool onLine = intoBar * samplesPerBeat <= sampleTolerance;
    const double linePpq = ppq - intoBar + (onLine ? 0.0 : beatsPerBar);
    const double distance = (linePpq - ppq) * samplesPerBeat;
    // Rounds up to a whole sample: 10.4 gives 11, but the tolerance keeps 10.0004 at 10.
    const auto offset = (int) std::ceil (std::max (0.0, distance - sampleTolerance));

    if (offset >= numSamples)
        return {};

    return { linePpq, offset };
}
