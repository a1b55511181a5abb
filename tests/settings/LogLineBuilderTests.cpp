/*
 * Checks that LogLineBuilder writes the same characters as juce::String would. The expected text
 * is mostly produced by juce::String at run time instead of being typed in, so the comparison
 * follows the JUCE in use. The exception is the last test, which covers what juce::String does not
 * have: a fixed capacity and a flag for lines that were cut.
 */
#include "settings/LogLineBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A number and how many decimals to write it with.
struct FixedCase
{
    double value;
    int decimals;
};

// The values the block's log lines carry: tempos, PPQ positions, seconds, phases, negative and
// zero ones, rounding edges and large positions.
constexpr FixedCase fixedCases[] {
    { 0.0, 1 },       { 0.0, 2 },      { -0.0, 2 },        { 120.0, 1 },         { 119.95, 1 },   { 87.654321, 2 },  { 0.005, 2 },
    { 0.015, 2 },     { 0.125, 2 },    { 2.675, 2 },       { 1.0e-7, 3 },        { 0.0001, 4 },   { -1.5, 1 },       { -0.004, 2 },
    { -123.456, 2 },  { 3.999999, 2 }, { 1234567.891, 2 }, { 98765432.125, 1 },  { 1.0e15, 2 },   { 0.33333333, 3 }, { 1.0 / 3.0, 4 },
    { 2.0 / 3.0, 2 }, { 44100.0, 2 },  { 199.99, 1 },      { 4.0 / 44100.0, 3 }, { 1.0e-300, 2 },
};

class LogLineBuilderFixedTest : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P (LogLineBuilderFixedTest, WritesADoubleAsJuceStringWithDecimalsDoes)
{
    const auto [value, decimals] = GetParam();
    EXPECT_EQ ((LogLineBuilder() << LogLineBuilder::fixed (value, decimals)).toString(), juce::String (value, decimals));
}

INSTANTIATE_TEST_SUITE_P (LogLineNumbers, LogLineBuilderFixedTest, ::testing::ValuesIn (fixedCases));

TEST (LogLineBuilder, WritesIntegersAsJuceStringDoes)
{
    // The smallest int has no positive counterpart of the same type, so code that negates first
    // and then writes digits would fail on it.
    for (const int value : { 0, 1, -1, 5, 42, -273, 65536, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
        EXPECT_EQ ((LogLineBuilder() << value).toString(), juce::String (value));

    // Here 1 << 40 needs more than 32 bits and would expose a narrowing to int.
    for (const juce::int64 value : { (juce::int64) 0, (juce::int64) 88200, (juce::int64) -1, (juce::int64) 1 << 40,
                                     std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() })
        EXPECT_EQ ((LogLineBuilder() << value).toString(), juce::String (value));
}

TEST (LogLineBuilder, NoDecimalsGivesTheGeneralFormOfJuceString)
{
    // Zero decimals does not mean rounding to a whole number: 0.5 must read as juce::String (0.5)
    // does, with its fraction.
    for (const double value : { 0.0, 44100.0, 48000.0, 96000.0, 0.5, 123456789.0, -2.25 })
        EXPECT_EQ ((LogLineBuilder() << LogLineBuilder::fixed (value, 0)).toString(), juce::String (value));
}

TEST (LogLineBuilder, ALineReadsAsTheSameLineBuiltFromStrings)
{
    const juce::String id ("3f2a9c1e-ffff");
    const double t = 1.2345, ppq = 17.06;

    // Mixes literals, fixed numbers, a juce::String and an int in one chain, so each operator must
    // return the builder for the next.
    const auto built = (LogLineBuilder() << "GEN SYNC: start at " << LogLineBuilder::fixed (t, 2)
                                         << "s (DAW ppq=" << LogLineBuilder::fixed (ppq, 1) << ") id=" << id << " slot " << -1)
                           .toString();

    EXPECT_EQ (built,
               "GEN SYNC: start at " + juce::String (t, 2) + "s (DAW ppq=" + juce::String (ppq, 1) + ") id=" + id + " slot "
                   + juce::String (-1));
}

TEST (LogLineBuilder, ALongLineIsCutAtAWholeCharacterAndSaysSo)
{
    LogLineBuilder line;
    // Repeating a two-byte character capacity times gives twice the bytes that fit.
    const juce::String twoByteCharacters = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), LogLineBuilder::capacity);
    line << "x" << twoByteCharacters;

    EXPECT_TRUE (line.wasTruncated());
    // The single "x" shifts the pairs to odd offsets, so whole characters end after 1, 3, 5 bytes
    // and so on. With a capacity of 8, for example, three pairs would fit and give 7 bytes, one
    // less than the capacity.
    EXPECT_EQ (line.size(), LogLineBuilder::capacity - 1);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (line.data(), line.size()));
    EXPECT_TRUE (line.toString().startsWith (juce::String::fromUTF8 ("x\xc3\xa9")));

    // The counterpart: a line that fits must not raise the flag.
    LogLineBuilder shortLine;
    shortLine << "fits";
    EXPECT_FALSE (shortLine.wasTruncated());
}
} // namespace
