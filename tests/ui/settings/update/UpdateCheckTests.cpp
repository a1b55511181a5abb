/*
 * Tests UpdateChecker against local servers, without any window: what it asks for, how it judges a
 * reply, and how it ends. A check works in the background and posts its result to the message
 * loop, so a test has to run that loop before a callback can arrive. Results are compared field by
 * field, and in several tests through the log lines as well. The last tests start overlapping
 * checks, destroy a checker in mid-request and cancel a result that is already queued.
 */
#include "UpdateTestSupport.h"
#include "core/engines/BackgroundJobs.h"
#include "helpers/EventDeadline.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// One reply body with the result and the log line it must lead to. A refused reply has an error
// and no version; an accepted one has a version even when it is no update.
struct PublishedCase
{
    const char* body;
    bool updateAvailable;
    const char* latestVersion;
    const char* error;
    const char* logLine;
};

// This build is 1.1.6: 1.2.0 is newer, 1.1.6 is equal and 1.0.9 is older, and just the first
// counts as available. The script text arrives in valid JSON, so it is the version check that must
// stop it, and none of that text may reach the result or the expected log line.
const PublishedCase publishedCases[] = {
    { R"({"version": "1.2.0"})", true, "1.2.0", "", "Update check: remote=1.2.0 available=yes" },
    { R"({"version": "1.1.6"})", false, "1.1.6", "", "Update check: remote=1.1.6 available=no" },
    { R"({"version": "1.0.9"})", false, "1.0.9", "", "Update check: remote=1.0.9 available=no" },
    { R"({"version": "<script>alert(1)</script>"})", false, "", UpdateChecker::invalidVersion,
      "Update check failed: Invalid version in server response" },
    { "\x01\x02 not json", false, "", UpdateChecker::invalidResponse, "Update check failed: Invalid response from update server" },
    { "", false, "", UpdateChecker::emptyResponse, "Update check failed: Empty response from update server" },
};

/** Limits for a test: generous, except what the test itself names. */
UpdateChecker::Limits testLimits()
{
    UpdateChecker::Limits limits;
    // Half the event deadline, so a check that hangs reports its own error before a wait of the
    // full deadline would give up on it.
    limits.deadlineMs = EventDeadline::milliseconds / 2;
    return limits;
}
} // namespace

TEST (UpdateCheck, ThePublishedVersionIsComparedWithThisBuildAndLogged)
{
    for (const auto& c : publishedCases)
    {
        UpdateServer server;
        server.publish (juce::String::fromUTF8 (c.body));
        UpdateChecker checker;
        checker.setLimits (testLimits());

        const auto result = checkAndWait (checker);
        // The result is dereferenced below, so a check without an answer must end the test here.
        ASSERT_TRUE (result.has_value()) << c.body;
        EXPECT_EQ (result->updateAvailable, c.updateAvailable) << c.body;
        EXPECT_EQ (result->latestVersion, c.latestVersion) << c.body;
        EXPECT_EQ (result->error, c.error) << c.body;
        // The log lines in the table all differ, so a line left by an earlier case cannot satisfy
        // a later one.
        EXPECT_TRUE (logContains (c.logLine)) << c.logLine;
    }
}

TEST (UpdateCheck, AReplyBeyondWhatTheReaderCanHoldIsRefusedAsNoJson)
{
    // A number past 64 bits, an exponent past an int and nesting far deeper than any reply
    // needs (yet inside the reply cap): whatever answers at the update address sends them.
    const juce::String bodies[] = {
        R"({"version":10000000000000000000})",
        R"({"version":1e10000000000})",
        juce::String::repeatedString ("[", 16384),
    };

    for (const auto& body : bodies)
    {
        // Keeps the test honest: a body over the default cap would be cut, and the refusal would
        // then say nothing about the parser.
        ASSERT_LE (body.getNumBytesAsUTF8(), UpdateChecker::Limits().maximumReplyBytes);
        UpdateServer server;
        server.publish (body);
        UpdateChecker checker;
        checker.setLimits (testLimits());

        const auto result = checkAndWait (checker);
        // Prints the first 40 characters at most; the nested body alone would fill the output with
        // 16384 brackets.
        ASSERT_TRUE (result.has_value()) << body.substring (0, 40);
        EXPECT_EQ (result->error, UpdateChecker::invalidResponse) << body.substring (0, 40);
        EXPECT_TRUE (result->latestVersion.isEmpty()) << body.substring (0, 40);
        EXPECT_FALSE (result->updateAvailable);
    }
}

