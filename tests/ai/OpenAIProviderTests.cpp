/*
 * Runs the chat client against a real HTTP server on the loopback address and checks both sides:
 * the request that arrives there and the text that reaches the caller's callbacks. A test scripts
 * the server's reply for the chat path, builds an ordinary or a hosted client and waits for the
 * outcome while the message loop runs. Two tables of replies cover how errors and odd bodies are
 * turned into text for the user. The last tests deal with time: slow answers, clients deleted
 * early and owners that retire.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/LLMRequestSupport.h"
#include "ai/OpenAIProvider.h"
#include "helpers/ClosedPort.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Used for the scripted reply as well as for the client's address. If the two differed, the server
// would answer 404.
const juce::String chatPath ("/v1/chat/completions");
const juce::String key ("sk-test-0123456789");

class OpenAIProviderTest : public ::testing::Test
{
protected:
    // Starts without a hosted service, so a client of the test server is treated as an ordinary
    // one until hostedClient() names that server.
    void SetUp() override { useLoopbackServices ({}, {}); }

    /** A client of the server's chat method, as an ordinary (not hosted) service. */
    OpenAIProvider ordinaryClient (const juce::String& apiKey = key) { return { apiKey, "gpt-test", server.baseUrl() + chatPath }; }

    /** A client of the server as the hosted service. */
    OpenAIProvider hostedClient (const juce::String& apiKey = {})
    {
        // Comes before the client is built. The address is the same as in ordinaryClient(), so
        // this call and the model name are what set the two apart.
        useLoopbackServices (server.baseUrl(), {});
        return { apiKey, "orvantis-default", server.baseUrl() + chatPath };
    }

    // The test framework builds a new fixture for each test, so request counts start at 0 and no
    // scripted reply is left from another test. Clients are locals of the test bodies and are gone
    // before the server is.
    LoopbackHttpServer server;
};

// The content is a string that holds the note list, not a JSON array. The client hands it on as
// text, without parsing the notes.
const juce::String goodReply (R"({"id": "x", "choices": [{"index": 0, "message": {"role": "assistant", "content": "[[60,0,480,100]]"}}]})");
} // namespace

TEST_F (OpenAIProviderTest, AnswerArrivesOnTheMessageThreadAndTheRequestIsTheChatMethod)
{
    enableDebugLogging();
    // The reply has to be in place before the request goes out, as a path without one is answered
    // with 404.
    server.setReply (chatPath, LoopbackHttpServer::json (goodReply));
    auto client = ordinaryClient();

    const auto outcome = sendAndWait (client, "Make it groove [[60,0,480,100]]", "You are a producer.", 0.75f);

    ASSERT_TRUE (outcome.done);
    EXPECT_TRUE (outcome.success);
    EXPECT_EQ (outcome.text, "[[60,0,480,100]]");
    // The answer must not arrive inside sendRequest(): it comes later, while the message loop
    // runs.
    EXPECT_FALSE (outcome.beforeReturn);

    ASSERT_EQ (server.requestCount(), 1);
    // requests() returns a copy of the list, so the element is copied out of a temporary and not
    // bound as a reference.
    const auto request = server.requests()[0];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, chatPath);
    EXPECT_EQ (request.headers["Content-Type"], "application/json");
    // A plain truth check prints just the expression when it fails. An equality check would write
    // both header values, key included, to the test output.
    EXPECT_TRUE (request.headers["Authorization"] == "Bearer " + key);

    const auto body = bodyOf (request);
    auto* object = body.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // The property set keeps the order in which values were added, so this compares the order in
    // the sent text, not only which names exist.
    const juce::StringArray expectedOrder { "model", "temperature", "max_tokens", "messages" };
    juce::StringArray order;
    for (const auto& property : object->getProperties())
        order.add (property.name.toString());
    EXPECT_EQ (order, expectedOrder);
    EXPECT_EQ (body["model"].toString(), "gpt-test");
    // The temperature starts as a float, so the expected value takes the same way from float to
    // double.
    EXPECT_DOUBLE_EQ ((double) body["temperature"], (double) 0.75f);
    EXPECT_EQ ((int) body["max_tokens"], 8000);
    EXPECT_EQ (body["messages"][0]["role"].toString(), "system");
    EXPECT_EQ (body["messages"][0]["content"].toString(), "You are a producer.");
    EXPECT_EQ (body["messages"][1]["role"].toString(), "user");
    EXPECT_EQ (body["messages"][1]["content"].toString(), "Make it groove [[60,0,480,100]]");
    EXPECT_TRUE (request.body.containsChar ('\n')) << "the body is written in the indented form";

    EXPECT_TRUE (logContains ("Sending request to OpenAI - model: gpt-test, temperature: 0.75"));
    // The 16 characters are the list [[60,0,480,100]] inside the prompt; the words before it are
    // not counted.
    EXPECT_TRUE (logContains ("Input MIDI: 16 chars sent to LLM"));
    EXPECT_TRUE (logContains ("OpenAI generation received"));
    // The reply is shorter than 500 characters, so it appears whole, and the dots follow all the
    // same.
    EXPECT_TRUE (logContains ("Response: " + goodReply.substring (0, 500) + "..."));
}

