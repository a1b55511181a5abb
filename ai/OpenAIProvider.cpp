/*
 * Sends a system text and a prompt to a chat endpoint and turns the reply into an answer or a
 * readable error. sendRequest first settles what can fail without the network, then builds the
 * request and gives it to LLMRequestSupport::launch with a work function that performs the
 * exchange and passes the reply to readReply. That yields the model's text, or a failure worded by
 * classifyError when the reply carries an error. The hosted flag, derived from the endpoint, runs
 * through all of this: it permits a missing key and selects other error texts.
 */
#include "ai/OpenAIProvider.h"

#include "ai/JsonText.h"
#include "ai/LLMRequestSupport.h"
#include "ai/NumberText.h"
#include "ai/OrvantisAI.h"
#include "ai/ServiceAddresses.h"
#include "ai/UrlOrigin.h"
#include "settings/OVLogger.h"

namespace
{
using Result = LLMRequestSupport::Result;

const juce::String missingKeyText ("API key not set. Please set your API key in the configuration.");
const juce::String insecureText ("The API key can only be sent over a secure connection. Please use an https:// endpoint.");
const juce::String connectionFailedText ("Failed to connect to OpenAI API. Please check your internet connection.");
const juce::String timedOutText ("OpenAI API did not answer in time. Please try again.");
const juce::String parseFailedText ("Failed to parse OpenAI response. The API may have returned an unexpected format.");

void logInfo (const juce::String& line)
{
    OVLogger::getInstance()->logInfo (line);
}

bool containsAnyIgnoringCase (const juce::String& text, std::initializer_list<const char*> words)
{
    for (const auto* word : words)
        if (text.containsIgnoreCase (word))
            return true;
    return false;
}

// The status or the code alone is enough, so a reply with status 400 and the code invalid_api_key
// counts as well.
bool isRejectedKey (int statusCode, const juce::String& errorCode)
{
    return statusCode == 401 || statusCode == 403 || errorCode.equalsIgnoreCase ("invalid_api_key")
        || errorCode.equalsIgnoreCase ("invalid_key");
}

// Goes from the most specific sign to the least: hosted error with its own message, rejected key,
// used-up quota, rate limit, then the message itself. The error may be an object or a bare string.
juce::String classifyError (const juce::var& reply, int statusCode, bool hosted, const juce::String& key)
{
    const auto error = JsonText::member (reply, "error");
    juce::String errorMessage ("API Error");
    juce::String errorCode;

    if (error.getDynamicObject() != nullptr)
    {
        // Without a message member the general text "API Error" stays.
        if (JsonText::hasMember (error, "message"))
            errorMessage = JsonText::member (error, "message").toString();
        errorCode = JsonText::member (error, "code").toString();
    }
    else if (error.isString())
    {
        errorMessage = error.toString();
    }

    const auto topMessage = JsonText::member (reply, "message").toString();
    // Returns ahead of the key and quota tests, so even with status 401 the text of such a hosted
    // reply comes from tagError.
    if (hosted && error.isString() && topMessage.isNotEmpty())
    {
        logInfo ("Orvantis AI error: " + LLMRequestSupport::withoutSecret (error.toString(), key));
        return OrvantisAI::tagError (error.toString(), topMessage);
    }

    juce::String result;
    // The order decides when several signs match: a 403 whose message mentions "quota" is reported
    // as an invalid key. The quota words are found in any letter case, "rate_limit" in lower case
    // only.
    if (isRejectedKey (statusCode, errorCode))
        result = hosted ? "Invalid Credit-Key. Please check your Orvantis AI Credit-Key." : "Invalid API key. Please check your API key.";
    else if (containsAnyIgnoringCase (errorMessage, { "credit", "insufficient", "quota", "balance", "remaining" }))
        result = hosted ? "No Orvantis AI credits left. Please use your own API key (Gemini, Groq or OpenAI)."
                        : "Quota exceeded. Please check your account billing.";
    else if (errorMessage.contains ("rate_limit"))
        result = "Rate limit exceeded. Please wait and try again.";
    else
        result = hosted ? "Orvantis AI error: " + errorMessage : errorMessage;

    logInfo ("OpenAI API error: " + LLMRequestSupport::withoutSecret (result, key));
    return result;
}

Result readReply (const HttpExchange::Reply& reply, bool hosted, const juce::String& key)
{
    const auto read = LLMRequestSupport::readReplyObject (reply, { "OpenAI", connectionFailedText, timedOutText });
    if (read.failure.has_value())
        return *read.failure;

    const auto& parsed = read.object;
    // An error member means failure whatever the status code, 200 included.
    if (JsonText::hasMember (parsed, "error"))
        return { false, classifyError (parsed, reply.statusCode, hosted, key) };

    const auto choices = JsonText::member (parsed, "choices");
    // Checks each level before the next is read, so choices[0] is not touched while the list is
    // empty, and the reads below find their members.
    if (! choices.isArray() || choices.size() == 0 || ! JsonText::hasMember (choices[0], "message")
        || ! JsonText::hasMember (JsonText::member (choices[0], "message"), "content"))
        return { false, parseFailedText };

    const auto content = JsonText::member (JsonText::member (choices[0], "message"), "content");
    // Void content is a success with an empty answer, not a parse failure.
    const auto answer = content.isVoid() ? juce::String() : content.toString();

    logInfo ("OpenAI generation received");
    OVLogger::getInstance()->logDebug ("Response: " + LLMRequestSupport::withoutSecret (reply.body.substring (0, 500), key) + "...");
    return { true, answer };
}
} // namespace