TEST (UpdateCheck, AsksForTheVersionFileWithATimeQueryAndNothingElse)
{
    UpdateServer server;
    server.publishVersion ("1.1.6");
    UpdateChecker checker;
    // Taken before the check starts, so a stamp made during the check can be equal or later, never
    // earlier.
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (checkAndWait (checker).has_value());

    const auto requests = server.http.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_TRUE (requests[0].body.isEmpty());
    const auto target = requests[0].target;
    ASSERT_TRUE (target.startsWith ("/downloads/version.json?t=")) << target;
    const auto stamp = target.fromFirstOccurrenceOf ("?t=", false, false);
    EXPECT_TRUE (stamp.containsOnly ("0123456789")) << stamp;
    // Needs the 64-bit read: the current time in milliseconds no longer fits in 32 bits.
    EXPECT_GE (stamp.getLargeIntValue(), before);
}

TEST (UpdateCheck, AHugeReplyIsCutAtTheCapAndRefused)
{
    UpdateServer server;
    // The version stands at the front, well within the first 1024 bytes, while the closing quote
    // and brace lie 4 MiB further on. What is left after the cut therefore still shows 9.0 but is
    // not complete JSON, and it must not be taken for an update.
    server.publish (R"({"version": "9.0", "padding": ")" + juce::String::repeatedString ("x", 4 * 1024 * 1024) + "\"}");
    UpdateChecker checker;
    auto limits = testLimits();
    limits.maximumReplyBytes = 1024;
    checker.setLimits (limits);

    const auto result = checkAndWait (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->error, UpdateChecker::invalidResponse);
    EXPECT_TRUE (result->latestVersion.isEmpty());
    EXPECT_FALSE (result->updateAvailable);
}

// Uses two servers because a reply can stall in two places: before its headers or after them. One
// time limit has to cover both.
TEST (UpdateCheck, AReplyThatNeverComesEndsAtTheTimeLimitOfTheWholeRead)
{
    // The connection is accepted at once and only the reply is late (its headers, then its
    // body): the connection timeout alone would wait ten seconds and more.
    UpdateServer lateHeaders;
    auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
    late.delayMs = 10 * EventDeadline::milliseconds;
    lateHeaders.http.setReply ("/downloads/version.json", late);

    StallingServer stalledBody;

    for (const auto& base : { lateHeaders.http.baseUrl(), stalledBody.baseUrl() })
    {
        // Both servers exist from the start, so the address has to be switched for each round,
        // before the checker is used.
        pointUpdateCheckAt (base);
        UpdateChecker checker;
        auto limits = testLimits();
        // Short enough to end the check long before the late reply, which takes ten event
        // deadlines.
        limits.deadlineMs = 300;
        checker.setLimits (limits);

        const auto result = checkAndWait (checker);
        ASSERT_TRUE (result.has_value()) << base;
        EXPECT_EQ (result->error, UpdateChecker::couldNotConnect) << base;
    }
    // Shows that the second server was really reached and held back its body; a refused connection
    // would give the same error text.
    EXPECT_TRUE (stalledBody.hasStalled());
    // One request after the time ran out means the checker did not quietly try again.
    EXPECT_EQ (lateHeaders.http.requestCount(), 1);
}