TEST_F (OpenAIProviderTest, MissingKeyIsReportedBeforeSendRequestReturnsAndNothingIsSent)
{
    // An ordinary service can't be used without a key, so the client reports this from within
    // sendRequest() and opens no connection. The unchanged request count and the missing log line
    // show how early it stops.
    auto client = ordinaryClient ({});
    const auto outcome = sendAndWait (client);

    EXPECT_TRUE (outcome.beforeReturn);
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.text, "API key not set. Please set your API key in the configuration.");
    EXPECT_EQ (server.requestCount(), 0);
    EXPECT_FALSE (logContains ("Sending request to OpenAI"));
}

TEST_F (OpenAIProviderTest, HostedServiceWithoutKeyIsAskedWithoutAuthorisation)
{
    server.setReply (chatPath, LoopbackHttpServer::json (goodReply));
    // The default argument leaves the key empty. For the hosted service this is no error: the
    // header is left out, not sent with an empty value.
    auto client = hostedClient();

    const auto outcome = sendAndWait (client);

    EXPECT_TRUE (outcome.success);
    ASSERT_EQ (server.requestCount(), 1);
    // Looks for the name, because reading a missing header would give an empty string and hide the
    // difference between absent and empty.
    EXPECT_FALSE (server.requests()[0].headers.containsKey ("Authorization"));
    EXPECT_EQ (server.requests()[0].headers["Content-Type"], "application/json");
}

TEST_F (OpenAIProviderTest, KeyIsNeverSentToAnAddressWithoutEncryption)
{
    OpenAIProvider client (key, "gpt-test", "http://chat.example.invalid/v1/chat/completions");
    const auto outcome = sendAndWait (client);

    EXPECT_TRUE (outcome.beforeReturn);
    EXPECT_EQ (outcome.text, "The API key can only be sent over a secure connection. Please use an https:// endpoint.");
}

