#pragma once

#include <juce_core/juce_core.h>

/** The names a request gives each generation, chosen by the algorithm that made it. */
class GenerationNaming
{
public:
    /** The generation's kind, for example "Shrink/Expand 1.5x" or "Chord Generator"; the id
        itself for an algorithm without a rule. */
    static juce::String transformationTypeFor (const juce::String& algorithmId, const juce::String& variantLabel);

    /** The display name, for example "ShrinkExpand_1_5x-01.mid" or "generation_07.mid". */
    static juce::String filenameFor (const juce::String& algorithmId, const juce::String& variantLabel, int generationNumber);

    /** The number as written in names: two digits at least (01 to 09, then 10, 11, ... 100). */
    static juce::String formatNumber (int generationNumber);

    /** How one algorithm's generations are named. */
    struct Rule
    {
        const char* algorithmId;
        const char* typeText;       ///< the transformation type, or its start
        bool labelInType;           ///< the variant label follows typeText
        bool labelDotsForUnderscores; ///< "_" in the label reads "." in the type ("1_5x" -> "1.5x")
        const char* filePrefix;     ///< the file name's start
        bool labelInFilename;       ///< the label and "-" follow filePrefix
    };

private:
    static const Rule* findRule (const juce::String& algorithmId);
};
