/*
 * Runs the Gemini client against a local HTTP server and checks both directions: the headers and
 * JSON body it sends, and the text it hands back for answers, errors, odd replies, dead peers and
 * late ones. The fixture points the Gemini address at the server before each test; a test then
 * registers a reply, builds a client and reads the outcome from sendAndWait. A reply has to be
 * registered before the send, since a path without one is answered with a 404. Refusals that must
 * happen before any traffic are proved by a request count of zero.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/GeminiProvider.h"
#include "ai/LLMRequestSupport.h"
#include "helpers/ClosedPort.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The server looks replies up by this exact path, so it has to agree with the model name
// "gemini-test" given to the clients below.
const juce::String modelPath ("/v1beta/models/gemini-test:generateContent");
const juce::String key ("AIza-test-key-0123456789");

class GeminiProviderTest : public ::testing::Test
{
protected:
    // The server member is built before SetUp runs, so its port is already known here. The empty
    // first argument leaves the hosted service at its built-in address.
    void SetUp() override { useLoopbackServices ({}, server.baseUrl()); }

    LoopbackHttpServer server;
};

// The text inside is 15 characters long, which the length check on the log relies on.
const juce::String goodReply (R"({"candidates": [{"content": {"parts": [{"text": "[[62,0,240,90]]"}], "role": "model"}}]})");

// Builds the expected quota message. Only the first 200 characters of the raw error are quoted;
// the one error used with it is shorter and appears whole.
juce::String quotaText (const juce::String& raw)
{
    return "Gemini API quota exceeded.\n\nTry:\n1. Wait a few minutes and try again\n2. Create a new API key at aistudio.google.com"
           "\n3. Check if other apps are using your quota\n\nOriginal error: "
        + raw.substring (0, 200);
}
} // namespace

TEST_F (GeminiProviderTest, AnswerIsTheFirstPartAndTheKeyTravelsInItsHeader)
{
    // Comes before the request so that the log lines checked at the end are written with debug
    // logging on.
    enableDebugLogging();
    server.setReply (modelPath, LoopbackHttpServer::json (goodReply));
    GeminiProvider client (key, "gemini-test");

    const auto outcome = sendAndWait (client, "[[60,0,480,100]] vary it", "Be a producer", 0.75f);

    ASSERT_TRUE (outcome.success);
    EXPECT_EQ (outcome.text, "[[62,0,240,90]]");

    ASSERT_EQ (server.requestCount(), 1);
    const auto request = server.requests()[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, modelPath) << "no key in the address";
    // Compared inside EXPECT_TRUE, a mismatch prints only the expression and not the key.
    EXPECT_TRUE (request.headers["x-goog-api-key"] == key);
    EXPECT_FALSE (request.headers.containsKey ("Authorization"));

    const auto body = bodyOf (request);
    // System prompt and user text travel as one part, joined by an empty line, and the entry
    // carries no role.
    EXPECT_EQ (body["contents"][0]["parts"][0]["text"].toString(), "Be a producer\n\n[[60,0,480,100]] vary it");
    EXPECT_FALSE (body["contents"][0].getDynamicObject()->hasProperty ("role"));
    EXPECT_DOUBLE_EQ ((double) body["generationConfig"]["temperature"], (double) 0.75f);
    EXPECT_EQ ((int) body["generationConfig"]["maxOutputTokens"], 8000);

    EXPECT_TRUE (logContains ("Sending request to Gemini - model: gemini-test, temperature: 0.75, maxTokens: 8000"));
    // Counts from the first "[" to the last "]": "[[60,0,480,100]]" is 16 characters, and the
    // words " vary it" after it are left out.
    EXPECT_TRUE (logContains ("Input MIDI: 16 chars sent to LLM"));
    EXPECT_TRUE (logContains ("Gemini generation received"));
    EXPECT_TRUE (logContains ("Response content length: 15 chars"));
}

TEST_F (GeminiProviderTest, EmptySystemPromptStillLeadsWithTwoLineFeedsAndItsBracketCounts)
{
    enableDebugLogging();
    server.setReply (modelPath, LoopbackHttpServer::json (goodReply));
    GeminiProvider client (key, "gemini-test");

    sendAndWait (client, "plain words", {}, 0.5f);
    EXPECT_EQ (bodyOf (server.requests()[0])["contents"][0]["parts"][0]["text"].toString(), "\n\nplain words");
    // Has to be checked before the second request, which does write such a line.
    EXPECT_FALSE (logContains ("Input MIDI:"));

    // The count runs over the joined text: "[ opens" gives 7 characters, the two line feeds 2 and
    // "]" 1, which makes 10.
    sendAndWait (client, "] closes", "system [ opens", 0.5f);
    EXPECT_TRUE (logContains ("Input MIDI: 10 chars sent to LLM")) << "the list starts in the system text";
}

TEST_F (GeminiProviderTest, MissingKeyIsReportedBeforeSendRequestReturns)
{
    // Key and model name are both unusable here; the message checked below shows that the key is
    // looked at first.
    GeminiProvider client ({}, "../../anything");
    const auto outcome = sendAndWait (client);

    EXPECT_TRUE (outcome.beforeReturn);
    EXPECT_EQ (outcome.text, "API key not set. Please set your Google AI Studio API key in the 'Set API Key' dialog.");
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (GeminiProviderTest, ModelNameThatWouldChangeTheAddressIsRefused)
{
    // Each name would alter the path, start a query or fragment, hold a space or leave the model
    // out.
    for (const auto* model : { "../../v1/other", "gemini?x=1", "a/b", "gemini pro", "", "#frag" })
    {
        GeminiProvider client (key, model);
        const auto outcome = sendAndWait (client);
        EXPECT_TRUE (outcome.beforeReturn) << model;
        EXPECT_TRUE (outcome.text.startsWith ("Invalid Gemini model name")) << model;
    }

    // Checked once after the loop, so it covers all six names. The two names below show that dots,
    // digits, hyphens and underscores remain allowed.
    EXPECT_EQ (server.requestCount(), 0);
    EXPECT_TRUE (GeminiProvider::isValidModelName ("gemini-2.5-flash-lite"));
    EXPECT_TRUE (GeminiProvider::isValidModelName ("gemma-3_27b.it"));
}

//==============================================================================
struct GeminiErrorCase
{
    // Becomes the last piece of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    int status;
    const char* body;
    juce::String expected;

    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo (const GeminiErrorCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GeminiErrorTest : public GeminiProviderTest, public ::testing::WithParamInterface<GeminiErrorCase>
{
};

// The cases come in near pairs. Quota and RateLimit share status 429 and RESOURCE_EXHAUSTED and
// are told apart by the message; "quota" under FAILED_PRECONDITION passes through unchanged.
// "Could not generate content" contains the letters "rate" and still must not count as a rate
// limit. An error that is a plain string gives the general text.
TEST_P (GeminiErrorTest, ErrorReplyBecomesTheUsersText)
{
    const auto& c = GetParam();
    server.setReply (modelPath, LoopbackHttpServer::json (c.body, c.status));
    GeminiProvider client (key, "gemini-test");

    const auto outcome = sendAndWait (client);

    // A request that never finished would also show no success, so completion is asserted first.
    ASSERT_TRUE (outcome.done);
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.text, c.expected);
}

namespace
{
// Serves as the server's reply and as the source of the expected text, which keeps the two in
// step.
const char* quotaBody =
    R"({"error": {"code": 429, "message": "You exceeded your current quota, please check your plan.", "status": "RESOURCE_EXHAUSTED"}})";

// Parses the reply and writes its error object out again over several lines (the false argument),
// because the user's text quotes the error in that form and not as the server spelled it.
juce::String rawErrorOf (const char* body)
{
    return juce::JSON::toString (juce::JSON::parse (body)["error"], false);
}
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Replies, GeminiErrorTest, ::testing::Values (
    GeminiErrorCase { "ModelNotFound", 404, R"({"error": {"code": 404, "message": "models/gemini-test is not found for API version v1beta", "status": "NOT_FOUND"}})", "Gemini model not available. Error: models/gemini-test is not found for API version v1beta" },
    GeminiErrorCase { "KeyRejectedInDetails", 400, R"({"error": {"code": 400, "message": "API key not valid. Please pass a valid API key.", "status": "INVALID_ARGUMENT", "details": [{"@type": "type.googleapis.com/google.rpc.ErrorInfo", "reason": "API_KEY_INVALID"}]}})", "Invalid Gemini API key. Please check your Google AI Studio API key." },
    GeminiErrorCase { "KeyRejectedByStatus", 403, R"({"error": {"code": 403, "message": "Permission denied", "status": "PERMISSION_DENIED"}})", "Invalid Gemini API key. Please check your Google AI Studio API key." },
    GeminiErrorCase { "OtherBadRequestShowsItsMessage", 400, R"({"error": {"code": 400, "message": "Invalid JSON payload received; the API key is fine", "status": "INVALID_ARGUMENT"}})", "Invalid JSON payload received; the API key is fine" },
    GeminiErrorCase { "Quota", 429, quotaBody, quotaText (rawErrorOf (quotaBody)) },
    GeminiErrorCase { "RateLimit", 429, R"({"error": {"code": 429, "message": "Too many requests, slow down", "status": "RESOURCE_EXHAUSTED"}})", "Gemini API rate limit exceeded. Please wait and try again." },
    GeminiErrorCase { "QuotaWordWithoutLimitStatusPassesThrough", 400, R"({"error": {"code": 400, "message": "quota project not set", "status": "FAILED_PRECONDITION"}})", "quota project not set" },
    GeminiErrorCase { "GenerateIsNoRateLimit", 400, R"({"error": {"code": 400, "message": "Could not generate content", "status": "FAILED_PRECONDITION"}})", "Could not generate content" },
    GeminiErrorCase { "PlainStringError", 500, R"({"error": "plain failure"})", "Gemini API Error" }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

TEST_F (GeminiProviderTest, ErrorLogLinesShowTheRawErrorAndTheStatusName)
{
    server.setReply (modelPath,
                     LoopbackHttpServer::json (R"({"error": {"code": 404, "message": "not found here", "status": "NOT_FOUND"}})", 404));
    GeminiProvider client (key, "gemini-test");
    sendAndWait (client);

    EXPECT_TRUE (logContains ("Gemini raw error response: {"));
    // The code in the log line is the status name from the body, not the number 404.
    EXPECT_TRUE (logContains ("Gemini API error (code: NOT_FOUND): Gemini model not available. Error: not found here"));
}

TEST_F (GeminiProviderTest, ReplyShapesAndMissingPeers)
{
    // One client makes all four requests; only the server's reply, and at the end the address,
    // changes between them.
    GeminiProvider client (key, "gemini-test");

    // Valid JSON with an empty parts list: parsing succeeds but there is no text to take, which
    // gives a different message from a body that is no JSON.
    server.setReply (modelPath, LoopbackHttpServer::json (R"({"candidates": [{"content": {"parts": []}}]})"));
    EXPECT_EQ (sendAndWait (client).text, "Failed to parse Gemini response. The API may have returned an unexpected format.");

    auto page = LoopbackHttpServer::json ("<html><body>Service Unavailable</body></html>", 503);
    page.contentType = "text/html";
    server.setReply (modelPath, page);
    EXPECT_EQ (sendAndWait (client).text, "Invalid response from Gemini API. Response: <html><body>Service Unavailable</body></html>");

    auto cut = LoopbackHttpServer::json (R"({"candidates": [{"content": )");
    // The server announces 1000 bytes more than it sends and then closes. What did arrive is still
    // quoted to the user.
    cut.truncated = true;
    server.setReply (modelPath, cut);
    EXPECT_EQ (sendAndWait (client).text, R"(Invalid response from Gemini API. Response: {"candidates": [{"content": )");

    // The client was built before this switch, so the expected failure also shows that the address
    // is read when a request is sent.
    useLoopbackServices ({}, "http://127.0.0.1:" + juce::String (closedLoopbackPort()));
    EXPECT_EQ (sendAndWait (client).text, "Failed to connect to Google AI Studio API. Please check your internet connection.");
    EXPECT_TRUE (logContains ("Gemini connection failed - check internet connection"));
}

TEST_F (GeminiProviderTest, SlowServiceEndsAtTheDeadline)
{
    auto reply = LoopbackHttpServer::json (goodReply);
    reply.delayMs = EventDeadline::milliseconds; // answers only after the test's whole deadline
    server.setReply (modelPath, reply);
    // The client's limit drops to 400 ms, so it gives up while the server is still waiting. The
    // server leaves that wait early once its destructor sets the stop flag.
    LLMRequestSupport::setDeadlineForTesting (400);

    GeminiProvider client (key, "gemini-test");
    EXPECT_EQ (sendAndWait (client).text, "Google AI Studio API did not answer in time. Please try again.");
    EXPECT_TRUE (logContains ("Gemini request timed out"));
}
