/*
 * Folds C++'s negative remainder back into range, so -1 gives 11.
 */
#include "algorithms/common/PitchClass.h"

int PitchClass::of (int value) noexcept
{
    return ((value % 12) + 12) % 12;
}
