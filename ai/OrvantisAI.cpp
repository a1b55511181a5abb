/*
 * Asks the hosted service for its allowance over HTTP and turns the JSON reply into a Quota. The
 * blocking and the asynchronous entry both run the private fetchQuota, which builds the request,
 * refuses to put a key on an insecure address, maps transport failures to error texts and hands a
 * parsed object to readQuota. A Quota starts with ok false and only the end of readQuota sets it,
 * so an early return reads as a failure.
 */
#include "ai/OrvantisAI.h"

#include "ai/HttpExchange.h"
#include "ai/JsonText.h"
#include "ai/LLMRequestSupport.h"
#include "ai/ServiceAddresses.h"
#include "ai/UrlOrigin.h"
#include "settings/OVLogger.h"

namespace
{
void logInfo (const juce::String& line)
{
    OVLogger::getInstance()->logInfo (line);
}

/** The plan the reply names in "mode": 2 or "daily" for a daily allowance, 3 or "credits" for
    credits; anything else is no plan. */
int readMode (const juce::var& mode)
{
    const auto text = mode.toString().trim().toLowerCase();
    if (text == "2" || text == "daily")
        return OrvantisAI::dailyMode;
    if (text == "3" || text == "credits")
        return OrvantisAI::creditsMode;
    return 0;
}

// The reply must already be known to be a JSON object, because its pointer is used unchecked;
// fetchQuota tests that first. An "error" member of whatever value makes the reply a failure, and
// the allowance fields are then not read.
OrvantisAI::Quota readQuota (const juce::var& reply, const juce::String& key)
{
    OrvantisAI::Quota quota;
    auto* object = reply.getDynamicObject();

    if (object->hasProperty ("error"))
    {
        const auto error = object->getProperty ("error").toString();
        quota.error = object->getProperty ("message").toString();
        // The message is preferred; the bare error value fills in when the message is missing or
        // empty.
        if (quota.error.isEmpty())
            quota.error = error;
        logInfo ("Orvantis quota: server error " + LLMRequestSupport::withoutSecret (error, key));
        return quota;
    }

    quota.mode = readMode (object->getProperty ("mode"));
    quota.left = JsonText::toInt (object->getProperty ("left"));
    quota.limit = JsonText::toInt (object->getProperty ("limit"));

    const auto resetsAt = object->getProperty ("resets_at");
    // A missing or non-text value leaves resetsAt at 0, which stands for unknown.
    if (resetsAt.isString())
        quota.resetsAt = juce::Time::fromISO8601 (resetsAt.toString()).toMilliseconds();

    quota.ok = true;
    logInfo ("Orvantis quota: " + juce::String (quota.left) + " of " + juce::String (quota.limit) + " requests left");
    return quota;
}
} // namespace

juce::String OrvantisAI::tagError (const juce::String& code, const juce::String& message)
{
    return "ovcode:" + code + "|" + message;
}

OrvantisAI::Quota OrvantisAI::fetchQuotaBlocking (const juce::String& key)
{
    return fetchQuota (key, {});
}

OrvantisAI::Quota OrvantisAI::fetchQuota (const juce::String& key, const std::function<bool()>& shouldStop)
{
    Quota quota;

    HttpExchange::Request request;
    request.url = ServiceAddresses::hostedServiceBase() + "/v1/quota";
    request.limits = LLMRequestSupport::quotaLimits();

    // The address is judged before the header is added, so a refused key never enters the request.
    // An empty key skips the check and the query goes out without authorization.
    if (key.isNotEmpty())
    {
        if (! UrlOrigin::parse (request.url).mayCarryCredentials())
        {
            logInfo ("Orvantis quota: the service address is not secure; the key was not sent");
            quota.error = insecureAddress;
            return quota;
        }
        request.credentialHeaders.add ("Authorization: Bearer " + key);
    }

    const auto reply = HttpExchange::perform (request, shouldStop);

    switch (reply.outcome)
    {
    case HttpExchange::Outcome::noConnection:
    // A cancelled query shares the connection error; fetchQuotaAsync drops that result by checking
    // its ticket.
    case HttpExchange::Outcome::cancelled:
        logInfo ("Orvantis quota: connection failed");
        quota.error = connectionFailed;
        return quota;
    case HttpExchange::Outcome::timedOut:
        logInfo ("Orvantis quota: timed out");
        quota.error = timedOut;
        return quota;
    case HttpExchange::Outcome::tooLarge:
        quota.error = invalidResponse;
        return quota;
    case HttpExchange::Outcome::replied:
        break;
    }

    const auto parsed = JsonText::parse (reply.body);
    if (parsed.getDynamicObject() == nullptr)
    {
        quota.error = invalidResponse;
        return quota;
    }

    return readQuota (parsed, key);
}

void OrvantisAI::fetchQuotaAsync (const juce::String& key, std::function<void (const Quota&)> callback, BackgroundJobs::Owner* owner)
{
    auto& jobOwner = owner != nullptr ? *owner : LLMRequestSupport::sharedOwner();

    jobOwner.launch ("OrvantisQuotaQuery",
                     [key, callback = std::move (callback)] (const BackgroundJobs::Ticket& ticket)
                     {
                         // The ticket is polled through shouldStop during the exchange and checked
                         // again after it, so a query cancelled by then posts nothing.
                         const auto quota = fetchQuota (key, [ticket] { return ticket.isCancelled(); });
                         if (ticket.isCancelled())
                             return;

                         ticket.postToMessageThread ([quota, callback] { callback (quota); });
                     });
}
