/*
 * Helpers that turn a callback-driven provider request into one blocking call and prepare the
 * process for loopback servers. Call useLoopbackServices before anything creates the settings
 * store, because the credential store is taken at that moment.
 */
#include "AiTestSupport.h"

#include "ai/LLMRequestSupport.h"
#include "ai/ServiceAddresses.h"
#include "helpers/TestHome.h"
#include "settings/InMemoryCredentialStore.h"
#include "settings/SettingsManager.h"

namespace orvantis::test
{
RequestOutcome sendAndWait (LLMProvider& provider, const juce::String& prompt, const juce::String& systemPrompt, float temperature)
{
    // Both records are shared with the callbacks, so a late callback still writes to live memory.
    auto outcome = std::make_shared<RequestOutcome>();
    auto returned = std::make_shared<bool> (false);

    provider.sendRequest (
        prompt, systemPrompt, temperature,
        [outcome, returned] (const juce::String& text) {
            *outcome = { true, true, text, ! *returned, outcome->callbacks + 1 };
        },
        [outcome, returned] (const juce::String& text) {
            *outcome = { true, false, text, ! *returned, outcome->callbacks + 1 };
        });
    *returned = true;

    runMessageLoopUntil ([outcome] { return outcome->done; });
    return *outcome;
}

void useLoopbackServices (const juce::String& hostedBase, const juce::String& geminiBase)
{
    static bool storeGiven = false;
    // Later calls change only the addresses and deadlines.
    if (! storeGiven)
    {
        SettingsManager::setCredentialStoreForTesting (std::make_shared<InMemoryCredentialStore>());
        storeGiven = true;
    }

    ServiceAddresses::overrideForTesting (hostedBase, geminiBase);
    LLMRequestSupport::setDeadlineForTesting (0);
}

juce::var bodyOf (const LoopbackHttpServer::Request& request)
{
    return juce::JSON::parse (request.body);
}
} // namespace orvantis::test
