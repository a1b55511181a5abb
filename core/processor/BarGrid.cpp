#include "core/processor/BarGrid.h"

#include <cmath>

double BarGrid::phase (double ppq) noexcept
{
    return std::fmod (ppq, beatsPerBar);
}
