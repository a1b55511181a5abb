/*
 * Pins down the random numbers bit by bit, so that a given seed yields the same sequence wherever
 * it runs. RandomGenerator wraps a Mersenne Twister, and next, drawInt and direct use of the
 * engine all consume one shared stream. Expected values come from a separate std::mt19937 or from
 * literal results. The last tests cover the functions that make seeds, from texts and the clock or
 * from a base seed and a variant number.
 */
#include "algorithms/toolkit/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using MidiAlgorithms::RandomGenerator;

// The three kinds of draw are interleaved, so the generators stay in step only if each draw
// consumes equally many outputs on both sides. Rejected values in drawInt count too: -7 to 300 is
// 308 values out of the 512 that nine bits give.
TEST (RandomGenerator, SameSeedRepeatsEveryKindOfDraw)
{
    RandomGenerator a (123456789), b (123456789);

    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ (a.next(), b.next());
        EXPECT_EQ (a.drawInt (-7, 300), b.drawInt (-7, 300));
        EXPECT_EQ (a.engine(), b.engine());
    }
}

// The seed is kept in full, but the engine is started from its low 32 bits, which are 0x12345678
// in both generators.
TEST (RandomGenerator, BitsAboveThirtyOneChangeTheStoredSeedButNotTheSequence)
{
    RandomGenerator low (0x12345678ull), high (0xabcd000012345678ull);
    EXPECT_NE (low.getSeed(), high.getSeed());
    EXPECT_EQ (high.seed, 0xabcd000012345678ull);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (low.next(), high.next());
}

TEST (RandomGenerator, SeedZeroTakesTheLow16BitsOfTheMillisecondClock)
{
    const auto before = juce::Time::currentTimeMillis();
    const RandomGenerator generator (0);
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_LE (generator.seed, 65535u);
    bool matchesClock = false;
    // The two clock readings bracket the constructor. Every millisecond between them is masked and
    // compared, because the low 16 bits may wrap to 0 inside the interval and a plain range check
    // would then fail.
    for (auto t = before; t <= after; ++t)
        matchesClock = matchesClock || generator.seed == ((juce::uint64) t & 0xffffu);
    EXPECT_TRUE (matchesClock);
}

TEST (RandomGenerator, NextIsTheCanonicalDoubleOfTwoEngineOutputsLowWordFirst)
{
    RandomGenerator generator (42);
    std::mt19937 reference (42);
    // Two separate statements fix which output comes first. Within one expression the order of the
    // two calls would be unspecified.
    const auto first = (double) reference();
    const auto second = (double) reference();

    // The second output is the high word: it is multiplied by 2 to the 32nd, and the sum is
    // divided by 2 to the 64th.
    EXPECT_EQ (generator.next(), (second * 4294967296.0 + first) / 18446744073709551616.0);
    EXPECT_NEAR (RandomGenerator (42).next(), 0.796542984287846, 1e-15);
}

TEST (RandomGenerator, NextStaysBelowOneEvenForTheLargestOutputs)
{
    // Two full words make 2 to the 64th minus 1, which rounds up to 2 to the 64th as a double, so
    // the plain quotient would be exactly 1. The result has to be the largest double below 1.
    const auto largest = RandomGenerator::toUnitInterval (0xffffffffu, 0xffffffffu);
    EXPECT_LT (largest, 1.0);
    EXPECT_EQ (largest, std::nextafter (1.0, 0.0));
    EXPECT_EQ (RandomGenerator::toUnitInterval (0, 0), 0.0);

    RandomGenerator generator (7);
    for (int i = 0; i < 10000; ++i)
    {
        const auto u = generator.next();
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
    }
}

struct DrawCase
{
    const char* name;
    juce::uint32 seed;
    int low, high;
    std::vector<int> expected;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const DrawCase& c, std::ostream* os) { *os << c.name; }

// Each case starts its own engine and checks the first draws in order, so a rejected output shows
// up as a shift in all later values.
class UniformIntDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P (UniformIntDraw, KeepsTheLowBitsAndRejectsValuesOutOfRange)
{
    const auto& c = GetParam();
    std::mt19937 engine (c.seed);

    for (auto expected : c.expected)
        EXPECT_EQ (MidiAlgorithms::drawUniformInt (engine, c.low, c.high), expected);
}

