#include "algorithms/bass/ShrinkExpandFactors.h"

namespace
{
// 1 is missing on purpose: an unchanged copy is never a useful result.
constexpr std::array<double, 9> allowedFactors { 0.1, 0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 3.0, 4.0 };
} // namespace

const std::array<double, 9>& ShrinkExpandFactors::allowed() noexcept
{
    return allowedFactors;
}
