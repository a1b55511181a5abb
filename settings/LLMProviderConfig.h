#pragma once

#include <juce_core/juce_core.h>

/** One language-model provider entry of the settings.

    `type` is "gemini" or "openai-compatible". `apiKey` holds the key in memory only: at rest it
    lives in the credential store under `id`, never in the settings file. A record with an empty
    `id` means "not found". */
struct LLMProviderConfig
{
    juce::String id;
    juce::String name;
    juce::String type;
    juce::String endpoint;
    juce::String model;
    juce::String apiKey;
    bool enabled = false;
};
