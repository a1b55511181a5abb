#pragma once

#include <juce_core/juce_core.h>

/** What a list of provider entries shows: no endpoint, model or key. */
struct ProviderSummary
{
    juce::String id;
    juce::String name;
    juce::String type;
};
