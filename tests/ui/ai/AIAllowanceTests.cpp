// The hosted service's allowance on the AI tab's Generate button: when it is asked for, how it is
// drawn, and that a used-up daily allowance is asked for again after its reset.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Used both to set the server's reply and to count the queries that reach it, so the two cannot
// drift apart.
const juce::String quotaPath ("/v1/quota");

// Makes the server's address the hosted entry's endpoint and that entry the default provider. The
// entry fetched here is a local copy, so its new endpoint and enabled flag count only once
// updateProvider has stored them.
void useHostedServiceAt (const LoopbackHttpServer& server)
{
    useLoopbackServices (server.baseUrl(), {});
    auto& settings = *SettingsManager::getInstance();
    auto hosted = settings.getProvider (BuiltInProviders::hostedId);
    hosted.endpoint = server.baseUrl() + "/v1/chat/completions";
    hosted.enabled = true;
    settings.updateProvider (hosted);
    settings.setDefaultProviderId (BuiltInProviders::hostedId);
}

// Matches the start of the target, so a path with something after it still counts, while chat
// requests to the same server are left out.
int quotaQueries (const LoopbackHttpServer& server)
{
    int count = 0;
    for (const auto& request : server.requests())
        count += request.target.startsWith (quotaPath) ? 1 : 0;
    return count;
}

juce::String isoTime (juce::int64 msSinceEpoch)
{
    return juce::Time (msSinceEpoch).toISO8601 (true);
}

/** A rig whose tab shows the hosted service's allowance from `replyBody`. */
struct AllowanceRig : AITabRig
{
    // The base rig, with its server and panel, is built before this body runs, so the settings can
    // take the server's address. The reply has to be in place before the first refresh asks for
    // it; `delayMs` holds the answer back so that a test can act while the query is still running.
    explicit AllowanceRig (const juce::String& replyBody, int delayMs = 0)
    {
        useHostedServiceAt (server);
        auto reply = LoopbackHttpServer::json (replyBody);
        reply.delayMs = delayMs;
        server.setReply (quotaPath, reply);
    }

    // Waits for two things, because neither is enough alone: a higher query count only shows that
    // the request arrived, and hasAI2Quota may still be true from an earlier answer. The count is
    // taken before the refresh so that this query is the one seen. Returns false when the wait or
    // the draining of messages fails.
    bool refreshAndWait()
    {
        const int before = quotaQueries (server);
        panel->refreshAI2Quota();
        return runMessageLoopUntil ([&] { return quotaQueries (server) > before && panel->hasAI2Quota(); }) && runPendingMessages();
    }
};
} // namespace

TEST (AIAllowance, TheBadgeAndTooltipTellWhatIsLeftInItsColour)
{
    struct Case
    {
        const char* body;
        juce::String badge;
        juce::String tooltip;
        juce::uint32 colour;
    };
    // The daily pair sits on either side of the colour change: 3 left is drawn as low, 4 is not.
    // Credits are low at 0 and normal at 40, and those replies carry no limit.
    const Case cases[] = {
        { R"({"left": 3, "limit": 10, "mode": "daily"})", "3 left today", "3 AI generations left today.",
          QuotaGenerateButton::lowBadgeColour },
        { R"({"left": 4, "limit": 10, "mode": "daily"})", "4 left today", "4 AI generations left today.",
          QuotaGenerateButton::badgeColour },
        { R"({"left": 0, "mode": "credits"})", "0 credits", "0 AI credits left.", QuotaGenerateButton::lowBadgeColour },
        { R"({"left": 40, "mode": "credits"})", "40 credits", "40 AI credits left.", QuotaGenerateButton::badgeColour },
    };

    for (const auto& c : cases)
    {
        AllowanceRig rig (c.body);
        ASSERT_TRUE (rig.refreshAndWait()) << c.body;
        auto& button = rig.button();
        EXPECT_EQ (button.badgeText(), c.badge);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        EXPECT_FALSE (button.showsDailyLimit()) << "credits never show the used-up face";

        // The badge sits right of the centred caption; its middle row holds its fill.
        const auto image = render (button);
        // Repeats the button's layout: caption, an 8 px gap, then a badge 14 px wider than its
        // text, the whole group centred. With a 300 px button, a 60 px caption and an 80 px badge,
        // x0 is 150 - 74 = 76, and the pixel read is at 76 + 60 + 8 + 3 = 147, just inside the
        // badge's left edge. A change to the fonts or gaps in the button has to be made here too.
        const float w1 = QuotaGenerateButton::textWidth (juce::Font (14.0f, juce::Font::bold), "Generate");
        const float w2 = QuotaGenerateButton::textWidth (juce::Font (11.0f, juce::Font::bold), c.badge) + 14.0f;
        const float x0 = (float) button.getWidth() / 2.0f - (w1 + 8.0f + w2) / 2.0f;
        EXPECT_EQ (argbAt (image, (int) (x0 + w1 + 8.0f + 3.0f), button.getHeight() / 2), c.colour) << c.body;
    }
}

