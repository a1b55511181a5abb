/*
 * Numbers result files by taking the highest of three lower bounds: the held count, the numbers in
 * held names and the last number given for the prefix.
 */
#include "ui/ai/AIResultNaming.h"

#include "core/engines/GenerationNaming.h"

#include <map>

namespace
{
/** The last number given per prefix in this process, shared by every panel. */
std::map<juce::String, int>& lastGiven()
{
    static std::map<juce::String, int> numbers;
    return numbers;
}
} // namespace

int AIResultNaming::numberIn (const juce::String& filename, const juce::String& prefix)
{
    if (! filename.startsWith (prefix) || ! filename.endsWithIgnoreCase (".mid"))
        return 0;

    // "generation_07.mid" has 17 characters and its prefix 11, so characters 11 to 12 give "07",
    // which is 7.
    const auto digits = filename.substring (prefix.length(), filename.length() - 4);
    // Nine digits at most keep the value, and the 1 added to it, within an int.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
        return 0;
    return digits.getIntValue();
}

juce::String AIResultNaming::nextFilename (const juce::String& prefix, const juce::Array<Generation>& held)
{
    int number = held.size() + 1;
    for (const auto& generation : held)
        number = juce::jmax (number, numberIn (generation.filename, prefix) + 1);

    // A prefix seen for the first time starts at 0. With 3 held, highest 7 and last given 9, the
    // steps give 4, 8, then 10.
    auto& last = lastGiven()[prefix];
    number = juce::jmax (number, last + 1);
    last = number;

    return prefix + GenerationNaming::formatNumber (number) + ".mid";
}
