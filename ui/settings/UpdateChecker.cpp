/*
 * Fetches the published version file on a background job and turns the reply into a Result for a
 * callback on the message thread. The job started by checkForUpdate polls a shared cancel flag
 * during the exchange, then passes the reply through outcomeOf and readReply, logs the result and
 * posts it. cancel() raises the flag those jobs hold and puts a new one in its place, so earlier
 * checks fall silent while later ones still deliver. A version from the reply must pass
 * isValidVersion before isNewer compares it with this build.
 */
#include "ui/settings/UpdateChecker.h"

#include "ai/HttpExchange.h"
#include "platform/SafeJson.h"
#include "settings/OVLogger.h"

#include <array>

namespace
{
constexpr int maximumVersionParts = 4;
constexpr int maximumDigitsPerPart = 5;

juce::String withoutTrailingSlash (juce::String base)
{
    // The paths added to the base bring their own leading "/", so repeated trailing slashes are
    // stripped too.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

/** major, minor and patch of a valid version; missing parts read as 0. */
std::array<int, 3> leadingParts (const juce::String& version)
{
    // An index past the end of a StringArray gives an empty string, which getIntValue reads as 0:
    // "2.1" becomes { 2, 1, 0 }.
    const auto parts = juce::StringArray::fromTokens (version, ".", {});
    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue() };
}

UpdateChecker::Result failure (const char* message)
{
    return { false, {}, message };
}

/** The reply's "version" as text, or void when the reply holds none. */
juce::var publishedVersion (const juce::var& reply)
{
    auto* object = reply.getDynamicObject();
    if (object == nullptr || reply.isArray() || ! object->hasProperty ("version"))
        return {};
    return object->getProperty ("version");
}

UpdateChecker::Result outcomeOf (const HttpExchange::Reply& reply)
{
    // checkForUpdate returns before this call when the exchange was cancelled, so that case does
    // not reach a callback as a connection error.
    switch (reply.outcome)
    {
    case HttpExchange::Outcome::replied:
        return UpdateChecker::readReply (reply.body);
    case HttpExchange::Outcome::tooLarge:
        return failure (UpdateChecker::invalidResponse);
    case HttpExchange::Outcome::noConnection:
    case HttpExchange::Outcome::timedOut:
    case HttpExchange::Outcome::cancelled:
        break;
    }
    return failure (UpdateChecker::couldNotConnect);
}

void logOutcome (const UpdateChecker::Result& result)
{
    auto* logger = OVLogger::getInstance();
    if (result.error.isNotEmpty())
        logger->logInfo ("Update check failed: " + result.error);
    else
        logger->logInfo ("Update check: remote=" + result.latestVersion + " available=" + (result.updateAvailable ? "yes" : "no"));
}
} // namespace

//==============================================================================
UpdateChecker::UpdateChecker() : cancelFlag (std::make_shared<std::atomic<bool>> (false)) {}

UpdateChecker::~UpdateChecker()
{
    // The flag goes up before the wait, so a running exchange can see it at its next poll and
    // results already posted are dropped.
    cancel();
    jobs.retire();
}

void UpdateChecker::checkForUpdate (std::function<void (Result)> callback)
{
    HttpExchange::Request request;
    // The changing query value makes each request's address differ, so a cache is unlikely to
    // answer with an old version file.
    request.url = updateCheckUrl() + "?t=" + juce::String (juce::Time::currentTimeMillis());
    request.limits = { limits.connectTimeoutMs, limits.deadlineMs, limits.maximumReplyBytes, limits.maximumRedirects };

    // The job holds its own copies of the flag, request and callback and uses no member of the
    // checker; the flag stays the one in force at launch, even after cancel() replaces the member.
    auto job = [flag = cancelFlag, request, callback = std::move (callback)] (const BackgroundJobs::Ticket& ticket)
    {
        const auto reply = HttpExchange::perform (request, [&] { return flag->load() || ticket.isCancelled(); });

        if (reply.outcome == HttpExchange::Outcome::cancelled)
        {
            OVLogger::getInstance()->logInfo ("Update check cancelled");
            return;
        }

        const auto result = outcomeOf (reply);
        logOutcome (result);

        if (flag->load())
            return;

        ticket.postToMessageThread (
            [flag, callback, result]
            {
                // cancel() may have run between the post and this message, so the flag is read
                // again on the message thread.
                if (! flag->load() && callback != nullptr)
                    callback (result);
            });
    };

    if (! jobs.launch ("Update check", std::move (job)))
        OVLogger::getInstance()->logInfo ("Update check failed: no thread could be started");
}

void UpdateChecker::cancel()
{
    // Running jobs share the old flag, so it is set before the member lets go of it. It is not
    // reset to false, which would let cancelled results through again.
    cancelFlag->store (true);
    cancelFlag = std::make_shared<std::atomic<bool>> (false);
}

//==============================================================================
juce::String UpdateChecker::serverBase()
{
    const auto replaced = juce::SystemStats::getEnvironmentVariable ("ORVANTIS_UPDATE_SERVER", {});
    return withoutTrailingSlash (replaced.isNotEmpty() ? replaced : juce::String (ORVANTIS_DOWNLOAD_BASE_URL));
}

juce::String UpdateChecker::updateCheckUrl()
{
    return serverBase() + "/downloads/version.json";
}

juce::String UpdateChecker::changelogUrl()
{
    return serverBase() + "/downloads/changelog.txt";
}

juce::String UpdateChecker::downloadUrl()
{
    return serverBase() + "/downloads/Orvantis-linux-x86_64.tar.gz";
}

juce::String UpdateChecker::currentVersion()
{
    return ORVANTIS_VERSION_STRING;
}

bool UpdateChecker::isValidVersion (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", {});
    if (parts.isEmpty() || parts.size() > maximumVersionParts)
        return false;

    // "1..2" gives an empty part, which containsOnly alone would accept; the digit limit keeps
    // each part well inside an int.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > maximumDigitsPerPart || ! part.containsOnly ("0123456789"))
            return false;

    return true;
}

bool UpdateChecker::isNewer (const juce::String& published, const juce::String& installed)
{
    if (! isValidVersion (published) || ! published.containsChar ('.'))
        return false;
    return leadingParts (published) > leadingParts (installed);
}

UpdateChecker::Result UpdateChecker::readReply (const juce::String& body)
{
    if (body.isEmpty())
        return failure (emptyResponse);

    // The server's reply is read as any outside JSON is: a number, an exponent or a nesting
    // beyond what JUCE's reader holds safely makes it no JSON.
    const auto version = publishedVersion (orvantis::parseJson (body, orvantis::jsonFromReplies));
    if (version.isVoid() || version.isUndefined())
        return failure (invalidResponse);

    // Only a number or a text can hold a version; a number such as 2 reads as the text "2".
    const auto isNumber = version.isInt() || version.isInt64() || version.isDouble();
    // A bool, list or object becomes empty text, which isValidVersion refuses.
    const auto text = version.isString() || isNumber ? version.toString() : juce::String();
    if (! isValidVersion (text))
        return failure (invalidVersion);

    return { isNewer (text, currentVersion()), text, {} };
}
