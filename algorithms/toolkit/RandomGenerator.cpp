/*
 * Builds seeds from a clock reading and two hashed texts, and turns Mersenne Twister outputs into
 * integers and doubles with its own arithmetic. Draws advance the engine they are given, so their
 * order and number decide what later draws return: a double takes two outputs, an integer none,
 * one or several.
 */
#include "algorithms/toolkit/RandomGenerator.h"

#include <cmath>

namespace MidiAlgorithms
{
namespace
{
juce::uint32 hash8 (const juce::String& text)
{
    juce::uint32 h = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        h = (h * 31u + (juce::uint32) *p) & 0xffu;
    return h;
}

/** The number of bits needed to write `value`. */
int bitWidth (juce::uint64 value) noexcept
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}
} // namespace

juce::uint64 makeSeed (const juce::String& first, const juce::String& second, juce::int64 millisecondsSinceEpoch)
{
    const auto clock = (juce::uint64) millisecondsSinceEpoch & 0xffffu;
    return (clock ^ ((juce::uint64) hash8 (first) << 8)) | ((juce::uint64) hash8 (second) << 16);
}

juce::uint64 makeSeed (const juce::String& first, const juce::String& second)
{
    return makeSeed (first, second, juce::Time::currentTimeMillis());
}

int drawUniformInt (std::mt19937& engine, int low, int high) noexcept
{
    if (high <= low)
        return low;

    // Widening before subtracting keeps a span such as the full int range from overflowing.
    const auto range = (juce::uint64) ((juce::int64) high - (juce::int64) low) + 1; // at most 2^32
    const auto width = bitWidth (range - 1);
    const auto mask = width >= 32 ? (juce::uint64) 0xffffffffu : (((juce::uint64) 1 << width) - 1);
    juce::uint64 value = 0;

    // Drawing again, rather than taking a remainder, keeps the results equally likely. For 1 to 6,
    // range is 6 and mask is 7, so a 6 or 7 is rejected.
    do
        value = (juce::uint64) engine() & mask;
    while (value >= range);

    return (int) ((juce::int64) low + (juce::int64) value);
}

// seed is declared before engine and so is initialised first; the engine depends on that order.
RandomGenerator::RandomGenerator (juce::uint64 seedToUse)
    : seed (seedToUse != 0 ? seedToUse : makeSeed ({}, {})),
      engine ((std::mt19937::result_type) (seed & 0xffffffffu))
{
}

double RandomGenerator::next() noexcept
{
    // Two statements fix which output comes first; as arguments of one call their order would be
    // unspecified.
    const auto first = (juce::uint32) engine();
    const auto second = (juce::uint32) engine();
    return toUnitInterval (first, second);
}

double RandomGenerator::toUnitInterval (juce::uint32 first, juce::uint32 second) noexcept
{
    const auto value = ((double) second * 4294967296.0 + (double) first) * 0x1.0p-64;

    // The sum rounds up to 2^64 for the very largest pairs of outputs; callers index tables with
    // (int) (next() * size), so 1.0 must never come out.
    return value < 1.0 ? value : std::nextafter (1.0, 0.0);
}
} // namespace MidiAlgorithms
