/*
 * Builds the parameter objects column by column: generate first computes a list of values for each
 * varied parameter, then set i takes the i-th value of each list that has one. Parameters
 * therefore move together and are not combined: a slider and a toggle with count 3 give three
 * sets, not six. The helpers spread, choiceIndexes and alternation work on plain numbers and
 * flags, while the local functions around them read the current value from a juce::var and turn
 * the results back into text.
 */
#include "ui/algorithms/VariationParameterSets.h"

#include "ui/algorithms/AlgorithmRequestParameters.h"

#include <algorithm>
#include <map>

namespace
{
using Snapshot = AlgorithmEditorSnapshot;
using Kind = Snapshot::Parameter::Kind;

/** The choice a list falls back on when its current text is none of its items (a stored id
    without an item): the same defaults the editors start from. */
struct FallbackChoice
{
    const char* cardId;
    const char* parameterKey;
    const char* item;
};

constexpr FallbackChoice fallbackChoices[] {
    { "shrinkexpand", "expansionFactor", "1.25x" }, { "acidbass", "accentPattern", "Classic 303" },
    { "chordgen", "complexity", "7th (4 notes)" },  { "melodyvariationmarkov", "tonality", "Loose" },
    { "melodyvariationy", "tonality", "In Key" },
};

// Gives an index that is valid for any list with items: the exact, case-sensitive match, else the
// fallback item, else 0. The std::max covers a fallback item that is missing too, where indexOf
// gives -1.
int currentItemIndex (const juce::String& cardId, const Snapshot::Parameter& parameter, const juce::String& currentText)
{
    const auto exact = parameter.items.indexOf (currentText, false);
    if (exact >= 0)
        return exact;

    for (const auto& fallback : fallbackChoices)
        if (cardId == fallback.cardId && parameter.parameterKey == fallback.parameterKey)
            return std::max (0, parameter.items.indexOf (fallback.item, false));

    return 0;
}

juce::var formatSpreadValue (const Snapshot::Parameter& parameter, float value)
{
    // A step strictly between 0 and 1, such as 0.05, gives two decimals; a step of 0, or of 1 and
    // more, gives whole numbers. Values that lie close together can end up as the same text.
    const bool twoDecimals = parameter.step > 0.0 && parameter.step < 1.0;
    return twoDecimals ? AlgorithmRequestParameters::toTwoDecimalText ((double) value)
                       : AlgorithmRequestParameters::toWholeNumberText ((double) value);
}

// A missing key arrives as a void var, reads as 0 and is then brought into the slider's range by
// spread.
std::vector<juce::var> spreadValues (const Snapshot::Parameter& parameter, const juce::var& current, int count)
{
    std::vector<juce::var> values;
    for (auto value :
         VariationParameterSets::spread (current.toString().getFloatValue(), count, (float) parameter.minimum, (float) parameter.maximum))
        values.push_back (formatSpreadValue (parameter, value));
    return values;
}

std::vector<juce::var> choiceValues (const juce::String& cardId, const Snapshot::Parameter& parameter, const juce::var& current, int count,
                                     const VariationParameterSets::RandomSource& random)
{
    std::vector<juce::var> values;
    if (parameter.items.isEmpty())
        return values;

    const auto index = currentItemIndex (cardId, parameter, current.toString());
    for (auto i : VariationParameterSets::choiceIndexes (index, parameter.items.size(), count, random))
        values.push_back (parameter.items[i]);
    return values;
}

std::vector<juce::var> alternationValues (const juce::var& current, int count)
{
    std::vector<juce::var> values;
    for (auto state : VariationParameterSets::alternation (current.toString() == "true", count))
        values.push_back (juce::String (state ? "true" : "false"));
    return values;
}

/** One generator per varied parameter, unless the caller brings its own draws. */
VariationParameterSets::RandomSource randomFor (const VariationParameterSets::RandomSource& given)
{
    if (given)
        return given;

    auto generator = std::make_shared<juce::Random>();
    generator->setSeedRandomly();
    return [generator] (int upperExclusive) { return generator->nextInt (upperExclusive); };
}

// Base may be no object at all; the copy is then an empty object, so generate can still set
// properties on it.
juce::var copyOf (const juce::var& base)
{
    auto copy = std::make_unique<juce::DynamicObject>();
    if (auto* object = base.getDynamicObject())
        for (const auto& property : object->getProperties())
            copy->setProperty (property.name, property.value);
    return juce::var (copy.release());
}
} // namespace

