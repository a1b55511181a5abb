#pragma once

#include <vector>

/** The library of 68 named interval patterns that shape an acid bass line: eight families
    (chicago, uk, techno, revival, modern, trance, cross, template), each step a signed number of
    semitones added to the running pitch. */
class AcidPatternLibrary
{
public:
    AcidPatternLibrary() = delete;

    struct PatternEntry
    {
        const char* name;     ///< for example "chicago_01"
        const int* intervals; ///< `count` signed semitone steps
        int count;            ///< 3 to 8
    };

    /** The patterns in library order; built on first use, read-only afterwards. */
    static const std::vector<PatternEntry>& getPatterns();
};