TEST (AIAllowance, AUsedUpDailyAllowanceShowsTheHoursToItsReset)
{
    const auto now = juce::Time::currentTimeMillis();
    // The reset lies two and a half hours ahead. The raw string ends inside the JSON value, so the
    // last piece adds the closing quote and brace.
    AllowanceRig rig (R"({"left": 0, "limit": 10, "mode": "daily", "resets_at": ")" + isoTime (now + 150 * 60000) + "\"}");
    ASSERT_TRUE (rig.refreshAndWait());
    auto& button = rig.button();
    EXPECT_TRUE (button.showsDailyLimit());
    EXPECT_EQ (button.getTooltip(), "Or add your own API key (Gemini, OpenAI, Groq) for no limit.");
    // Three pixels from the left edge, on the middle row, the fill can be read clear of the
    // centred text.
    EXPECT_EQ (argbAt (render (button), 3, button.getHeight() / 2), 0xff333333u);

    // The click does nothing while the face shows.
    rig.loadPhrase();
    // With a phrase loaded and a request typed, neither a missing take nor an empty prompt can be
    // why no run starts.
    rig.type ("Add chords");
    rig.clickGenerate();
    EXPECT_FALSE (rig.panel->isAI2Running());
    EXPECT_TRUE (rig.alerts.isEmpty());

    struct Hours
    {
        // Milliseconds from now to the reset; negative once the reset has passed.
        juce::int64 before;
        juce::int64 hours;
    };
    // Part hours round up and the result never falls below 1 in these cases: 90 minutes give 2, 30
    // minutes give 1, a reset one minute ago still gives 1, and exactly three hours stay 3.
    for (const auto h : { Hours { 90 * 60000, 2 }, Hours { 30 * 60000, 1 }, Hours { -60000, 1 }, Hours { 3 * 3600000, 3 } })
        EXPECT_EQ (QuotaGenerateButton::hoursUntilReset (now + h.before, now), h.hours) << h.before;
}

TEST (AIAllowance, RefreshesAskedForDuringAQueryCollapseIntoOneMore)
{
    // The 300 ms delay keeps a query open long enough for the later refreshes to land during it.
    AllowanceRig rig (R"({"left": 5, "mode": "daily"})", 300);
    ASSERT_TRUE (rig.refreshAndWait());
    // The first query must be over before counting starts, or the next refresh would itself fall
    // into a running one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! rig.panel->isAI2QuotaQueryRunning(); }));

    const int start = quotaQueries (rig.server);
    rig.panel->refreshAI2Quota();
    ASSERT_TRUE (rig.panel->isAI2QuotaQueryRunning());
    for (int i = 0; i < 3; ++i)
        rig.panel->refreshAI2Quota();

    // Four refreshes make two queries: the first starts at once and the three made while it runs
    // are merged into a single follow-up.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return quotaQueries (rig.server) == start + 2 && ! rig.panel->isAI2QuotaQueryRunning(); }));
    // Draining the messages and counting again would show a further query that had been queued.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (quotaQueries (rig.server), start + 2);
}

