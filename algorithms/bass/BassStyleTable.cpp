/*
 * Maps between style numbers, pattern texts, labels and accents by plain array lookup. The style
 * number is the shared index, so the text and label arrays must keep the same order. Out-of-range
 * input is mapped to a valid index before an array is read.
 */
#include "algorithms/bass/BassStyleTable.h"

#include <array>

namespace
{
// Indexed by style: 0 Root, 1 Walking, 2 Lowest, 3 Rolling 8th, 4 Rolling 16th, 5 Tamrix Style,
// 6 Pitch Bender.
constexpr std::array<const char*, BassStyleTable::styleCount> patternTexts { "Root",         "Walking",      "Lowest",      "Rolling 8th",
                                                                             "Rolling 16th", "Tamrix Style", "Pitch Bender" };

constexpr std::array<const char*, BassStyleTable::styleCount> variantLabels { "Root",      "Walking", "Lowest",   "Roll-8th",
                                                                              "Roll-16th", "Tamrix",  "PitchBend" };

constexpr std::array<int, 4> tamrixAccentVelocities { 110, 70, 90, 70 };

// This text is not in the pattern table, so styleForPattern would answer 0 for it. A caller has to
// compare for it separately.
constexpr const char* rollingText = "Rolling";
} // namespace

int BassStyleTable::styleForPattern (const juce::String& pattern)
{
    // The search can start at 1 because Root and unknown texts share the result 0.
    for (int style = 1; style < styleCount; ++style)
        if (pattern == patternTexts[(size_t) style])
            return style;

    return 0;
}

const char* BassStyleTable::alternatingRollingPattern() noexcept
{
    return rollingText;
}

juce::String BassStyleTable::labelFor (int style)
{
    return variantLabels[(size_t) (style >= 0 && style < styleCount ? style : 0)];
}

int BassStyleTable::tamrixVelocity (int step) noexcept
{
    // The second modulo handles negative steps: -1 gives -1, then 3, and so the accent 70.
    return tamrixAccentVelocities[(size_t) (((step % 4) + 4) % 4)];
}
