#pragma once

#include "core/engines/BackgroundJobs.h"
#include "settings/LLMProviderConfig.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** A client of one language-model service. A caller makes one with createProviderInstance from a
    provider entry, sends a request and may delete the client as soon as sendRequest returns: the
    request runs on a thread of its own, tracked by the module's job registry, and holds copies of
    all it needs.

    Exactly one of the two callbacks runs per request, on the message thread; a request that
    cannot be sent at all (no key) calls onError before sendRequest returns. A request belongs to
    a job owner: the one given with setJobOwner (a panel or window that may go away first), else
    the client library's own. When its owner retires, the request is cancelled and its callback
    dropped. */
class LLMProvider
{
public:
    using TextCallback = std::function<void (const juce::String&)>;

    virtual ~LLMProvider() = default;

    /** Sends the user text and the system instructions; returns at once. Call on the message
        thread; both callbacks must be callable. */
    virtual void sendRequest (const juce::String& prompt, const juce::String& systemPrompt, float temperature, TextCallback onSuccess,
                              TextCallback onError) = 0;

    /** Replaces the key for later requests. */
    virtual void setApiKey (const juce::String& key) = 0;

    /** "OpenAI" or "Gemini". */
    virtual juce::String getProviderName() const = 0;

    /** Makes later requests belong to `owner`, which must outlive this client's sendRequest calls
        (not the requests: those end or are dropped when the owner retires). */
    void setJobOwner (BackgroundJobs::Owner& owner) noexcept { jobOwner = &owner; }

protected:
    /** The owner of this client's requests. */
    BackgroundJobs::Owner& requestOwner() const;

private:
    BackgroundJobs::Owner* jobOwner = nullptr;
};

/** A client for the entry's type: "openai-compatible" gives an OpenAIProvider, "gemini" a
    GeminiProvider (the endpoint is then not used); any other text (compared exactly) gives none.
    Nothing else is checked here. */
std::unique_ptr<LLMProvider> createProviderInstance (const juce::String& type, const juce::String& endpoint, const juce::String& model,
                                                     const juce::String& apiKey);

/** The same for a provider entry of the settings. */
std::unique_ptr<LLMProvider> createProviderInstance (const LLMProviderConfig& config);
