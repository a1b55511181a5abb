/*
 * Picks the client class for a configured service and finds the job owner its requests run under.
 * An unknown type gives an empty pointer, which the caller must test before use.
 */
#include "ai/LLMProvider.h"

#include "ai/GeminiProvider.h"
#include "ai/LLMRequestSupport.h"
#include "ai/OpenAIProvider.h"
#include "settings/OVLogger.h"

// GeminiProvider asks for this as it launches each request, so a later setJobOwner does not move a
// request already under way.
BackgroundJobs::Owner& LLMProvider::requestOwner() const
{
    return jobOwner != nullptr ? *jobOwner : LLMRequestSupport::sharedOwner();
}

std::unique_ptr<LLMProvider> createProviderInstance (const juce::String& type, const juce::String& endpoint, const juce::String& model,
                                                     const juce::String& apiKey)
{
    if (type == "openai-compatible")
    {
        OVLogger::getInstance()->logDebug ("OpenAI provider created with custom config");
        return std::make_unique<OpenAIProvider> (apiKey, model, endpoint);
    }

    if (type == "gemini")
    {
        OVLogger::getInstance()->logDebug ("Gemini provider created with custom config");
        return std::make_unique<GeminiProvider> (apiKey, model);
    }

    return {};
}

std::unique_ptr<LLMProvider> createProviderInstance (const LLMProviderConfig& config)
{
    return createProviderInstance (config.type, config.endpoint, config.model, config.apiKey);
}
