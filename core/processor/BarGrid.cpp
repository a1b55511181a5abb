#include "core/processor/BarGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far below a sample, far above the rounding of a host's position.
constexpr double sampleTolerance = 1.0e-3;
} // namespace

double BarGrid::phase (double ppq) noexcept
{
    // The same value as std::fmod (ppq, 4.0), without the library call every block makes several
    // times: a division by a power of two, its truncation and the product are exact, so the
    // difference is the exact remainder; copysign keeps fmod's sign on a remainder of zero.
    static_assert (beatsPerBar == 4.0, "exact only for a power of two");
    return std::copysign (ppq - beatsPerBar * std::trunc (ppq / beatsPerBar), ppq);
}

BarGrid::LineInBlock BarGrid::lineInBlock (double ppq, int numSamples, double samplesPerBeat) noexcept
{
    if (! std::isfinite (ppq) || ! std::isfinite (samplesPerBeat) || ! (samplesPerBeat > 0.0) || numSamples <= 0)
        return {};

    double intoBar = phase (ppq);
    if (intoBar < 0.0)
        intoBar += beatsPerBar;

    const bool onLine = intoBar * samplesPerBeat <= sampleTolerance;
    const double linePpq = ppq - intoBar + (onLine ? 0.0 : beatsPerBar);
    const double distance = (linePpq - ppq) * samplesPerBeat;
    const auto offset = (int) std::ceil (std::max (0.0, distance - sampleTolerance));

    if (offset >= numSamples)
        return {};

    return { linePpq, offset };
}
