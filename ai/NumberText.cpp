/*
 * Formats numbers through snprintf; the longest fixed text, 309 digits plus 20 decimals, fits the
 * 512 characters.
 */
#include "ai/NumberText.h"

#include <cstdio>

juce::String NumberText::general (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}

juce::String NumberText::fixed (double value, int decimals)
{
    char text[512];
    std::snprintf (text, sizeof (text), "%.*f", juce::jlimit (0, 20, decimals), value);
    return juce::String (text);
}
