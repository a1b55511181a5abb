/*
 * Resolves a chord type name to its table entry by normalising the text and scanning the aliases
 * in order.
 */
#include "algorithms/harmony/ChordTypeVocabulary.h"

#include "algorithms/harmony/ChordTypeTable.h"

namespace
{
bool isUpperCaseMajorShorthand (const juce::String& name)
{
    return name == "M" || name == "M7" || name == "M9";
}
} // namespace

const ChordTypeVocabulary::Entry* ChordTypeVocabulary::find (const juce::String& type)
{
    const auto trimmed = type.trim();
    // The shorthand test has to come before lower-casing: "M7" becomes "maj7", whereas folding it
    // would give "m7", the minor seventh.
    const auto key = isUpperCaseMajorShorthand (trimmed) ? "maj" + trimmed.substring (1) : trimmed.toLowerCase();

    for (const auto& alias : ChordTypeTable::aliases)
        if (key == alias.name)
            return &ChordTypeTable::entries[(size_t) alias.entryIndex];

    return nullptr;
}

int ChordTypeVocabulary::thirdOf (const juce::String& type)
{
    if (const auto* entry = find (type); entry != nullptr && entry->size >= 2 && entry->intervals[1] < 7)
        return entry->intervals[1];

    return 4;
}
