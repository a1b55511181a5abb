/*
 * Sends one prompt to the Gemini service and turns what comes back into an answer or an error text
 * for the user. sendRequest checks the key, the model name and the address in that order, and a
 * failed check ends the call through onError on the spot. Otherwise it builds the whole request
 * and hands a copy to LLMRequestSupport::launch. On the job's thread HttpExchange::perform fetches
 * the reply and readReply sorts it, passing errors the service reports to classifyError. Both take
 * the key as a parameter, because they run without the provider and must blank the key out of log
 * lines.
 */
#include "ai/GeminiProvider.h"

#include "ai/JsonText.h"
#include "ai/LLMRequestSupport.h"
#include "ai/NumberText.h"
#include "ai/ServiceAddresses.h"
#include "ai/UrlOrigin.h"
#include "settings/OVLogger.h"

namespace
{
using Result = LLMRequestSupport::Result;

const juce::String missingKeyText ("API key not set. Please set your Google AI Studio API key in the 'Set API Key' dialog.");
const juce::String insecureText ("The API key can only be sent over a secure connection.");
const juce::String connectionFailedText ("Failed to connect to Google AI Studio API. Please check your internet connection.");
const juce::String timedOutText ("Google AI Studio API did not answer in time. Please try again.");
const juce::String parseFailedText ("Failed to parse Gemini response. The API may have returned an unexpected format.");
const juce::String aiStudioHost ("aistudio.google.com");

void logInfo (const juce::String& line)
{
    OVLogger::getInstance()->logInfo (line);
}

/** Google names a rejected key in the error's details: {"reason": "API_KEY_INVALID"}. */
bool detailsNameInvalidKey (const juce::var& error)
{
    // The pointer stays valid after the temporary var is gone, because a juce::var shares its
    // array by reference count and `error` still holds it. Details that are missing or no array
    // give a null pointer and the answer false.
    if (const auto* details = JsonText::member (error, "details").getArray())
        for (const auto& detail : *details)
            if (JsonText::member (detail, "reason").toString() == "API_KEY_INVALID")
                return true;
    return false;
}

juce::String quotaText (const juce::String& raw)
{
    return "Gemini API quota exceeded.\n\nTry:\n1. Wait a few minutes and try again\n2. Create a new API key at " + aiStudioHost
        + "\n3. Check if other apps are using your quota\n\nOriginal error: " + raw.substring (0, 200);
}

// The first match wins, in the order model, key, quota, rate limit, so a 403 whose message says
// "not found" is reported as a missing model. When `error` is no object, the default message
// stands and only the HTTP status can pick a more specific text.
juce::String classifyError (const juce::var& reply, int statusCode, const juce::String& key)
{
    const auto error = JsonText::member (reply, "error");
    juce::String errorMessage ("Gemini API Error");
    juce::String errorCode;
    const auto raw = juce::JSON::toString (error, false);

    if (error.getDynamicObject() != nullptr)
    {
        if (JsonText::hasMember (error, "message"))
            errorMessage = JsonText::member (error, "message").toString();
        if (JsonText::hasMember (error, "code"))
            errorCode = JsonText::member (error, "code").toString();
        // The status name replaces the number when both are there: code 429 with status
        // RESOURCE_EXHAUSTED leaves "RESOURCE_EXHAUSTED". The tests below therefore accept either
        // form.
        if (JsonText::hasMember (error, "status"))
            errorCode = JsonText::member (error, "status").toString();
    }

    logInfo ("Gemini raw error response: " + LLMRequestSupport::withoutSecret (raw, key));

    // Limits are told by status, never by a word of the message ("generate" holds "rate").
    const auto limited = statusCode == 429 || errorCode == "429" || errorCode == "RESOURCE_EXHAUSTED";

    juce::String result;
    if (statusCode == 404 || errorCode == "404" || errorCode == "NOT_FOUND" || errorMessage.contains ("not found"))
        result = "Gemini model not available. Error: " + errorMessage;
    else if (statusCode == 401 || statusCode == 403 || detailsNameInvalidKey (error) || errorMessage.contains ("API_KEY_INVALID"))
        result = "Invalid Gemini API key. Please check your Google AI Studio API key.";
    else if (limited && errorMessage.contains ("quota"))
        result = quotaText (raw);
    else if (limited)
        result = "Gemini API rate limit exceeded. Please wait and try again.";
    else
        result = errorMessage;

    logInfo ("Gemini API error (code: " + errorCode + "): " + LLMRequestSupport::withoutSecret (result, key));
    return result;
}

Result readReply (const HttpExchange::Reply& reply, const juce::String& key)
{
    const auto read = LLMRequestSupport::readReplyObject (reply, { "Gemini", connectionFailedText, timedOutText });
    if (read.failure.has_value())
        return *read.failure;

    const auto& parsed = read.object;
    // Judged by the body and not by the HTTP status, so an error member in a 200 reply is still a
    // failure.
    if (JsonText::hasMember (parsed, "error"))
        return { false, classifyError (parsed, reply.statusCode, key) };

    const auto candidates = JsonText::member (parsed, "candidates");
    // Indexing a var needs an existing element, so the size is checked first. An empty candidates
    // list gives a void content, which member passes on as void until the check below returns
    // parseFailedText.
    const auto content = candidates.isArray() && candidates.size() > 0 ? JsonText::member (candidates[0], "content") : juce::var();
    const auto parts = JsonText::member (content, "parts");
    if (! parts.isArray() || parts.size() == 0 || ! JsonText::hasMember (parts[0], "text"))
        return { false, parseFailedText };

    const auto answer = JsonText::member (parts[0], "text").toString();
    logInfo ("Gemini generation received");
    OVLogger::getInstance()->logDebug ("Response content length: " + juce::String (answer.length()) + " chars");
    return { true, answer };
}
} // namespace

