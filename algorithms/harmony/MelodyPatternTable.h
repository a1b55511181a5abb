#pragma once

#include "algorithms/harmony/MelodyLibrary.h"

#include <array>

/** The constant rows behind MelodyLibrary, in their fixed order. */
namespace MelodyPatternTable
{
extern const std::array<MelodyLibrary::PatternEntry, 267> entries;
} // namespace MelodyPatternTable
