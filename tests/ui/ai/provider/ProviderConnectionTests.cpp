/*
 * Drives the provider window's Test button against loopback servers and checks what the user sees
 * and what went over the wire. A typical test sets a canned reply, opens the window, picks an
 * entry, presses Test and waits for the result before it reads the status label, the collected
 * alerts and the recorded requests. The reply has to be in place before the press, because the
 * request starts from there. Other tests cover the choice between a chat request and an allowance
 * query, and a result that comes after the form has changed or the window has closed.
 */
#include "ProviderWindowTestSupport.h"

#include "core/engines/BackgroundJobs.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"

using namespace orvantis::test;

namespace
{
// Adds nothing to its base; TEST_F takes the suite name from the fixture class, so these tests get
// a suite of their own.
class ProviderConnection : public ProviderWindowTest
{
};

// The answer is deliberately not the word the request asks for: a well-formed reply passes
// whatever its text.
const juce::String okReply (R"({"choices": [{"message": {"content": "Sure thing"}}]})");

/** One test of a loopback entry and what the window shows for it. */
struct TestCase
{
    const char* name;
    LoopbackHttpServer::Reply reply;
    juce::String status;
    juce::Colour colour;
    juce::String alertTitle; ///< empty: no alert
    juce::String alertMessage;
};
} // namespace

TEST_F (ProviderConnection, AChatTestShowsWhatTheServiceAnswered)
{
    // The two failures differ in where the alert text comes from. For the 401 with code
    // "invalid_api_key" the service's own text "bad" is replaced by a fixed sentence, while the
    // 500 has its message passed through unchanged.
    const std::vector<TestCase> cases {
        { "any answer counts", LoopbackHttpServer::json (okReply), "[OK] Connection successful", juce::Colours::green, {}, {} },
        { "a rejected key", LoopbackHttpServer::json (R"({"error": {"message": "bad", "code": "invalid_api_key"}})", 401),
          "Connection failed", juce::Colours::red, "Connection Failed", "Invalid API key. Please check your API key." },
        { "a server error", LoopbackHttpServer::json (R"({"error": {"message": "The server had an error"}})", 500), "Connection failed",
          juce::Colours::red, "Connection Failed", "The server had an error" },
    };

    // One entry serves the three cases, so the request count and the key can be checked together
    // after the loop.
    const auto id = addLoopbackEntry ("Loopback", "sk-loop-key-42");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setReply (chatPath, c.reply);
        openWindow();
        selectEntry (id);
        press (content().testButton);

        // These two checks must come before the wait: they look at the state while the test is
        // running, and the result overwrites the label.
        EXPECT_FALSE (content().testButton.isEnabled());
        EXPECT_EQ (content().testStatusLabel.getText(), "Testing...");
        ASSERT_TRUE (waitForTestResult());

        EXPECT_EQ (content().testStatusLabel.getText(), c.status);
        EXPECT_EQ (content().testStatusLabel.findColour (juce::Label::textColourId), c.colour);
        if (c.alertTitle.isEmpty())
        {
            EXPECT_TRUE (alerts.empty());
        }
        else
        {
            // An assertion rather than an expectation, since alerts[0] is read next and must
            // exist.
            ASSERT_EQ (alerts.size(), 1u);
            EXPECT_EQ (alerts[0].title, c.alertTitle);
            EXPECT_EQ (alerts[0].message, c.alertMessage);
            EXPECT_EQ (alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
        }

        // The alert list belongs to the fixture and outlives the window, so it is emptied for the
        // next case's count. Dropping the opener closes the window, and the next case starts with
        // a fresh form.
        alerts.clear();
        opener.reset();
        runPendingMessages();
    }

    // Each test sent the stored key and the fixed request; nothing was saved.
    const auto requests = server.requests();
    // The server's record is not reset between cases, so three cases leave three requests.
    ASSERT_EQ (requests.size(), cases.size());
    EXPECT_EQ (requests[0].headers["Authorization"], "Bearer sk-loop-key-42");
    EXPECT_TRUE (requests[0].body.contains ("Reply with just the word 'OK'"));
    EXPECT_TRUE (logContains ("LLMConfigWindow::onTestClicked - Using original API key (masked in UI)"));
}

TEST_F (ProviderConnection, AnUnsavedFormIsTestedWithItsTypedKey)
{
    server.setReply (chatPath, LoopbackHttpServer::json (okReply));
    openWindow();
    auto& c = content();
    press (c.addButton);
    // The endpoint of a new form is prefilled and has to be replaced; the model and the key start
    // empty, so typing at the end is enough.
    replaceText (c.endpointEditor, server.baseUrl() + chatPath);
    typeAtEnd (c.modelEditor, "m");
    typeAtEnd (c.apiKeyEditor, "typed-key");
    press (c.testButton);
    ASSERT_TRUE (waitForTestResult());

    EXPECT_EQ (c.testStatusLabel.getText(), "[OK] Connection successful");
    ASSERT_EQ (server.requestCount(), 1);
    EXPECT_EQ (server.requests()[0].headers["Authorization"], "Bearer typed-key");
    // The settings return an entry with an empty id for an id they don't know, which shows that
    // testing did not store the form.
    EXPECT_TRUE (SettingsManager::getInstance()->getProvider (c.getCurrentProviderId()).id.isEmpty());
    EXPECT_TRUE (logContains ("LLMConfigWindow::onTestClicked - Using edited API key"));
}

