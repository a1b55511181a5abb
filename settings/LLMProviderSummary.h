#pragma once

#include <juce_core/juce_core.h>

/** What a list of provider entries shows of one entry: never its key. */
struct LLMProviderSummary
{
    juce::String id;
    juce::String name;
    juce::String type;
};