OpenAIProvider::OpenAIProvider (juce::String key, juce::String modelName, juce::String endpointUrl)
    : apiKey (std::move (key)),
      model (std::move (modelName)),
      endpoint (std::move (endpointUrl))
{
}

juce::String OpenAIProvider::buildRequestBody (const juce::String& model, float temperature, const juce::String& systemPrompt,
                                               const juce::String& prompt)
{
    auto message = [] (const char* role, const juce::String& content)
    {
        // The var returned below shares ownership of the object by reference count, so nothing
        // here deletes it; the same goes for the body.
        auto* object = new juce::DynamicObject();
        object->setProperty ("role", role);
        object->setProperty ("content", content);
        return juce::var (object);
    };

    juce::Array<juce::var> messages { message ("system", systemPrompt), message ("user", prompt) };

    auto* body = new juce::DynamicObject();
    body->setProperty ("model", model);
    body->setProperty ("temperature", (double) temperature);
    body->setProperty ("max_tokens", 8000);
    body->setProperty ("messages", messages);
    return juce::JSON::toString (juce::var (body), false);
}

// The early returns call onError before sendRequest itself returns, so callers have to be ready
// for the callback during the call.
void OpenAIProvider::sendRequest (const juce::String& prompt, const juce::String& systemPrompt, float temperature, TextCallback onSuccess,
                                  TextCallback onError)
{
    const auto hosted = ServiceAddresses::isHostedServiceUrl (endpoint);

    // The hosted service is the one case in which a request may go out without a key.
    if (apiKey.isEmpty() && ! hosted)
    {
        onError (missingKeyText);
        return;
    }

    // Asked only when a key would be sent; it comes before the request is built, so a refused
    // endpoint never receives the key or the prompt.
    if (apiKey.isNotEmpty() && ! UrlOrigin::parse (endpoint).mayCarryCredentials())
    {
        logInfo ("OpenAI request refused: the endpoint is not a secure address");
        onError (insecureText);
        return;
    }

    HttpExchange::Request request;
    request.url = endpoint;
    request.post = true;
    request.body = buildRequestBody (model, temperature, systemPrompt, prompt);
    request.headers.add ("Content-Type: application/json");
    // An empty key adds no header at all, rather than a "Bearer" with nothing behind it.
    if (apiKey.isNotEmpty())
        request.credentialHeaders.add ("Authorization: Bearer " + apiKey);
    request.limits = LLMRequestSupport::requestLimits();

    logInfo ("Sending request to OpenAI - model: " + model + ", temperature: " + NumberText::fixed (temperature, 2));
    // A negative length leaves the log line out, while 0 is still logged.
    if (const auto length = LLMRequestSupport::noteListLength (prompt); length >= 0)
        OVLogger::getInstance()->logDebug ("Input MIDI: " + juce::String (length) + " chars sent to LLM");

    // The work function holds copies of the request, the flag and the key and does not capture
    // this, so it reads no member of the provider while it runs.
    const auto key = apiKey;
    const auto launched = LLMRequestSupport::launch (
        requestOwner(), "OrvantisOpenAIRequest",
        [request, hosted, key] (const std::function<bool()>& shouldStop)
        { return readReply (HttpExchange::perform (request, shouldStop), hosted, key); },
        onSuccess, onError);

    // A failed start is reported from here, with the text that readReply also supplies for a
    // failed connection.
    if (! launched)
    {
        logInfo ("OpenAI connection failed - check internet connection");
        onError (connectionFailedText);
    }
}
