#pragma once

#include "algorithms/harmony/ChordTypeVocabulary.h"

#include <array>

/** The tables behind ChordTypeVocabulary: the distinct chords, and every lower-case spelling that
    names one of them. */
namespace ChordTypeTable
{
struct Alias
{
    const char* name; ///< lower case
    int entryIndex;   ///< into `entries`
};

extern const std::array<ChordTypeVocabulary::Entry, 18> entries;
extern const std::array<Alias, 52> aliases;
} // namespace ChordTypeTable
