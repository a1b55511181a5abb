#pragma once

#include "settings/LLMProviderConfig.h"

#include <juce_core/juce_core.h>

/** The provider entries every installation starts with. */
struct BuiltInProviders
{
    /** The id of the maker's hosted service entry. */
    static constexpr const char* hostedId = "orvantis-service";

    /** "Gemini", "OpenAI" and "Llama (Groq)", each with a fresh id and the given keys. */
    static juce::Array<LLMProviderConfig> makeStandardSet (const juce::String& geminiKey = {}, const juce::String& openAiKey = {},
                                                           const juce::String& llamaKey = {});

    /** The hosted service's entry (no key). */
    static LLMProviderConfig makeHostedEntry();

    /** A fresh id: a random version-4 UUID as 32 lower-case hexadecimal digits. */
    static juce::String makeId();

    /** An entry in its stored form: an object with the seven properties in their order. */
    static juce::var toVar (const LLMProviderConfig& config);

    /** Sets every field but "id" of a stored entry, keeping the entry's property order. */
    static void writeFieldsExceptId (juce::DynamicObject& entry, const LLMProviderConfig& config);

    /** Reads an entry from its stored form; missing texts are empty, a missing "enabled" false. */
    static LLMProviderConfig fromVar (const juce::var& entry);
};
