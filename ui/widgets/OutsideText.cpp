/*
 * Filters the text character by character, then trims and cuts the result.
 */
#include "ui/widgets/OutsideText.h"

juce::String OutsideText::forDisplay (const juce::String& text, int maxLength)
{
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto isControl = c < 0x20 || (c >= 0x7f && c <= 0x9f);
        if (! isControl)
            kept += juce::String::charToString (c);
    }

    // Trimming comes before the cut, so leading blanks use up none of `maxLength`; a negative
    // limit gives an empty string.
    return kept.trim().substring (0, juce::jmax (0, maxLength));
}
