/*
 * Tests how OrvantisAI asks for the remaining request allowance and reads the reply, against a
 * local HTTP server that plays the service. Most tests set a canned reply and call the blocking
 * query through the fixture; the last two quota tests use the asynchronous one, whose callback
 * needs the message loop to run. Failures are told apart by the error text: a refusal, an
 * unreadable reply, no connection, a timeout or an address that may not receive the key.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/LLMRequestSupport.h"
#include "ai/OrvantisAI.h"
#include "helpers/ClosedPort.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace orvantis::test;

namespace
{
const juce::String quotaPath ("/v1/quota");

// GoogleTest builds a new fixture for each test, so the server starts without recorded requests
// and requests().at (0) is the test's own first one.
class QuotaTest : public ::testing::Test
{
protected:
    void SetUp() override { useLoopbackServices (server.baseUrl(), {}); }

    // Sets the reply before asking, since the query blocks until it has an answer or gives up.
    OrvantisAI::Quota fetch (const LoopbackHttpServer::Reply& reply, const juce::String& key = "credit-key")
    {
        server.setReply (quotaPath, reply);
        return OrvantisAI::fetchQuotaBlocking (key);
    }

    LoopbackHttpServer server;
};

// Takes months from 1, as the JSON dates do, while juce::Time counts them from 0. The closing
// false reads the date as UTC, so the result doesn't depend on the machine's time zone.
juce::int64 millisecondsOf (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 0, 0, 0, 0, false).toMilliseconds();
}
} // namespace

TEST_F (QuotaTest, GoodReplyGivesTheAllowanceAndSendsTheKeyAsBearer)
{
    const auto quota = fetch (LoopbackHttpServer::json (R"({"left": 17, "limit": 20, "resets_at": "2026-01-02T00:00:00Z"})"));

    EXPECT_TRUE (quota.ok);
    EXPECT_EQ (quota.left, 17);
    EXPECT_EQ (quota.limit, 20);
    EXPECT_EQ (quota.resetsAt, millisecondsOf (2026, 1, 2));
    EXPECT_TRUE (quota.error.isEmpty());

    const auto request = server.requests().at (0);
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.target, quotaPath);
    EXPECT_TRUE (request.headers["Authorization"] == "Bearer credit-key");
    EXPECT_TRUE (logContains ("Orvantis quota: 17 of 20 requests left"));
}

TEST_F (QuotaTest, ResetTimeIsReadAsIso8601)
{
    // 01:00 at an offset of +01:00 is midnight UTC, the same moment as in the test above.
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 1, "resets_at": "2026-01-02T01:00:00+01:00"})")).resetsAt,
               millisecondsOf (2026, 1, 2));
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 1, "resets_at": "2026-01-02T00:00:00.500Z"})")).resetsAt,
               millisecondsOf (2026, 1, 2) + 500);

    // An unreadable time costs just the time: it becomes 0 and the reply still counts as good.
    const auto word = fetch (LoopbackHttpServer::json (R"({"left": 1, "resets_at": "tomorrow"})"));
    EXPECT_TRUE (word.ok);
    EXPECT_EQ (word.resetsAt, 0);
}

TEST_F (QuotaTest, NumbersAsTextAndMissingMembers)
{
    const auto text = fetch (LoopbackHttpServer::json (R"({"left": "17", "limit": "20"})"));
    EXPECT_TRUE (text.ok);
    EXPECT_EQ (text.left, 17);
    EXPECT_EQ (text.limit, 20);

    // An empty object is a valid reply with zeros, unlike an empty body, which is refused further
    // down.
    const auto empty = fetch (LoopbackHttpServer::json ("{}"));
    EXPECT_TRUE (empty.ok);
    EXPECT_EQ (empty.left, 0);
    EXPECT_EQ (empty.limit, 0);
    EXPECT_EQ (empty.resetsAt, 0);
}

TEST_F (QuotaTest, PlanIsReadFromMode)
{
    // A number is taken as it stands, "daily" means 2 and "credits" 3; a missing or unknown plan
    // is 0.
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 3, "mode": 2})")).mode, 2);
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 3, "mode": "credits"})")).mode, 3);
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 3, "mode": "daily"})")).mode, 2);
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 3})")).mode, 0);
    EXPECT_EQ (fetch (LoopbackHttpServer::json (R"({"left": 3, "mode": "gold"})")).mode, 0);
}

TEST_F (QuotaTest, RefusalGivesTheServicesMessage)
{
    // The user gets the message while the log gets the code. With an empty message the code takes
    // its place.
    const auto withMessage = fetch (LoopbackHttpServer::json (R"({"error": "invalid_key", "message": "Unknown credit key"})", 401));
    EXPECT_FALSE (withMessage.ok);
    EXPECT_EQ (withMessage.error, "Unknown credit key");
    EXPECT_TRUE (logContains ("Orvantis quota: server error invalid_key"));

    const auto withoutMessage = fetch (LoopbackHttpServer::json (R"({"error": "invalid_key", "message": ""})", 401));
    EXPECT_EQ (withoutMessage.error, "invalid_key");
}

TEST_F (QuotaTest, UnreadableRepliesAndMissingPeers)
{
    auto page = LoopbackHttpServer::json ("<html>Bad Gateway</html>", 502);
    page.contentType = "text/html";
    EXPECT_EQ (fetch (page).error, "Invalid response");
    EXPECT_EQ (fetch (LoopbackHttpServer::json ({})).error, "Invalid response");

    // Cut off in two ways: the closing brace is missing and the reply is marked as truncated.
    auto cut = LoopbackHttpServer::json (R"({"left": 1)");
    cut.truncated = true;
    EXPECT_EQ (fetch (cut).error, "Invalid response");

    // Nothing listens on this port, which must read differently from a bad reply.
    useLoopbackServices ("http://127.0.0.1:" + juce::String (closedLoopbackPort()), {});
    const auto none = OrvantisAI::fetchQuotaBlocking ("credit-key");
    EXPECT_FALSE (none.ok);
    EXPECT_EQ (none.error, "Connection failed");
    EXPECT_TRUE (logContains ("Orvantis quota: connection failed"));
}

TEST_F (QuotaTest, SlowServiceEndsAtTheDeadline)
{
    auto slow = LoopbackHttpServer::json (R"({"left": 1})");
    slow.delayMs = EventDeadline::milliseconds; // answers only after the test's whole deadline
    // Set before the query, so it gives up after 300 ms, long before the reply is due.
    LLMRequestSupport::setDeadlineForTesting (300);

    EXPECT_EQ (fetch (slow).error, "Timed out");
}

TEST_F (QuotaTest, EmptyKeyAsksWithoutAuthorisation)
{
    fetch (LoopbackHttpServer::json (R"({"left": 3})"), {});
    // The header is left out altogether, not sent with an empty key.
    EXPECT_FALSE (server.requests().at (0).headers.containsKey ("Authorization"));
}

TEST_F (QuotaTest, KeyIsNotSentToAnUnencryptedRemoteAddress)
{
    // Names under .invalid never resolve, so getting "Insecure address" instead of "Connection
    // failed" shows the query is refused before any connection. The loopback servers of the other
    // tests are accepted over plain HTTP.
    useLoopbackServices ("http://quota.example.invalid", {});
    const auto quota = OrvantisAI::fetchQuotaBlocking ("credit-key");
    EXPECT_FALSE (quota.ok);
    EXPECT_EQ (quota.error, "Insecure address");
}

TEST_F (QuotaTest, AsyncQueryAnswersOnTheMessageThread)
{
    server.setReply (quotaPath, LoopbackHttpServer::json (R"({"left": 5, "limit": 9})"));

    bool called = false;
    bool onMessageThread = false;
    OrvantisAI::Quota received;
    OrvantisAI::fetchQuotaAsync ("credit-key",
                                 [&] (const OrvantisAI::Quota& quota)
                                 {
                                     called = true;
                                     onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                     received = quota;
                                 });

    // The callback writes to locals of this test, so the loop has to run until it has been called.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return called; }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_TRUE (received.ok);
    EXPECT_EQ (received.left, 5);
    EXPECT_EQ (received.limit, 9);
}

TEST_F (QuotaTest, AsyncQueryOfARetiredOwnerIsDropped)
{
    auto slow = LoopbackHttpServer::json (R"({"left": 5})");
    slow.delayMs = EventDeadline::milliseconds;
    server.setReply (quotaPath, slow);

    bool called = false;
    {
        BackgroundJobs::Owner owner;
        OrvantisAI::fetchQuotaAsync (
            "k", [&] (const OrvantisAI::Quota&) { called = true; }, &owner);
        // Waits until the request has reached the server, so that the owner retires with its job
        // under way and not before it began.
        runMessageLoopUntil ([&] { return server.requestCount() == 1; });
        owner.retire();
        // retire() returns with the job already ended.
        EXPECT_EQ (owner.getNumRunningJobs(), 0);
    }

    // Runs whatever was posted, so a callback that slipped through would show up here.
    ASSERT_TRUE (runPendingMessages());
    EXPECT_FALSE (called);
}

TEST (OrvantisAITagTest, TagErrorJoinsCodeAndMessageUnescaped)
{
    // The message may hold the separator itself, so a reader has to split at the first "|".
    EXPECT_EQ (OrvantisAI::tagError ("no_credits", "None | left"), "ovcode:no_credits|None | left");
    EXPECT_EQ (OrvantisAI::tagError ({}, {}), "ovcode:|");
}
