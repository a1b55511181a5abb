/*
 * Serves the pattern table as a copy made on first use, draws entries from it and computes the net
 * movement of a repeated cycle.
 */
#include "algorithms/harmony/MelodyLibrary.h"

#include "algorithms/harmony/MelodyPatternTable.h"

const std::vector<MelodyLibrary::PatternEntry>& MelodyLibrary::getPatterns()
{
    static const std::vector<PatternEntry> patterns (MelodyPatternTable::entries.begin(), MelodyPatternTable::entries.end());
    return patterns;
}

const MelodyLibrary::PatternEntry* MelodyLibrary::selectRandom (MidiAlgorithms::RandomGenerator& random)
{
    const auto& patterns = getPatterns();
    const auto last = juce::jmax (0, (int) patterns.size() - 1);
    // The pointer stays valid after the call because it refers into the static vector.
    return &patterns[(size_t) random.drawInt (0, last)];
}

long long MelodyLibrary::drift (const PatternEntry& pattern, int steps) noexcept
{
    if (steps <= 0 || pattern.count <= 0)
        return 0;

    long long cycleSum = 0, partialSum = 0;
    const auto remainder = steps % pattern.count;

    for (int i = 0; i < pattern.count; ++i)
    {
        cycleSum += pattern.intervals[i];

        if (i < remainder)
            partialSum += pattern.intervals[i];
    }

    // For arch_01 (six steps, sum 5), 13 steps give 2 * 5 + 5 = 15.
    return (long long) (steps / pattern.count) * cycleSum + partialSum;
}