// Ranges of 10 and 11 values both take four bits, so negativeLow repeats the offsets 2, 5, 1, 4, 9
// of zeroToNine, counted from -5. In fullRange the width does not fit an int, hence the 64-bit
// sums: 3499211612 - 2147483648 = 1351727964.
INSTANTIATE_TEST_SUITE_P (
    Draws, UniformIntDraw,
    ::testing::Values (
        // Outputs of MT19937 seeded 5489: 3499211612 (0xD091BB5C), 581869302 (0x22AE9EF6), ...
        // 0..9 keeps four bits: 0xC = 12 is rejected, 0x6 accepted.
        DrawCase { "rejectsTwelve", 5489, 0, 9, { 6 } },
        DrawCase { "zeroToNine", 12345, 0, 9, { 2, 5, 1, 4, 9, 5, 2, 1 } },
        DrawCase { "negativeLow", 12345, -5, 5, { -3, 0, -4, -1, 4 } },
        // The whole 32-bit range takes every output as it is.
        DrawCase { "fullRange", 5489, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                   { (int) ((juce::int64) 3499211612u + std::numeric_limits<int>::min()), (int) ((juce::int64) 581869302u + std::numeric_limits<int>::min()) } }),
    [] (const auto& info) { return std::string (info.param.name); });

// With nothing to choose, low is returned and the engine stays where it was. That includes a
// reversed range, where 9 to 2 gives 9.
TEST (UniformIntDraw, ARangeOfOneValueConsumesNoOutput)
{
    std::mt19937 engine (99), untouched (99);
    EXPECT_EQ (MidiAlgorithms::drawUniformInt (engine, 4, 4), 4);
    EXPECT_EQ (MidiAlgorithms::drawUniformInt (engine, 9, 2), 9);
    EXPECT_EQ (engine(), untouched());
}

TEST (UniformIntDraw, AdvancesTheSameStreamAsNext)
{
    RandomGenerator mixed (2024), reference (2024);
    mixed.drawInt (0, 1);   // one output (a range of two needs one bit, never rejected)
    reference.engine();
    EXPECT_EQ (mixed.next(), reference.next());
}

TEST (RandomGenerator, MakeSeedMixesTheHashesIntoTheClock)
{
    // "a" and "b" hash to 97 and 98: (t XOR 24832) OR 6422528.
    EXPECT_EQ (MidiAlgorithms::makeSeed ("a", "b", 0x1234), (juce::uint64) ((0x1234 ^ 24832) | 6422528));
    // Only the low 16 bits of the clock are used, so the result stays below 2 to the 24th, as the
    // next line checks with long texts.
    EXPECT_EQ (MidiAlgorithms::makeSeed ("", "", 0x7fff12345678ll), 0x5678u);
    EXPECT_LT (MidiAlgorithms::makeSeed ("/tmp/some/long/path.mid", "MelodyVariationMarkov", 0xffffffffll), 1u << 24);
    // The tag's byte of the Markov variation is 0x37.
    EXPECT_EQ ((MidiAlgorithms::makeSeed ("", "MelodyVariationMarkov", 0) >> 16) & 0xff, 0x37u);
    // Hashes work on code points, not bytes.
    EXPECT_EQ ((MidiAlgorithms::makeSeed (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), "", 0) >> 8) & 0xff, 0xe9u);
}

TEST (RandomGenerator, MakeSeedWithEmptyTextsIsTheClock)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto seed = MidiAlgorithms::makeSeed ({}, {});
    const auto after = juce::Time::currentTimeMillis();

    bool matchesClock = false;
    for (auto t = before; t <= after; ++t)
        matchesClock = matchesClock || seed == ((juce::uint64) t & 0xffffu);
    EXPECT_TRUE (matchesClock);
}

// Variant n moves the seed by n times the constant, and variant 0 leaves it as it is. The 64-bit
// product wraps. The 32-bit one is cut to its low half, so 2 * 0x9E3779B9 = 0x13C6EF372 becomes
// 0x3C6EF372, while the upper bits of the base seed are kept.
TEST (RandomGenerator, VariantSeedsStepByTheGoldenRatio)
{
    EXPECT_EQ (MidiAlgorithms::variantSeed64 (0, 1), 0x9E3779B97F4A7C15ull);
    EXPECT_EQ (MidiAlgorithms::variantSeed64 (0, 3), 0x9E3779B97F4A7C15ull * 3);
    EXPECT_EQ (MidiAlgorithms::variantSeed64 (0xffull, 0), 0xffull);
    EXPECT_EQ (MidiAlgorithms::variantSeed32 (0, 2), 0x3C6EF372ull);
    EXPECT_EQ (MidiAlgorithms::variantSeed32 (0x100000000ull, 1), 0x100000000ull ^ 0x9E3779B9ull);
}
