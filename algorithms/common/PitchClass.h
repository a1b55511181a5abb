#pragma once

/** Pitch arithmetic that every algorithm family shares. */
class PitchClass
{
public:
    PitchClass() = delete;

    /** (value mod 12) in 0 to 11, also for negative values. */
    static int of (int value) noexcept;
};