std::vector<float> VariationParameterSets::spread (float current, int count, float minimum, float maximum)
{
    std::vector<float> values;
    if (count <= 0)
        return values;

    if (maximum < minimum)
        std::swap (minimum, maximum);

    const auto inRange = [minimum, maximum] (float value) { return std::min (maximum, std::max (minimum, value)); };
    const auto value = inRange (current);
    values.push_back (value);
    // Returning here also keeps count - 1 below from being a division by zero.
    if (count == 1)
        return values;

    // With current 180, count 3 and range 0 to 200 the ends are 135 and 225, cut to 200, giving
    // the band 135, 167.5, 200. The point nearest to 180 is 167.5, so the result is 180, 135, 200.
    // A value of 0 has a band without width and repeats 0.
    auto start = value - 0.25f * value;
    if (! (start > minimum))
        start = minimum;

    auto end = value + 0.25f * value;
    if (! (end < maximum))
        end = maximum;

    std::vector<float> band;
    const auto step = (end - start) / (float) (count - 1);
    for (int i = 0; i < count; ++i)
        band.push_back (inRange ((float) i * step + start));

    // The user's own value stands in for the point of the band nearest to it, and goes first.
    size_t nearest = 0;
    for (size_t i = 1; i < band.size(); ++i)
        if (std::abs (band[i] - value) < std::abs (band[nearest] - value))
            nearest = i;

    for (size_t i = 0; i < band.size(); ++i)
        if (i != nearest)
            values.push_back (band[i]);

    return values;
}

std::vector<int> VariationParameterSets::choiceIndexes (int current, int numItems, int count, const RandomSource& random)
{
    std::vector<int> indexes;
    if (count <= 0 || numItems <= 0)
        return indexes;

    current = juce::jlimit (0, numItems - 1, current);
    indexes.push_back (current);

    if (numItems >= 2 && count >= 2)
    {
        std::vector<int> others;
        for (int i = 0; i < numItems; ++i)
            if (i != current)
                others.push_back (i);

        const auto draw = randomFor (random);
        // Fisher-Yates from the end: each position i swaps with a drawn one in 0 to i.
        // juce::jlimit keeps a caller's draw that is out of bounds from indexing outside the
        // vector.
        for (auto i = (int) others.size() - 1; i >= 1; --i)
            std::swap (others[(size_t) i], others[(size_t) juce::jlimit (0, i, draw (i + 1))]);

        // With 5 items, current 2 and count 3, two of the four shuffled others are taken. With 2
        // items, current 0 and count 4, one is taken and the loop below pads to 0, 1, 0, 0.
        const auto taken = std::min (numItems - 1, count - 1);
        indexes.insert (indexes.end(), others.begin(), others.begin() + taken);
    }

    while ((int) indexes.size() < count)
        indexes.push_back (current);

    return indexes;
}

std::vector<bool> VariationParameterSets::alternation (bool first, int count)
{
    std::vector<bool> states;
    for (int i = 0; i < count; ++i)
        states.push_back ((i % 2 == 0) == first);
    return states;
}

std::vector<juce::var> VariationParameterSets::generate (const Snapshot::Card& card, const juce::var& base, int count,
                                                         const RandomSource& random)
{
    // No copy is made here: the result shares base's object, and its "variationCount" is left as
    // it is.
    if (count < 1)
        return { base };

    // Filled for every varied parameter before any set is built; ascending key order.
    std::map<juce::String, std::vector<juce::var>> variedValues;

    for (const auto& parameter : card.parameters)
    {
        if (! parameter.hasVarySwitch || ! parameter.vary || parameter.parameterKey.isEmpty())
            continue;

        const auto current = base.getProperty (parameter.parameterKey, {});

        switch (parameter.kind)
        {
        case Kind::slider:
            variedValues[parameter.parameterKey] = spreadValues (parameter, current, count);
            break;
        case Kind::list:
        case Kind::chips:
            variedValues[parameter.parameterKey] = choiceValues (card.id, parameter, current, count, random);
            break;
        case Kind::toggle:
            variedValues[parameter.parameterKey] = alternationValues (current, count);
            break;
        // Integer parameters keep their base value even when their vary switch is on.
        case Kind::integer:
            break;
        }
    }

    std::vector<juce::var> sets;
    sets.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        auto set = copyOf (base);
        auto* object = set.getDynamicObject();

        // A list without items has no values, so its key keeps the base value in each set.
        for (const auto& [key, values] : variedValues)
            if ((int) values.size() > i)
                object->setProperty (key, values[(size_t) i]);

        // Set last, so it overrides both the copied value and a varied parameter of that key.
        object->setProperty ("variationCount", 1);
        sets.push_back (set);
    }

    return sets;
}
