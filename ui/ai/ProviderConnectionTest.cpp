/*
 * Runs one connection test and turns what comes back into a single kind of result for the form.
 * The target decides the route: a hosted entry asks for the remaining allowance, the others send a
 * short chat message through a client made for their type. The target is copied into the
 * callbacks, so the answer refers to the form as it was at the start. Error text from a service
 * passes through withoutSecrets on both routes before it goes into an outcome.
 */
#include "ui/ai/ProviderConnectionTest.h"

#include "ai/LLMProvider.h"
#include "ai/LLMRequestSupport.h"
#include "ai/OrvantisAI.h"
#include "ai/ServiceAddresses.h"
#include "settings/BuiltInProviders.h"
#include "settings/OVLogger.h"

namespace
{
using Outcome = ProviderConnectionTest::Outcome;
using Target = ProviderConnectionTest::Target;

Outcome outcomeFor (const Target& target, bool ok, const juce::String& status)
{
    // The last field, the alert text, stays empty, so an outcome raises no alert unless the chat
    // route fills it in afterwards.
    return { target.providerId, target.formSerial, ok, status, ok ? juce::Colours::green : juce::Colours::red, {} };
}

/** A text a service sent back may quote what it was sent: the key (this one or the entry's
    earlier one), or an endpoint that carries one in its query. */
juce::String withoutSecrets (const juce::String& text, const Target& target)
{
    auto cleaned = LLMRequestSupport::withoutSecret (LLMRequestSupport::withoutSecret (text, target.key), target.storedKey);
    const auto query = target.endpoint.fromFirstOccurrenceOf ("?", false, false);
    // An endpoint ending in ?key=abc gives key=abc here; one without a question mark gives an
    // empty text and skips this step.
    if (query.isNotEmpty())
        cleaned = LLMRequestSupport::withoutSecret (cleaned, query);
    return cleaned;
}
} // namespace

bool ProviderConnectionTest::usesAllowanceQuery (const Target& target)
{
    // Either condition is enough, so an entry with another id also takes this route when its
    // endpoint is on the hosted service.
    return target.providerId == BuiltInProviders::hostedId || ServiceAddresses::isHostedServiceUrl (target.endpoint);
}

void ProviderConnectionTest::start (BackgroundJobs::Owner& owner, const Target& target, Completion onDone)
{
    if (usesAllowanceQuery (target))
        startAllowanceQuery (owner, target, std::move (onDone));
    else
        startChatRequest (owner, target, std::move (onDone));
}

void ProviderConnectionTest::startAllowanceQuery (BackgroundJobs::Owner& owner, const Target& target, Completion onDone)
{
    OVLogger::getInstance()->logInfo ("LLMConfigWindow::onTestClicked - Using Orvantis /v1/quota (no generation used)");

    OrvantisAI::fetchQuotaAsync (
        target.key,
        [target, onDone] (const OrvantisAI::Quota& quota)
        {
            if (quota.ok)
            {
                // With 3 left of 10 the label reads "[OK] 3 of 10 generations left today".
                onDone (outcomeFor (target, true,
                                    "[OK] " + juce::String (quota.left) + " of " + juce::String (quota.limit) + " generations left today"));
                return;
            }

            const auto error = withoutSecrets (quota.error, target);
            // An error without text falls back to the connectionFailed message.
            onDone (outcomeFor (target, false, error.isNotEmpty() ? error : juce::String (OrvantisAI::connectionFailed)));
        },
        &owner);
}

void ProviderConnectionTest::startChatRequest (BackgroundJobs::Owner& owner, const Target& target, Completion onDone)
{
    auto client = createProviderInstance (target.type, target.endpoint, target.model, target.key);

    if (client == nullptr)
    {
        owner.postToMessageThread ([target, onDone] { onDone (outcomeFor (target, false, "[ERROR] Invalid provider type")); });
        return;
    }

    // Has to come before sendRequest, so that the request belongs to the owner from its start.
    client->setJobOwner (owner);

    // Both results travel as posted calls of the owner, so even an error the client reports before
    // sendRequest returns (no key) reaches the form the same way, and none after the window went.
    auto* jobOwner = &owner;
    client->sendRequest (
        userText, systemText, 0.0f,
        [jobOwner, target, onDone] (const juce::String&)
        { jobOwner->postToMessageThread ([target, onDone] { onDone (outcomeFor (target, true, "[OK] Connection successful")); }); },
        [jobOwner, target, onDone] (const juce::String& error)
        {
            // The label gets this short text, while the cleaned error goes to the alert.
            auto outcome = outcomeFor (target, false, "Connection failed");
            outcome.alertMessage = withoutSecrets (error, target);
            jobOwner->postToMessageThread ([outcome, onDone] { onDone (outcome); });
        });
}
