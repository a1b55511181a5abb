#pragma once

#include "ai/LLMProvider.h"

/** The client of the Gemini generateContent method. The system instructions and the user text
    travel as one text; the key travels in the "x-goog-api-key" header, never in the address. */
class GeminiProvider : public LLMProvider
{
public:
    GeminiProvider (juce::String apiKey, juce::String model);

    void sendRequest (const juce::String& prompt, const juce::String& systemPrompt, float temperature, TextCallback onSuccess,
                      TextCallback onError) override;
    void setApiKey (const juce::String& key) override { apiKey = key; }
    juce::String getProviderName() const override { return "Gemini"; }

    /** The request body for `combined` (system text, two line feeds, user text). */
    static juce::String buildRequestBody (const juce::String& combined, float temperature);

    /** True for a model name that can stand in the request's path as it is: letters, digits,
        ".", "-" and "_". */
    static bool isValidModelName (const juce::String& model);

    /** Output tokens the request asks for. */
    static constexpr int maxOutputTokens = 8000;

private:
    juce::String apiKey;
    juce::String model;
};
