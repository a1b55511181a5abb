#include "algorithms/melody/MelodyParameterReader.h"

#include "algorithms/common/ParameterReader.h"

#include <cmath>
#include <optional>

namespace
{
/** The value of `key` read as a finite number, or nothing for a value of the wrong kind. */
std::optional<double> readNumber (const juce::var& values, const juce::Identifier& key)
{
    if (! ParameterReader::has (values, key))
        return std::nullopt;

    const auto& value = values[key];

    // A boolean would read as 1 through its text form ("1" is how JUCE writes true).
    if (! (value.isString() || value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;

    const auto number = ParameterReader::leadingNumber (value);

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}
} // namespace

double MelodyParameterReader::number (const juce::var& values, const juce::Identifier& key, double fallback,
                                      double lowest, double highest)
{
    const auto value = readNumber (values, key);

    if (! value || *value < lowest || *value > highest)
        return fallback;

    return *value;
}

double MelodyParameterReader::clampedNumber (const juce::var& values, const juce::Identifier& key, double fallback,
                                             double lowest, double highest)
{
    const auto value = readNumber (values, key);
    return value ? juce::jlimit (lowest, highest, *value) : fallback;
}

juce::String MelodyParameterReader::text (const juce::var& values, const juce::Identifier& key, const juce::String& fallback)
{
    if (! ParameterReader::has (values, key) || ! values[key].isString())
        return fallback;

    return values[key].toString();
}
