#pragma once

#include <juce_core/juce_core.h>

#include <random>

namespace MidiAlgorithms
{
/** The toolkit's clock seed: the current time in milliseconds since the epoch, low 16 bits,
    with an 8-bit hash of `first` (h = (h * 31 + code point) mod 256) XORed into bits 8 to 15 and
    the same hash of `second` in bits 16 to 23. Callers pass a file path and a file tag. */
juce::uint64 makeSeed (const juce::String& first, const juce::String& second);

/** makeSeed as it would be at the clock reading `millisecondsSinceEpoch`. */
juce::uint64 makeSeed (const juce::String& first, const juce::String& second, juce::int64 millisecondsSinceEpoch);

/** The golden-ratio step between the seeds of a run's variants, in its two forms. */
constexpr juce::uint64 variantSeedStep64 = 0x9E3779B97F4A7C15ull;
constexpr juce::uint32 variantSeedStep32 = 0x9E3779B9u;

/** runSeed XOR (index * 0x9E3779B97F4A7C15 mod 2^64). */
constexpr juce::uint64 variantSeed64 (juce::uint64 runSeed, juce::uint64 index) noexcept
{
    return runSeed ^ (index * variantSeedStep64);
}

/** runSeed XOR (index * 0x9E3779B9 mod 2^32). */
constexpr juce::uint64 variantSeed32 (juce::uint64 runSeed, juce::uint64 index) noexcept
{
    return runSeed ^ (juce::uint64) (juce::uint32) ((juce::uint32) index * variantSeedStep32);
}

/** THE integer draw of every algorithm: a uniform integer from `low` to `high`, both included,
    taken from `engine` exactly as the algorithms' results are defined. Use it wherever an
    algorithm draws "a uniform integer" or "the standard uniform integer distribution" from a
    generator's engine; never std::uniform_int_distribution, whose mapping differs between
    standard libraries and would change every result.

    With r = high - low + 1 and w the number of bits needed for r - 1, each attempt takes one
    32-bit engine output, keeps its low w bits and repeats while the value is not below r; the
    result is low plus that value. A range of one value (or high below low) returns `low` and
    consumes no output. Allocates nothing. */
int drawUniformInt (std::mt19937& engine, int low, int high) noexcept;

/** The seeded random source of one run or one variant: a 32-bit Mersenne Twister with its seed,
    so that a run started from the same seed repeats its choices. Used by one thread at a time. */
class RandomGenerator
{
public:
    /** A seed of 0 is replaced by makeSeed ("", ""), the low 16 bits of the millisecond clock.
        The engine is seeded with the low 32 bits of the seed. */
    explicit RandomGenerator (juce::uint64 seedToUse);

    /** A uniform double with 0 <= u < 1 from two successive engine outputs x1, x2:
        (x2 * 2^32 + x1) * 2^-64, the rare sum that rounds to 1 giving the largest double below 1. */
    double next() noexcept;

    /** The value next() makes of the two engine outputs `first` and `second`. */
    static double toUnitInterval (juce::uint32 first, juce::uint32 second) noexcept;

    /** drawUniformInt over this generator's engine. */
    int drawInt (int low, int high) noexcept { return drawUniformInt (engine, low, high); }

    juce::uint64 getSeed() const noexcept { return seed; }

    /** The seed the generator was built from, after the replacement of 0. */
    juce::uint64 seed = 0;
    std::mt19937 engine;
    /** Kept for code that reads it; next() does not go through it, so its result is the same
        with every standard library. */
    std::uniform_real_distribution<double> distribution { 0.0, 1.0 };
};
} // namespace MidiAlgorithms