//==============================================================================
struct ErrorCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
    // to be unique within the table.
    const char* name;
    // Chooses the client, and with it the wording: the same kind of error reads differently for
    // the hosted service.
    bool hosted;
    int status;
    const char* body;
    // The complete text for the user, compared exactly. For tagged hosted errors it has the form
    // "ovcode:", the code, "|" and the message.
    const char* expected;

    // The test framework finds this by argument type and prints the name instead of the raw bytes
    // of the struct.
    friend void PrintTo (const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from Test, so the parameter is added through the interface class
// alone; TestWithParam would bring in Test a second time.
class OpenAIErrorTest : public OpenAIProviderTest, public ::testing::WithParamInterface<ErrorCase>
{
};

// The error may be an object, a string or something else. The code invalid_api_key counts as a
// rejected key even with status 400, while a message that merely mentions an API key is shown as
// it is. "rate_limit" is matched with its case, so "RATE_LIMIT reached" passes through. The number
// 42 offers no text and gives "API Error". A hosted string error with a message is tagged with its
// code; with an empty message it gets the plain prefix.
TEST_P (OpenAIErrorTest, ErrorReplyBecomesTheUsersText)
{
    const auto& c = GetParam();
    server.setReply (chatPath, LoopbackHttpServer::json (c.body, c.status));
    // The hosted client is given a key here, unlike its default, so that a rejected key is a
    // meaningful answer.
    auto client = c.hosted ? hostedClient (key) : ordinaryClient();

    const auto outcome = sendAndWait (client);

    // Without a callback the other fields of the outcome would say nothing, so the test stops
    // here.
    ASSERT_TRUE (outcome.done);
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.text, juce::String (c.expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Replies, OpenAIErrorTest, ::testing::Values (
    ErrorCase { "RejectedKey", false, 401, R"({"error": {"message": "Incorrect key provided", "type": "invalid_request_error", "code": "invalid_api_key"}})", "Invalid API key. Please check your API key." },
    ErrorCase { "ForbiddenStatus", false, 403, R"({"error": {"message": "Forbidden"}})", "Invalid API key. Please check your API key." },
    ErrorCase { "InvalidKeyCodeWithoutStatus", false, 400, R"({"error": {"message": "Invalid API Key", "code": "invalid_api_key"}})", "Invalid API key. Please check your API key." },
    ErrorCase { "BadRequestMentioningTheKeyShowsItsMessage", false, 400, R"({"error": {"message": "The model gpt-9 does not exist; your API key is fine", "type": "invalid_request_error"}})", "The model gpt-9 does not exist; your API key is fine" },
    ErrorCase { "Quota", false, 429, R"({"error": {"message": "You exceeded your current quota", "type": "insufficient_quota"}})", "Quota exceeded. Please check your account billing." },
    ErrorCase { "RateLimit", false, 400, R"({"error": "rate_limit reached for model"})", "Rate limit exceeded. Please wait and try again." },
    ErrorCase { "RateLimitInOtherCasePassesThrough", false, 400, R"({"error": "RATE_LIMIT reached"})", "RATE_LIMIT reached" },
    ErrorCase { "OtherMessagePassesThrough", false, 500, R"({"error": {"message": "The server had an error"}})", "The server had an error" },
    ErrorCase { "ErrorOfNoKnownShape", false, 500, R"({"error": 42})", "API Error" },
    ErrorCase { "HostedTaggedForm", true, 402, R"({"error": "no_credits", "message": "You have no credits left"})", "ovcode:no_credits|You have no credits left" },
    ErrorCase { "HostedStringWithEmptyMessage", true, 500, R"({"error": "weird_state", "message": ""})", "Orvantis AI error: weird_state" },
    ErrorCase { "HostedRejectedKey", true, 401, R"({"error": {"message": "bad key"}})", "Invalid Credit-Key. Please check your Orvantis AI Credit-Key." },
    ErrorCase { "HostedCredits", true, 402, R"({"error": {"message": "Not enough credits"}})", "No Orvantis AI credits left. Please use your own API key (Gemini, Groq or OpenAI)." },
    ErrorCase { "HostedOtherMessage", true, 500, R"({"error": {"message": "boom"}})", "Orvantis AI error: boom" }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

TEST_F (OpenAIProviderTest, ErrorRepliesAreLogged)
{
    server.setReply (chatPath, LoopbackHttpServer::json (R"({"error": {"message": "The server had an error"}})", 500));
    auto client = ordinaryClient();
    sendAndWait (client);
    EXPECT_TRUE (logContains ("OpenAI API error: The server had an error"));

    auto hosted = hostedClient (key);
    // Replaces the reply set above for the same path, so the second request gets the hosted form
    // of an error.
    server.setReply (chatPath, LoopbackHttpServer::json (R"({"error": "no_credits", "message": "none left"})", 402));
    sendAndWait (hosted);
    // The log gets the code from the reply, not the message "none left".
    EXPECT_TRUE (logContains ("Orvantis AI error: no_credits"));
}

//==============================================================================
struct ShapeCase
{
    const char* name;
    // A whole reply and not just a body, because some cases also need a content type or a
    // connection that ends early.
    LoopbackHttpServer::Reply reply;
    bool success;
    // A String and not a character pointer, since some expected texts are put together from the
    // page below.
    juce::String expected;

    // Keeps the output short: the name is printed, not the reply with its body.
    friend void PrintTo (const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class OpenAIReplyShapeTest : public OpenAIProviderTest, public ::testing::WithParamInterface<ShapeCase>
{
};

// There are three outcomes. A body that is no JSON object is reported with its first 200
// characters. An object without a message in its first choice gives the general parse failure. A
// message whose content is null counts as a success with empty text, so callers have to expect an
// empty answer.
TEST_P (OpenAIReplyShapeTest, ReplyIsJudgedByItsBody)
{
    const auto& c = GetParam();
    server.setReply (chatPath, c.reply);
    auto client = ordinaryClient();

    const auto outcome = sendAndWait (client);

    ASSERT_TRUE (outcome.done);
    EXPECT_EQ (outcome.success, c.success);
    EXPECT_EQ (outcome.text, c.expected);
}

namespace
{
// Longer than 200 characters on purpose: the expected text holds just the first 200, so a missing
// cut would show.
const juce::String htmlPage = "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1>"
                              "<p>The proxy server received an invalid response from an upstream server. Please try again "
                              "later, or contact the administrator of this site.</p></body></html>";

// json() sets the JSON content type, which is then replaced, so the client receives what a proxy's
// error page looks like.
LoopbackHttpServer::Reply html()
{
    auto reply = LoopbackHttpServer::json (htmlPage, 502);
    reply.contentType = "text/html";
    return reply;
}

// The body stops inside a string, and the server announces more bytes than it sends. The client
// has to report the part that arrived instead of waiting for the rest or using half an answer.
LoopbackHttpServer::Reply truncated()
{
    auto reply = LoopbackHttpServer::json (R"({"choices": [{"message": {"content": "[[60,0)");
    reply.truncated = true;
    return reply;
}

// Shared by the cases where the JSON is readable but has no answer in it.
const juce::String parseFailure ("Failed to parse OpenAI response. The API may have returned an unexpected format.");
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Replies, OpenAIReplyShapeTest, ::testing::Values (
    ShapeCase { "HtmlPage", html(), false, "Invalid response from OpenAI API. Response: " + htmlPage.substring (0, 200) },
    ShapeCase { "TruncatedJson", truncated(), false, R"(Invalid response from OpenAI API. Response: {"choices": [{"message": {"content": "[[60,0)" },
    ShapeCase { "EmptyBody", LoopbackHttpServer::json ({}), false, "Invalid response from OpenAI API. Response: " },
    ShapeCase { "ArrayBody", LoopbackHttpServer::json ("[1, 2]"), false, "Invalid response from OpenAI API. Response: [1, 2]" },
    ShapeCase { "EmptyChoices", LoopbackHttpServer::json (R"({"choices": []})"), false, parseFailure },
    ShapeCase { "EmptyObject", LoopbackHttpServer::json ("{}"), false, parseFailure },
    ShapeCase { "ChoiceWithoutMessage", LoopbackHttpServer::json (R"({"choices": [{"index": 0}]})"), false, parseFailure },
    ShapeCase { "NullContentIsAnEmptyAnswer", LoopbackHttpServer::json (R"({"choices": [{"message": {"content": null}}]})"), true, "" }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

TEST_F (OpenAIProviderTest, NoListenerIsAConnectionFailure)
{
    // Nothing listens on this port, so the connection is refused at once and the test needs no
    // timeout.
    OpenAIProvider client (key, "gpt-test", "http://127.0.0.1:" + juce::String (closedLoopbackPort()) + chatPath);
    const auto outcome = sendAndWait (client);

    // Unlike a missing key, this is found out during the request, so the error arrives after
    // sendRequest() has returned.
    EXPECT_FALSE (outcome.beforeReturn);
    EXPECT_EQ (outcome.text, "Failed to connect to OpenAI API. Please check your internet connection.");
    EXPECT_TRUE (logContains ("OpenAI connection failed - check internet connection"));
}

TEST_F (OpenAIProviderTest, SlowServiceEndsAtTheDeadline)
{
    auto reply = LoopbackHttpServer::json (goodReply);
    // The server answers only after the test's whole deadline: the request's own ends long before.
    reply.delayMs = EventDeadline::milliseconds;
    server.setReply (chatPath, reply);
    // Set before the request is sent. 400 milliseconds keep the test short and are still far below
    // the server's delay.
    LLMRequestSupport::setDeadlineForTesting (400);
    auto client = ordinaryClient();

    const auto started = juce::Time::getMillisecondCounter();
    const auto outcome = sendAndWait (client);

    EXPECT_EQ (outcome.text, "OpenAI API did not answer in time. Please try again.");
    // The bound is the server's delay and not 400 milliseconds, which leaves room for a slow
    // machine. Subtracting unsigned counters stays correct when the counter wraps around.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) reply.delayMs);
    EXPECT_TRUE (logContains ("OpenAI request timed out"));
}

TEST_F (OpenAIProviderTest, AnswerArrivesAfterTheClientIsGone)
{
    auto reply = LoopbackHttpServer::json (goodReply);
    // Gives the test time to delete the client while the request is still waiting for its answer.
    reply.delayMs = 200;
    server.setReply (chatPath, reply);

    auto client = std::make_unique<OpenAIProvider> (key, "gpt-test", server.baseUrl() + chatPath);
    juce::String answer;
    // The error callback does nothing, so a failure leaves the answer empty and shows up as a wait
    // that runs out.
    client->sendRequest (
        "p", "s", 0.5f, [&answer] (const juce::String& text) { answer = text; }, [] (const juce::String&) {});
    // The request has to carry all it needs itself, callbacks included, because nothing of the
    // client is left when the answer comes.
    client.reset();

    EXPECT_TRUE (runMessageLoopUntil ([&answer] { return answer.isNotEmpty(); }));
    EXPECT_EQ (answer, "[[60,0,480,100]]");
}

TEST_F (OpenAIProviderTest, RetiredOwnerEndsTheRequestAndDropsItsCallback)
{
    auto reply = LoopbackHttpServer::json (goodReply);
    reply.delayMs = EventDeadline::milliseconds; // retiring must not wait for the answer
    server.setReply (chatPath, reply);

    // Lives outside the block, so a callback that came too late would still write to a valid
    // variable and be noticed.
    bool called = false;
    {
        BackgroundJobs::Owner owner;
        auto client = ordinaryClient();
        // Has to come before sendRequest(), so that the job is started under this owner and
        // retire() can reach it.
        client.setJobOwner (owner);
        client.sendRequest (
            "p", "s", 0.5f, [&called] (const juce::String&) { called = true; }, [&called] (const juce::String&) { called = true; });
        // Waits until the server has received the request. Retiring earlier could end a job that
        // had not sent anything yet, which is a different case.
        runMessageLoopUntil ([&] { return server.requestCount() == 1; });

        const auto started = juce::Time::getMillisecondCounter();
        // Ends the running request and returns once no job is left, which the two checks below
        // confirm: it took less than the server's delay, and the count is 0.
        owner.retire();
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) reply.delayMs);
        EXPECT_EQ (owner.getNumRunningJobs(), 0);
    }

    // A callback already posted to the message thread would run here, so only after this does the
    // unset flag prove that it was dropped.
    ASSERT_TRUE (runPendingMessages());
    EXPECT_FALSE (called);
}

TEST_F (OpenAIProviderTest, LogLinesFollowTheTemperatureAndTheNoteList)
{
    enableDebugLogging();
    server.setReply (chatPath, LoopbackHttpServer::json (goodReply));
    auto client = ordinaryClient();

    // The temperature is logged with two decimals, so 0.5 appears as 0.50. The text has no
    // brackets and therefore no note list.
    sendAndWait (client, "no notes here", "s", 0.5f);
    EXPECT_TRUE (logContains ("Sending request to OpenAI - model: gpt-test, temperature: 0.50"));
    EXPECT_FALSE (logContains ("Input MIDI:"));

    // Both brackets are there but in the wrong order, which must not give a negative or a
    // meaningless length.
    sendAndWait (client, "backwards ] then [", "s", 1.0f);
    EXPECT_TRUE (logContains ("temperature: 1.00"));
    EXPECT_FALSE (logContains ("Input MIDI:"));

    // 4998 digits and two brackets make 5000 characters, and the words around the list are not
    // counted. This case comes last because the log keeps its lines, and the checks above need one
    // without "Input MIDI:".
    const auto list = "[" + juce::String::repeatedString ("1", 4998) + "]";
    sendAndWait (client, "notes: " + list + " end", "s", 0.5f);
    EXPECT_TRUE (logContains ("Input MIDI: 5000 chars sent to LLM"));
}
