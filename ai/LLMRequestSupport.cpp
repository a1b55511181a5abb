/*
 * Holds the steps around a request that do not depend on the service: its limits, its job and the
 * first sorting of its reply. launch runs the work on the job's thread and posts the result to the
 * message thread. Within that work a client calls readReplyObject, which either hands back a JSON
 * object to interpret or a finished failure. The test deadline is the one setting shared by all
 * requests, and it is atomic so that threads may read it while it is set.
 */
#include "ai/LLMRequestSupport.h"

#include "ai/JsonText.h"
#include "settings/OVLogger.h"

#include <atomic>

namespace
{
std::atomic<int> testDeadlineMs { 0 };

// The deadline is replaced outright, while the connection timeout can only get lower. A test value
// of 500 makes both 500; with 60000 a quota query gets a deadline of 60000 and keeps its 10000 for
// connecting.
HttpExchange::Limits withTestDeadline (HttpExchange::Limits limits)
{
    if (const auto deadline = testDeadlineMs.load(); deadline > 0)
    {
        limits.deadlineMs = deadline;
        limits.connectTimeoutMs = std::min (limits.connectTimeoutMs, deadline);
    }
    return limits;
}
} // namespace

HttpExchange::Limits LLMRequestSupport::requestLimits()
{
    return withTestDeadline ({ 30000, 120000, 4 * 1024 * 1024, 5 });
}

HttpExchange::Limits LLMRequestSupport::quotaLimits()
{
    return withTestDeadline ({ 10000, 20000, 64 * 1024, 5 });
}

void LLMRequestSupport::setDeadlineForTesting (int milliseconds)
{
    testDeadlineMs = std::max (0, milliseconds);
}

BackgroundJobs::Owner& LLMRequestSupport::sharedOwner()
{
    // The registry is made first so that it is destroyed last: at unload this owner retires
    // (cancelling its requests) before the registry joins what is left.
    BackgroundJobs::getInstance();
    static BackgroundJobs::Owner owner;
    return owner;
}

// Counts both brackets: "ab[1,2]c" has them at 2 and 6, which gives 5. A "]" that comes only
// before the first "[" gives -1.
int LLMRequestSupport::noteListLength (const juce::String& text)
{
    const auto first = text.indexOfChar ('[');
    const auto last = text.lastIndexOfChar (']');
    return first >= 0 && first < last ? last - first + 1 : -1;
}

juce::String LLMRequestSupport::withoutSecret (const juce::String& text, const juce::String& secret)
{
    return secret.isEmpty() ? text : text.replace (secret, "[key]");
}

// When `failure` is empty, `object` is sure to be a JSON object; an array or a bare value counts
// as an invalid response. The HTTP status is not looked at, so error replies in JSON pass through
// for the client to classify.
LLMRequestSupport::ReplyObject LLMRequestSupport::readReplyObject (const HttpExchange::Reply& reply, const ServiceTexts& texts)
{
    switch (reply.outcome)
    {
    case HttpExchange::Outcome::noConnection:
        OVLogger::getInstance()->logInfo (texts.serviceName + " connection failed - check internet connection");
        return { {}, Result { false, texts.connectionFailed } };
    case HttpExchange::Outcome::timedOut:
        OVLogger::getInstance()->logInfo (texts.serviceName + " request timed out");
        return { {}, Result { false, texts.timedOut } };
    case HttpExchange::Outcome::cancelled:
        // The last false is `deliver`: launch then drops the result and calls neither callback.
        return { {}, Result { false, {}, false } };
    case HttpExchange::Outcome::replied:
    case HttpExchange::Outcome::tooLarge:
        break;
    }

    // A reply cut at the size cap is never read as JSON, even when its first part would parse.
    auto parsed = reply.outcome == HttpExchange::Outcome::replied ? JsonText::parse (reply.body) : juce::var();
    if (parsed.getDynamicObject() == nullptr)
        return { {}, Result { false, "Invalid response from " + texts.serviceName + " API. Response: " + reply.body.substring (0, 200) } };

    return { parsed, std::nullopt };
}

bool LLMRequestSupport::launch (BackgroundJobs::Owner& owner, const juce::String& threadName,
                                std::function<Result (const std::function<bool()>&)> work,
                                std::function<void (const juce::String&)> onSuccess, std::function<void (const juce::String&)> onError)
{
    return owner.launch (
        threadName,
        [work = std::move (work), onSuccess = std::move (onSuccess), onError = std::move (onError)] (const BackgroundJobs::Ticket& ticket)
        {
            const auto result = work ([ticket] { return ticket.isCancelled(); });
            if (! result.deliver)
                return;

            // The posted function copies the result and both callbacks, because it may run after
            // this job's function has returned and its locals are gone.
            ticket.postToMessageThread (
                [result, onSuccess, onError]
                {
                    if (result.success)
                        onSuccess (result.text);
                    else
                        onError (result.text);
                });
        });
}