GeminiProvider::GeminiProvider (juce::String key, juce::String modelName) : apiKey (std::move (key)), model (std::move (modelName)) {}

// The character set holds no slash, question mark or percent sign, so an accepted name joins the
// path without escaping; "models/x" is refused for its slash. "." and ".." consist of allowed
// characters and need tests of their own. A name of 200 characters passes, one of 201 does not.
bool GeminiProvider::isValidModelName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= 200
        && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") && name != "." && name != "..";
}

juce::String GeminiProvider::buildRequestBody (const juce::String& combined, float temperature)
{
    // Each raw object is handed to a juce::var, which owns it by reference count, so nothing is
    // deleted by hand. The result has the shape {"contents": [{"parts": [{"text": ...}]}],
    // "generationConfig": {...}}.
    auto* part = new juce::DynamicObject();
    part->setProperty ("text", combined);

    auto* content = new juce::DynamicObject();
    content->setProperty ("parts", juce::Array<juce::var> { juce::var (part) });

    auto* generationConfig = new juce::DynamicObject();
    generationConfig->setProperty ("temperature", (double) temperature);
    generationConfig->setProperty ("maxOutputTokens", maxOutputTokens);

    auto* body = new juce::DynamicObject();
    body->setProperty ("contents", juce::Array<juce::var> { juce::var (content) });
    body->setProperty ("generationConfig", juce::var (generationConfig));
    return juce::JSON::toString (juce::var (body), false);
}

void GeminiProvider::sendRequest (const juce::String& prompt, const juce::String& systemPrompt, float temperature, TextCallback onSuccess,
                                  TextCallback onError)
{
    if (apiKey.isEmpty())
    {
        onError (missingKeyText);
        return;
    }

    if (! isValidModelName (model))
    {
        onError ("Invalid Gemini model name \"" + model + "\". Please use letters, digits, dots, dashes and underscores only.");
        return;
    }

    HttpExchange::Request request;
    request.url = ServiceAddresses::geminiApiBase() + "/v1beta/models/" + model + ":generateContent";

    // HttpExchange::perform would not stop at such an address: it would leave out the credential
    // header and still send the prompt.
    if (! UrlOrigin::parse (request.url).mayCarryCredentials())
    {
        logInfo ("Gemini request refused: the API address is not a secure address");
        onError (insecureText);
        return;
    }

    const auto combined = systemPrompt + "\n\n" + prompt;
    request.post = true;
    request.body = buildRequestBody (combined, temperature);
    request.headers.add ("Content-Type: application/json");
    request.credentialHeaders.add ("x-goog-api-key: " + apiKey);
    request.limits = LLMRequestSupport::requestLimits();

    logInfo ("Sending request to Gemini - model: " + model + ", temperature: " + NumberText::fixed (temperature, 2)
             + ", maxTokens: " + juce::String (maxOutputTokens));
    if (const auto length = LLMRequestSupport::noteListLength (combined); length >= 0)
        OVLogger::getInstance()->logDebug ("Input MIDI: " + juce::String (length) + " chars sent to LLM");

    // The job captures this copy in place of `this`, so it can outlive the provider, and a later
    // setApiKey does not affect it.
    const auto key = apiKey;
    const auto launched = LLMRequestSupport::launch (
        requestOwner(), "OrvantisGeminiRequest",
        [request, key] (const std::function<bool()>& shouldStop) { return readReply (HttpExchange::perform (request, shouldStop), key); },
        onSuccess, onError);

    // No job will report back in this case, so the error is given here. launch received copies of
    // the callbacks, which keeps onError callable.
    if (! launched)
    {
        logInfo ("Gemini connection failed - check internet connection");
        onError (connectionFailedText);
    }
}
