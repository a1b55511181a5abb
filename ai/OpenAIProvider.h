#pragma once

#include "ai/LLMProvider.h"

/** The client of OpenAI-compatible chat-completion endpoints: OpenAI, services that speak the
    same method, and the maker's hosted service, which reports some errors in a form of its own
    (see OrvantisAI::tagError). The endpoint is the complete address of the method.

    A key travels only over https or to a loopback address, and never follows a redirect to
    another host. */
class OpenAIProvider : public LLMProvider
{
public:
    OpenAIProvider (juce::String apiKey, juce::String model, juce::String endpoint);

    void sendRequest (const juce::String& prompt, const juce::String& systemPrompt, float temperature, TextCallback onSuccess,
                      TextCallback onError) override;
    void setApiKey (const juce::String& key) override { apiKey = key; }
    juce::String getProviderName() const override { return "OpenAI"; }

    /** The request body: model, temperature, max_tokens 8000 and the system and user messages,
        as indented JSON. */
    static juce::String buildRequestBody (const juce::String& model, float temperature, const juce::String& systemPrompt,
                                          const juce::String& prompt);

private:
    juce::String apiKey;
    juce::String model;
    juce::String endpoint;
};
