/*
 * Checks the HTTP layer under the providers: which redirects it follows and with which headers,
 * how it ends on oversized, silent or slow replies, and how addresses are parsed and compared. The
 * exchange tests register replies on local servers, run HttpExchange::perform with a request from
 * postTo, and compare the outcome with what the servers recorded. The address tests need no
 * traffic and call the parsing functions directly. The rule running through both halves is that
 * credentials stay with the origin they were meant for.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/HttpExchange.h"
#include "ai/ServiceAddresses.h"
#include "ai/UrlOrigin.h"
#include "helpers/EventDeadline.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Builds a POST with one ordinary header and two credential headers. They sit in separate lists
// because a redirect to another origin drops the credentials and keeps the rest.
HttpExchange::Request postTo (const juce::String& url)
{
    HttpExchange::Request request;
    request.url = url;
    request.post = true;
    request.body = R"({"ask": "notes"})";
    request.headers.add ("Content-Type: application/json");
    request.credentialHeaders.add ("Authorization: Bearer secret-one");
    request.credentialHeaders.add ("x-goog-api-key: secret-two");
    // Uses the tests' common deadline, so a hanging exchange ends instead of blocking the run.
    request.limits.deadlineMs = EventDeadline::milliseconds;
    return request;
}

// The default 307 asks the client to repeat the same method and body; 303 asks for a GET. The
// location may be a full address or just a path.
LoopbackHttpServer::Reply redirectTo (const juce::String& location, int status = 307)
{
    LoopbackHttpServer::Reply reply;
    reply.status = status;
    reply.headers.add ("Location: " + location);
    return reply;
}
} // namespace

TEST (HttpExchangeTest, RedirectWithinTheServiceKeepsKeyMethodAndBody)
{
    LoopbackHttpServer server;
    server.setReply ("/old", redirectTo ("/new"));
    server.setReply ("/new", LoopbackHttpServer::json (R"({"ok": true})"));

    const auto reply = HttpExchange::perform (postTo (server.baseUrl() + "/old"));

    EXPECT_EQ (reply.outcome, HttpExchange::Outcome::replied);
    EXPECT_EQ (reply.statusCode, 200);
    // Stops the test here if the redirect was not followed, since reading the second request would
    // then run past the end of the list.
    ASSERT_EQ (server.requestCount(), 2);
    const auto second = server.requests()[1];
    EXPECT_EQ (second.method, "POST");
    EXPECT_EQ (second.body, R"({"ask": "notes"})");
    EXPECT_EQ (second.headers["Authorization"], "Bearer secret-one");
    EXPECT_EQ (second.headers["x-goog-api-key"], "secret-two");
}

TEST (HttpExchangeTest, RedirectToAnotherHostLeavesTheKeyBehind)
{
    LoopbackHttpServer service;
    LoopbackHttpServer elsewhere;
    service.setReply ("/chat", redirectTo (elsewhere.baseUrl() + "/catch"));
    elsewhere.setReply ("/catch", LoopbackHttpServer::json (R"({"caught": true})"));

    const auto reply = HttpExchange::perform (postTo (service.baseUrl() + "/chat"));

    EXPECT_EQ (reply.outcome, HttpExchange::Outcome::replied);
    ASSERT_EQ (elsewhere.requestCount(), 1);
    const auto request = elsewhere.requests()[0];
    EXPECT_FALSE (request.headers.containsKey ("Authorization"));
    EXPECT_FALSE (request.headers.containsKey ("x-goog-api-key"));
    // Searches the whole request as received, so a key moved to another header, the address or the
    // body would be found too.
    EXPECT_FALSE (request.raw.contains ("secret"));
    EXPECT_EQ (request.headers["Content-Type"], "application/json");
}

TEST (HttpExchangeTest, SeeOtherTurnsThePostIntoAGet)
{
    LoopbackHttpServer server;
    server.setReply ("/post", redirectTo ("/result", 303));
    server.setReply ("/result", LoopbackHttpServer::json ("{}"));

    HttpExchange::perform (postTo (server.baseUrl() + "/post"));

    ASSERT_EQ (server.requestCount(), 2);
    EXPECT_EQ (server.requests()[1].method, "GET");
}

TEST (HttpExchangeTest, AtMostFiveRedirectsAreFollowed)
{
    LoopbackHttpServer server;
    // The path redirects to itself, so only the client's own limit can end the exchange.
    server.setReply ("/loop", redirectTo ("/loop"));

    const auto reply = HttpExchange::perform (postTo (server.baseUrl() + "/loop"));

    // The first request plus five followed redirects make six. The sixth answer is not followed
    // but returned as it is, hence the outcome "replied" with status 307.
    EXPECT_EQ (server.requestCount(), 6);
    EXPECT_EQ (reply.outcome, HttpExchange::Outcome::replied);
    EXPECT_EQ (reply.statusCode, 307);
}

TEST (HttpExchangeTest, OnlyWebAddressesAreAskedEvenAfterARedirect)
{
    const auto secretFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("local-secret.txt");
    // The file really exists with known content, so a refusal below cannot be explained by a
    // missing file.
    secretFile.replaceWithText ("{\"local\": true}");

    LoopbackHttpServer server;
    server.setReply ("/to-file", redirectTo ("file://" + secretFile.getFullPathName()));

    const auto redirected = HttpExchange::perform (postTo (server.baseUrl() + "/to-file"));
    EXPECT_EQ (redirected.outcome, HttpExchange::Outcome::noConnection);
    EXPECT_FALSE (redirected.body.contains ("local"));

    // The same address given directly, without a redirect, has to be refused as well.
    EXPECT_EQ (HttpExchange::perform (postTo ("file://" + secretFile.getFullPathName())).outcome, HttpExchange::Outcome::noConnection);
}

TEST (HttpExchangeTest, ReplyBeyondTheCapIsCutAndSaidToBeTooLarge)
{
    LoopbackHttpServer server;
    server.setReply ("/big", LoopbackHttpServer::json (juce::String::repeatedString ("x", 100000)));

    auto request = postTo (server.baseUrl() + "/big");
    // The reply has 100000 bytes and the cap is 1000. The first 1000 are kept, and since they are
    // all ASCII the length in characters equals the length in bytes.
    request.limits.maximumReplyBytes = 1000;
    const auto reply = HttpExchange::perform (request);

    EXPECT_EQ (reply.outcome, HttpExchange::Outcome::tooLarge);
    EXPECT_EQ (reply.body.length(), 1000);
}

TEST (HttpExchangeTest, ServerThatClosesWithoutAWordIsNoConnection)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply silent;
    // The server reads the request and then closes the connection without sending even a status
    // line.
    silent.noReply = true;
    server.setReply ("/silent", silent);

    EXPECT_EQ (HttpExchange::perform (postTo (server.baseUrl() + "/silent")).outcome, HttpExchange::Outcome::noConnection);
}

TEST (HttpExchangeTest, StopRequestEndsAWaitingExchange)
{
    LoopbackHttpServer server;
    auto slow = LoopbackHttpServer::json ("{}");
    // The server answers only after the test's whole deadline: the exchange ends long before.
    slow.delayMs = EventDeadline::milliseconds;
    server.setReply ("/slow", slow);

    const auto started = juce::Time::getMillisecondCounter();
    // The second argument is asked during the exchange and ends it by returning true, here after
    // 200 ms. The unsigned subtraction stays right even if the millisecond counter wraps in
    // between.
    const auto reply = HttpExchange::perform (postTo (server.baseUrl() + "/slow"),
                                              [started] { return juce::Time::getMillisecondCounter() - started > 200; });

    EXPECT_EQ (reply.outcome, HttpExchange::Outcome::cancelled);
    // Finishing before the server's delay has passed shows that the wait was broken off and not
    // merely relabelled afterwards.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) slow.delayMs);
}

TEST (HttpExchangeTest, LocationIsReadAgainstTheAddressThatAnswered)
{
    // Port, path and query are all present so that each case shows which of them survive.
    const juce::String base ("https://api.example.com:8443/v1/chat/completions?x=1");
    EXPECT_EQ (HttpExchange::resolveLocation (base, "https://other.example.com/a"), "https://other.example.com/a");
    // Only the scheme is taken from the base; host and port come from the location.
    EXPECT_EQ (HttpExchange::resolveLocation (base, "//cdn.example.com/b"), "https://cdn.example.com/b");
    EXPECT_EQ (HttpExchange::resolveLocation (base, "/v2/chat"), "https://api.example.com:8443/v2/chat");
    // A relative name replaces the last path segment: "completions" and the query go, "/v1/chat/"
    // stays.
    EXPECT_EQ (HttpExchange::resolveLocation (base, "next"), "https://api.example.com:8443/v1/chat/next");
    // A base without a path gets a slash between port and name.
    EXPECT_EQ (HttpExchange::resolveLocation ("http://127.0.0.1:99", "here"), "http://127.0.0.1:99/here");
}

//==============================================================================
struct OriginCase
{
    const char* url;
    bool valid;
    const char* host;
    int port;
    // True for https, and for plain http only when the host is the local machine.
    bool mayCarryCredentials;

    friend void PrintTo (const OriginCase& c, std::ostream* os) { *os << c.url; }
};

class UrlOriginTest : public ::testing::TestWithParam<OriginCase>
{
};

// Hosts are compared in lower case and without the brackets of an IPv6 address; a missing port
// becomes 443 or 80 by scheme. A user name, a backslash or a port above 65535 makes the address
// invalid. The ftp address is valid with port 0 but may not carry credentials, although its host
// is local.
TEST_P (UrlOriginTest, AddressIsReadStrictly)
{
    const auto& c = GetParam();
    const auto origin = UrlOrigin::parse (c.url);
    EXPECT_EQ (origin.valid, c.valid) << c.url;
    // Host and port mean something only for a valid address. The credential rule is checked either
    // way, because an invalid address must answer no.
    if (c.valid)
    {
        EXPECT_EQ (origin.host, juce::String (c.host)) << c.url;
        EXPECT_EQ (origin.port, c.port) << c.url;
    }
    EXPECT_EQ (origin.mayCarryCredentials(), c.mayCarryCredentials) << c.url;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Addresses, UrlOriginTest, ::testing::Values (
    OriginCase { "https://API.OpenAI.com/v1/chat/completions", true, "api.openai.com", 443, true },
    OriginCase { "http://api.example.com/v1", true, "api.example.com", 80, false },
    OriginCase { "http://127.0.0.1:8080/v1", true, "127.0.0.1", 8080, true },
    OriginCase { "http://localhost:5/x", true, "localhost", 5, true },
    OriginCase { "http://[::1]:99/x", true, "::1", 99, true },
    OriginCase { "http://127.0.0.1.evil.example/x", true, "127.0.0.1.evil.example", 80, false },
    OriginCase { "http://user@127.0.0.1/x", false, "", 0, false },
    OriginCase { "https://evil.example\\@api.openai.com/", false, "", 0, false },
    OriginCase { "https://host:99999/", false, "", 0, false },
    OriginCase { "ftp://127.0.0.1/x", true, "127.0.0.1", 0, false },
    OriginCase { "no address", false, "", 0, false }));
// clang-format on

TEST (ServiceAddressesTest, HostedServiceIsKnownByItsExactHost)
{
    useLoopbackServices ("https://ai.orvantis.test", {});

    // Letter case is ignored, but the name must be the whole host: as a prefix of a longer host,
    // in the path or in the query it does not count, and neither does another port.
    EXPECT_TRUE (ServiceAddresses::isHostedServiceUrl ("https://ai.orvantis.test/v1/chat/completions"));
    EXPECT_TRUE (ServiceAddresses::isHostedServiceUrl ("https://AI.Orvantis.Test/v1/chat/completions"));
    EXPECT_FALSE (ServiceAddresses::isHostedServiceUrl ("https://ai.orvantis.test.evil.example/v1/chat/completions"));
    EXPECT_FALSE (ServiceAddresses::isHostedServiceUrl ("https://evil.example/ai.orvantis.test/v1"));
    EXPECT_FALSE (ServiceAddresses::isHostedServiceUrl ("https://evil.example/v1?host=ai.orvantis.test"));
    EXPECT_FALSE (ServiceAddresses::isHostedServiceUrl ("https://ai.orvantis.test:8443/v1"));

    // Empty arguments bring back the built-in addresses, which the next two checks read.
    useLoopbackServices ({}, {});
    EXPECT_EQ (ServiceAddresses::hostedServiceBase(), juce::String (ORVANTIS_SERVICE_BASE_URL));
    EXPECT_EQ (ServiceAddresses::geminiApiBase(), "https://generativelanguage.googleapis.com");
}
