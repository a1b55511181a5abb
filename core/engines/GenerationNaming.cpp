/*
 * Builds type texts and file names from the rule that findRule() returns, falling back to the bare
 * id or "generation_" when there is none.
 */
#include "core/engines/GenerationNaming.h"

juce::String GenerationNaming::formatNumber (int generationNumber)
{
    return juce::String (generationNumber).paddedLeft ('0', 2);
}

juce::String GenerationNaming::transformationTypeFor (const juce::String& algorithmId, const juce::String& variantLabel)
{
    const auto* rule = findRule (algorithmId);
    if (rule == nullptr)
        return algorithmId;

    juce::String type (rule->typeText);
    // Only rules with the dots flag rewrite the label; for the others its underscores stay in the
    // type.
    if (rule->labelInType)
        type << (rule->labelDotsForUnderscores ? variantLabel.replaceCharacter ('_', '.') : variantLabel);
    return type;
}

juce::String GenerationNaming::filenameFor (const juce::String& algorithmId, const juce::String& variantLabel, int generationNumber)
{
    const auto* rule = findRule (algorithmId);
    juce::String name (rule != nullptr ? rule->filePrefix : "generation_");

    // The label keeps its underscores here, even where the type shows dots.
    if (rule != nullptr && rule->labelInFilename)
        name << variantLabel << "-";

    return name + formatNumber (generationNumber) + ".mid";
}
