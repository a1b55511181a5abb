#pragma once

#include <array>

/** The time factors the shrink and expand algorithm accepts, and the one it falls back to. */
struct ShrinkExpandFactors
{
    static const std::array<double, 9>& allowed() noexcept;

    /** How far a requested factor may lie from an allowed one. */
    static constexpr double tolerance = 0.01;

    static constexpr double fallback = 1.25;
};
