/*
 * Turns loosely typed parameter values into checked numbers, flags and chord spans. Single
 * settings are read through the value's text form, while span times are converted directly.
 * suppliedChords filters its elements through timeSpan and keeps them in seconds; a caller then
 * takes a rate from ticksPerSecond and passes it to one of the two converters, which limit the
 * result so that it fits an int.
 */
#include "algorithms/common/ParameterReader.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "platform/SafeNumbers.h"

#include <cmath>
#include <limits>

namespace
{
// Ticks are 32-bit; keep converted times well inside so that sums of a start and a length
// cannot overflow either.
constexpr double largestTick = (double) (std::numeric_limits<int>::max() / 2);

// Worked out in double, where the product of bars, beats and resolution cannot overflow an int; a
// resolution below 1 counts as 1.
double lastTickOfSpan (int ticksPerQuarter) noexcept
{
    const auto spanEnd = (double) AlgorithmFileIO::maximumInputBars * 4.0 * juce::jmax (1, ticksPerQuarter);
    return juce::jmin (largestTick, spanEnd);
}
} // namespace

bool ParameterReader::has (const juce::var& values, const juce::Identifier& key)
{
    return values.isObject() && values.hasProperty (key);
}

bool ParameterReader::isGiven (const juce::var& values, const juce::Identifier& key)
{
    return has (values, key) && ! values[key].isVoid();
}

double ParameterReader::leadingNumber (const juce::var& value)
{
    return orvantis::readDouble (value.toString());
}

int ParameterReader::leadingInteger (const juce::var& value)
{
    return value.toString().getIntValue();
}

bool ParameterReader::isTrue (const juce::var& value)
{
    // A boolean var's text is "1" or "0", so it has to be answered before the text comparison.
    if (value.isBool())
        return (bool) value;

    return value.toString() == "true";
}

double ParameterReader::finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

std::optional<ParameterReader::TimeSpan> ParameterReader::timeSpan (const juce::var& element)
{
    static const juce::Identifier startKey ("startTime"), endKey ("endTime");

    if (! isGiven (element, startKey) || ! isGiven (element, endKey))
        return std::nullopt;

    const auto start = (double) element[startKey];
    const auto end = (double) element[endKey];

    // Tested before the clamp below: jmax would turn a NaN into 0 and the span could pass.
    if (! std::isfinite (start) || ! std::isfinite (end))
        return std::nullopt;

    TimeSpan span { juce::jmax (0.0, start), juce::jmax (0.0, end) };

    // Compared after clamping, so -1 to 2 becomes 0 to 2, while -2 to -1 shrinks to nothing and is
    // refused.
    if (span.end <= span.start)
        return std::nullopt;

    return span;
}

std::vector<ParameterReader::SuppliedChord> ParameterReader::suppliedChords (const juce::var& chords)
{
    static const juce::Identifier rootKey ("root"), typeKey ("type");
    std::vector<SuppliedChord> result;

    if (const auto* elements = chords.getArray())
    {
        for (const auto& element : *elements)
        {
            if (const auto span = timeSpan (element))
                result.push_back ({ (int) element[rootKey], element[typeKey].toString(), span->start, span->end });
        }
    }

    return result;
}

double ParameterReader::ticksPerSecond (double tempo, int ticksPerQuarter) noexcept
{
    // 90 BPM gives 1.5 quarters a second, which at 480 ticks per quarter is 720 ticks.
    const auto quartersPerSecond = (std::isfinite (tempo) && tempo > 0.0) ? tempo / 60.0 : 2.0;
    return quartersPerSecond * ticksPerQuarter;
}

int ParameterReader::secondsToTicksTruncated (double seconds, double ticksPerSecondValue, int ticksPerQuarter) noexcept
{
    const auto ticks = seconds * ticksPerSecondValue;
    // Limited before the cast, because converting a double outside int's range is undefined; 719.6
    // becomes 719 here and 720 in secondsToTicksRounded.
    return std::isfinite (ticks) ? (int) juce::jlimit (0.0, lastTickOfSpan (ticksPerQuarter), ticks) : 0;
}

int ParameterReader::secondsToTicksRounded (double seconds, double ticksPerSecondValue, int ticksPerQuarter) noexcept
{
    const auto ticks = seconds * ticksPerSecondValue;
    return std::isfinite (ticks) ? (int) std::round (juce::jlimit (0.0, lastTickOfSpan (ticksPerQuarter), ticks)) : 0;
}