TEST (AIAllowance, AUsedUpAllowanceIsAskedForAgainAfterItsResetWhileNothingIsRecorded)
{
    const auto now = juce::Time::currentTimeMillis();
    // The reset is already a second past, yet the reply still says 0 left, so the used-up face
    // shows and only the spacing between queries holds back the next one.
    AllowanceRig rig (R"({"left": 0, "limit": 10, "mode": "daily", "resets_at": ")" + isoTime (now - 1000) + "\"}");
    ASSERT_TRUE (rig.refreshAndWait());
    ASSERT_TRUE (rig.button().showsDailyLimit());

    EXPECT_FALSE (rig.panel->isTimerRunning()) << "no recording runs";
    EXPECT_TRUE (rig.tab().isWatchingAllowance()) << "the tab ticks while the used-up face shows";

    const int before = quotaQueries (rig.server);
    // The first argument is on the millisecond counter, the second on the wall clock. Passing both
    // in lets the test move 1 s and then 30.001 s ahead without waiting.
    rig.panel->checkAI2QuotaRefetchAt (juce::Time::getMillisecondCounter() + 1000, now);
    EXPECT_EQ (quotaQueries (rig.server), before) << "not within 30 s of the last query";

    // The refilled reply must be set before the second check, since that check is what sends the
    // query.
    rig.server.setReply (quotaPath, LoopbackHttpServer::json (R"({"left": 10, "limit": 10, "mode": "daily"})"));
    rig.panel->checkAI2QuotaRefetchAt (juce::Time::getMillisecondCounter() + 30001, juce::Time::currentTimeMillis());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.button().quota.left == 10; }));
    EXPECT_FALSE (rig.button().showsDailyLimit());
    EXPECT_FALSE (rig.tab().isWatchingAllowance());
}

TEST (AIAllowance, AnotherProviderHidesTheAllowanceAndSelectingTheTabAsksAgain)
{
    AllowanceRig rig (R"({"left": 6, "mode": "daily"})");
    ASSERT_TRUE (rig.refreshAndWait());
    rig.loadPhrase();

    rig.panel->getTabs().setCurrentTabIndex (LeftPanel::proTabIndex);
    ASSERT_TRUE (runPendingMessages());
    // A text planted while the tab is hidden proves that coming back rewrites the input line as
    // well as asking for the allowance.
    rig.tab().setInputInfo ("stale");
    const int before = quotaQueries (rig.server);
    rig.panel->getTabs().setCurrentTabIndex (LeftPanel::aiTabIndex);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return quotaQueries (rig.server) == before + 1; }));
    EXPECT_TRUE (rig.tab().getInputInfoLabel().getText().startsWith ("Input: C Major - 120 BPM"));

    // The new entry becomes the default in place of the hosted one. The refresh then drops the
    // allowance at once, which is why no message loop runs before the checks.
    addProvider (loopbackProvider (rig.server, "Own key"), true);
    rig.panel->refreshAI2Quota();
    EXPECT_FALSE (rig.panel->hasAI2Quota());
    EXPECT_FALSE (rig.button().hasQuota);
    EXPECT_EQ (rig.button().getTooltip(), "Generate with AI");
    EXPECT_TRUE (rig.button().badgeText().isEmpty());

    // The fields are set directly, without a run, to show that a status text wins even when an
    // allowance is known.
    rig.button().statusText = "Generating 1/2...";
    rig.button().hasQuota = true;
    EXPECT_TRUE (rig.button().badgeText().isEmpty()) << "no badge while a run shows its progress";
}