// The failure is reported through the same label and alert as a service error, but the request
// count of 0 shows that it was decided before anything was sent.
TEST_F (ProviderConnection, AnEmptyKeyFailsWithoutARequest)
{
    const auto id = addLoopbackEntry ("No key", "");
    openWindow();
    selectEntry (id);
    press (content().testButton);
    ASSERT_TRUE (waitForTestResult());

    EXPECT_EQ (content().testStatusLabel.getText(), "Connection failed");
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].message, "API key not set. Please set your API key in the configuration.");
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (ProviderConnection, TheHostedEntryAsksOnlyForItsAllowance)
{
    // No entry is selected in this test because the window opens on the hosted one. The status
    // text is built from this reply: left 7 and limit 10 give "7 of 10 generations left today".
    hostedServer.setReply ("/v1/quota", LoopbackHttpServer::json (R"({"left": 7, "limit": 10})"));
    openWindow();
    ASSERT_TRUE (content().isHostedLayout());
    press (content().testButton);
    ASSERT_TRUE (waitForTestResult());

    EXPECT_EQ (content().testStatusLabel.getText(), "[OK] 7 of 10 generations left today");
    EXPECT_EQ (content().testStatusLabel.findColour (juce::Label::textColourId), juce::Colours::green);
    ASSERT_EQ (hostedServer.requestCount(), 1);
    EXPECT_TRUE (hostedServer.requests()[0].target.startsWith ("/v1/quota"));
    // The chat server must stay untouched, otherwise the hosted entry would have been tested like
    // an ordinary one.
    EXPECT_EQ (server.requestCount(), 0);
    EXPECT_TRUE (alerts.empty());
    EXPECT_TRUE (logContains ("LLMConfigWindow::onTestClicked - Using Orvantis /v1/quota (no generation used)"));
}

TEST_F (ProviderConnection, AFailedAllowanceQueryShowsItsErrorWithoutAnAlert)
{
    // The body is not JSON, so there is no service message to quote. The test therefore asks for
    // some red text rather than a fixed wording, and for no alert, unlike a failed chat test.
    hostedServer.setReply ("/v1/quota", LoopbackHttpServer::json ("not json", 500));
    openWindow();
    press (content().testButton);
    ASSERT_TRUE (waitForTestResult());

    EXPECT_EQ (content().testStatusLabel.findColour (juce::Label::textColourId), juce::Colours::red);
    EXPECT_TRUE (content().testStatusLabel.getText().isNotEmpty());
    EXPECT_TRUE (alerts.empty());
}

TEST_F (ProviderConnection, OnlyTheServicesOwnHostCountsAsHosted)
{
    // An address that merely mentions the hosted host is an ordinary endpoint, tested by a chat.
    const auto hostedHost = juce::URL (hostedServer.baseUrl()).getDomain();
    // The false cases put the hosted host where a plain text search would still find it: with
    // another port, as the start of a longer domain, in the path and in the query.
    const std::pair<juce::String, bool> cases[] = {
        { hostedServer.baseUrl() + "/v1/chat/completions", true },
        { server.baseUrl() + "/v1/chat/completions", false }, // same host, another port
        { "https://" + hostedHost + ".example.com/v1/chat/completions", false },
        { "https://example.com/" + hostedHost + "/v1/chat/completions", false },
        { "https://example.com/v1?host=" + hostedServer.baseUrl(), false },
    };

    for (const auto& [endpoint, hosted] : cases)
        EXPECT_EQ (ProviderConnectionTest::usesAllowanceQuery ({ "some-id", 0, "openai-compatible", endpoint, "m", "k", {} }), hosted)
            << endpoint;
}

TEST_F (ProviderConnection, ALateResultForAnotherEntryNeverLandsInTheForm)
{
    // The delay leaves time to select another entry while the request is still open.
    auto slow = LoopbackHttpServer::json (R"({"error": {"message": "late failure"}})", 500);
    slow.delayMs = 1500;
    server.setReply (chatPath, slow);
    const auto tested = addLoopbackEntry ("Slow", "sk-slow");

    openWindow();
    selectEntry (tested);
    press (content().testButton);
    // Waits until the request has reached the server, so the selection changes during a running
    // test and not before it began.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.requestCount() == 1; }));

    // The user moves on before the answer comes.
    selectEntry (idOf ("OpenAI"));
    EXPECT_EQ (content().testStatusLabel.getText(), "Not tested");
    // The late result still has to arrive before the checks below mean anything; until then an
    // unchanged form would prove nothing.
    ASSERT_TRUE (waitForTestResult());

    EXPECT_EQ (content().getCurrentProviderId(), idOf ("OpenAI"));
    EXPECT_EQ (content().testStatusLabel.getText(), "Not tested");
    EXPECT_EQ (content().testStatusLabel.findColour (juce::Label::textColourId), juce::Colours::grey);
    EXPECT_TRUE (alerts.empty());
    EXPECT_TRUE (logContains ("LLMConfigWindow::onTestClicked - Result for another form dropped"));
}

TEST_F (ProviderConnection, ClosingTheWindowCancelsTheTest)
{
    // A minute's delay keeps the reply from arriving by itself, so the job can end early only
    // through cancellation.
    auto never = LoopbackHttpServer::json (okReply);
    never.delayMs = 60000;
    server.setReply (chatPath, never);
    const auto id = addLoopbackEntry ("Hanging", "sk-hang");

    openWindow();
    selectEntry (id);
    press (content().testButton);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return server.requestCount() == 1; }));

    press (content().cancelButton);
    EXPECT_EQ (LLMConfigWindow::getOpenWindow(), nullptr);
    // The window's retirement cancelled the request: no job of it is left, and nothing arrives.
    EXPECT_EQ (BackgroundJobs::getInstance().getNumRunningJobs(), 0);
    // Delivers whatever was still queued, so that the missing alert is not just one that had no
    // chance to appear.
    runPendingMessages();
    EXPECT_TRUE (alerts.empty());
}