// A refused connection reports the same error as a reply that comes too late, and it is logged as
// a failed check.
TEST (UpdateCheck, NoListenerMeansNoConnection)
{
    pointUpdateCheckAt (addressWithoutListener());
    UpdateChecker checker;
    checker.setLimits (testLimits());

    const auto result = checkAndWait (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->error, UpdateChecker::couldNotConnect);
    EXPECT_TRUE (logContains ("Update check failed: Could not connect to update server"));
}

TEST (UpdateCheck, ARedirectIsFollowedToTheVersionFile)
{
    UpdateServer server;
    LoopbackHttpServer::Reply moved;
    moved.status = 302;
    // A path without a host, which has to be resolved against the server that sent the redirect.
    moved.headers.add ("Location: /downloads/moved/version.json");
    server.http.setReply ("/downloads/version.json", moved);
    server.http.setReply ("/downloads/moved/version.json", LoopbackHttpServer::json (R"({"version": "1.1.7"})"));

    UpdateChecker checker;
    checker.setLimits (testLimits());
    const auto result = checkAndWait (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->updateAvailable);
    EXPECT_EQ (result->latestVersion, "1.1.7");
    // One request for the original path and one for the path it moved to.
    EXPECT_EQ (server.http.requestCount(), 2);
}

TEST (UpdateCheck, TwoChecksOfOneCheckerBothDeliver)
{
    UpdateServer server;
    server.publishVersion ("2.0");
    UpdateChecker checker;
    checker.setLimits (testLimits());

    std::vector<UpdateChecker::Result> results;
    // Both checks start before the message loop runs, so the second must neither replace the first
    // nor drop its callback.
    for (int i = 0; i < 2; ++i)
        checker.checkForUpdate ([&] (UpdateChecker::Result result) { results.push_back (result); });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return results.size() == 2; }));
    for (const auto& result : results)
        EXPECT_EQ (result.latestVersion, "2.0");
}

TEST (UpdateCheck, ACheckerDestroyedMidRequestEndsItsCheckAndCallsNothing)
{
    UpdateServer server;
    auto late = LoopbackHttpServer::json (R"({"version": "9.0"})");
    late.delayMs = 10 * EventDeadline::milliseconds;
    server.http.setReply ("/downloads/version.json", late);

    // Shared with the callback by value, so the flag stays valid even if the callback ran after
    // the scope below had ended.
    auto called = std::make_shared<bool> (false);
    {
        UpdateChecker checker;
        checker.setLimits (testLimits());
        checker.checkForUpdate ([called] (UpdateChecker::Result) { *called = true; });
        // Holds the checker until its request is on the server; leaving the scope then interrupts
        // a check that is waiting for its reply.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.http.requestCount() == 1; }));
    }

    // The checker waited for its check to end (its last line is written), and the thread is
    // gone with it: nothing of it is left to outlive the window.
    EXPECT_TRUE (logContains ("Update check cancelled"));
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (EventDeadline::milliseconds));
    // Runs whatever is still queued before the flag is read, since a late callback would show up
    // only here.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_FALSE (*called);
}

TEST (UpdateCheck, CancelDropsAResultAlreadyOnItsWayButLaterChecksDeliver)
{
    UpdateServer server;
    server.publishVersion ("2.0");
    UpdateChecker checker;
    checker.setLimits (testLimits());

    int calls = 0;
    checker.checkForUpdate ([&] (UpdateChecker::Result) { ++calls; });

    // The check ends once it has posted its result; the message loop has not run it yet.
    EventDeadline deadline;
    // Sleeps rather than running the message loop, because running it would deliver the very
    // result that cancel is meant to drop. The deadline keeps a check that hangs from blocking the
    // test forever.
    while (checker.getNumRunningChecks() > 0 && ! deadline.hasPassed())
        juce::Thread::sleep (5);
    ASSERT_EQ (checker.getNumRunningChecks(), 0);

    checker.cancel();
    // The posted message may still be run here, but it must no longer reach the callback.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (calls, 0);

    // Cancelling applies to the checks started before it; the same checker must go on to deliver
    // new ones.
    const auto result = checkAndWait (checker);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->latestVersion, "2.0");
}
