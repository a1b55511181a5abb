// A whole AI run from the tab against a loopback chat server: the requests one after another,
// half a second apart at least, the answers cleaned into generations, and every way a run ends.

#include "AITabTestSupport.h"
#include "AiTestSupport.h"
#include "ai/LLMRequestSupport.h"
#include "ai/PromptGenerator.h"
#include "ai/ServiceAddresses.h"
#include "settings/BuiltInProviders.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/LogReader.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Leaves the settings without any provider entry. */
void removeAllProviders()
{
    // Swaps the whole list for an empty one under the settings' lock. Entries a test adds
    // afterwards are then the only ones a run can choose from.
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    settings.getConfigData().getDynamicObject()->setProperty ("llmProviders", juce::Array<juce::var>());
}

// The pitches come in the buffer's time order; a note-on with velocity 0 counts as a note-off and
// is left out.
std::vector<int> noteOnPitches (const juce::MidiBuffer& midi)
{
    std::vector<int> pitches;
    for (const auto m : midi)
        if (m.getMessage().isNoteOn())
            pitches.push_back (m.getMessage().getNoteNumber());
    return pitches;
}

int firstNoteOnSample (const juce::MidiBuffer& midi)
{
    for (const auto m : midi)
        if (m.getMessage().isNoteOn())
            return m.samplePosition;
    // No sample position of a note is negative, so -1 cannot be mistaken for a note at the very
    // start.
    return -1;
}

/** The hosted service's entry pointed at `server`, made the default. */
void useHostedServiceAt (const LoopbackHttpServer& server)
{
    useLoopbackServices (server.baseUrl(), {});
    auto& settings = *SettingsManager::getInstance();
    // A copy of the entry: the changes take effect through updateProvider, and the entry is made
    // the default only after that.
    auto hosted = settings.getProvider (BuiltInProviders::hostedId);
    hosted.endpoint = server.baseUrl() + chatPath;
    hosted.enabled = true;
    settings.updateProvider (hosted);
    settings.setDefaultProviderId (BuiltInProviders::hostedId);
}
} // namespace

TEST (AIRun, EachVariationIsAskedForInTurnHalfASecondAfterTheLastAnswerAndBecomesACleanedGeneration)
{
    AITabRig rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);
    // Fenced, with a note above the allowed range and one a few ticks off the grid.
    rig.server.setReply (chatPath, chatReply ("```json\n[[100,7,480,100],[64,480,480,90],[67,960,480,90]]\n```"));

    rig.loadPhrase();
    rig.type ("Make it funky and add more bass");
    // Sent synchronously, so the new boldness is in force before the click; 100 is expected to
    // reach the service as temperature 1.2.
    rig.tab().getBoldnessSlider().setValue (100.0, juce::sendNotificationSync);
    rig.chooseCount (3);
    rig.clickGenerate();

    // Checked straight after the click, before the message loop runs again: the button is locked
    // and counts the first variation at once, so a second click cannot start another run.
    EXPECT_TRUE (rig.panel->isAI2Running());
    EXPECT_EQ (rig.button().statusText, "Generating 1/3...");
    EXPECT_FALSE (rig.button().isEnabled());
    ASSERT_TRUE (rig.waitForRunEnd());

    EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    EXPECT_TRUE (rig.button().isEnabled());
    EXPECT_TRUE (rig.button().statusText.isEmpty());

    const auto requests = rig.server.requests();
    ASSERT_EQ (requests.size(), 3u);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto body = bodyOf (requests[i]);
        EXPECT_NEAR ((double) body["temperature"], 1.2, 1.0e-6) << "boldness 100";
        const auto* messages = body["messages"].getArray();
        ASSERT_NE (messages, nullptr);
        EXPECT_EQ ((*messages)[0]["content"].toString(), PromptGenerator::generateSystemPromptLLMFriendly ("Natural")) << "genre None";
        EXPECT_TRUE ((*messages)[1]["content"].toString().contains ("Make it funky and add more bass"));
        // The pause starts at the previous answer, which itself comes after the previous request,
        // so two arrivals are at least 500 ms apart. The first request has nothing to be measured
        // against.
        if (i > 0)
        {
            EXPECT_GE (requests[i].receivedAtMs - requests[i - 1].receivedAtMs, 500.0) << "request " << i;
        }
    }

    const auto& made = rig.generations();
    ASSERT_EQ (made.size(), 3);
    juce::StringArray names;
    for (const auto& generation : made)
    {
        names.add (generation.filename);
        // The cut falls inside a word: "Make it funky and add mor" is exactly 25 characters, and
        // the dots follow. The full request is kept in the parameters.
        EXPECT_EQ (generation.transformationType, "Loopback: Make it funky and add mor...") << "25 characters of the request";
        EXPECT_EQ (generation.parameters["prompt"].toString(), "Make it funky and add more bass");
        EXPECT_EQ (generation.parameters["provider"].toString(), "Loopback");
        EXPECT_DOUBLE_EQ ((double) generation.parameters["boldness"], 100.0);
        EXPECT_TRUE (generation.algorithmName.isEmpty());
        EXPECT_DOUBLE_EQ (generation.generationTempo, 120.0);
        EXPECT_DOUBLE_EQ (generation.loopEndTime, 2.0);

        // Cleaned: the fence is gone, the high note is brought into 36..84, the late one onto the grid.
        const auto pitches = noteOnPitches (generation.midi);
        // All three notes must survive: the one at pitch 100 is moved and not dropped, and its
        // start at tick 7 is pulled back to sample 0.
        ASSERT_EQ (pitches.size(), 3u);
        for (auto pitch : pitches)
        {
            EXPECT_GE (pitch, 36);
            EXPECT_LE (pitch, 84);
        }
        EXPECT_EQ (firstNoteOnSample (generation.midi), 0);
    }
    EXPECT_EQ (names, juce::StringArray ({ "generation_01.mid", "generation_02.mid", "generation_03.mid" }));
    // The later variations do not take over the arming from the first.
    EXPECT_EQ (rig.processor.getArmedGenerationId(), made.getFirst().id) << "the run's first result is armed";

    const auto recent = AIPromptAids::readRecentPrompts (*SettingsManager::getInstance());
    ASSERT_FALSE (recent.isEmpty());
    EXPECT_EQ (recent[0], "Make it funky and add more bass");
}

TEST (AIRun, TheHostedDailyLimitPartWayEndsTheRunWithWhatWasMade)
{
    AITabRig rig;
    useHostedServiceAt (rig.server);
    rig.server.setReply (chatPath, chatReply ("[[60,0,480,100]]"));
    // The panel also asks the hosted service for its allowance, on the same server but another
    // path, so that path gets an answer of its own.
    rig.server.setReply ("/v1/quota", LoopbackHttpServer::json (R"({"left": 5, "limit": 10, "mode": "daily"})"));

    // A generation routed to a receiver is already there: the new ones follow its routing.
    auto routed = makeTestGeneration ("routed");
    routed.targetReceiverUuid = "receiver-uuid-1";
    rig.processor.addGeneration (routed);

    rig.loadPhrase();
    rig.type ("Add chords");
    rig.chooseCount (3);
    rig.clickGenerate();

    // Two generations are the routed one and the run's first. The half-second pause before the
    // next request leaves time to swap the reply, so the second variation meets the limit.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.generations().size() == 2; }));
    rig.server.setReply (chatPath, LoopbackHttpServer::json (R"({"error": "daily_limit", "message": "Daily limit reached"})", 429));
    ASSERT_TRUE (rig.waitForRunEnd());

    ASSERT_EQ (rig.generations().size(), 2) << "what was made stays";
    // The count covers this run only, so it says 1 although the list holds 2. The limit has a box
    // title of its own and not the "Generation Error" of the other endings.
    EXPECT_EQ (rig.alerts, juce::StringArray ("AI Generation: 1 of 3 generated - daily limit reached"));
    // Index 0 is the routed generation, so index 1 is the one the run made. Its file name carries
    // on the numbering from the generation already listed.
    const auto& made = rig.generations()[1];
    EXPECT_TRUE (made.transformationType.startsWith ("Orvantis AI: "));
    EXPECT_EQ (made.targetReceiverUuid, "receiver-uuid-1");
    EXPECT_EQ (made.filename, "generation_02.mid");
}

TEST (AIRun, EveryOtherEndingOfARunIsToldInTheGenerationErrorBox)
{
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Reply reply;
        LoopbackHttpServer::Reply laterReply; ///< from the second request on (empty: the same)
        int deadlineMs;                       ///< the client's deadline, 0 for its own
        int expectedRequests;
        int expectedGenerations;
        juce::String expectedAlert;
        juce::String expectedLogLine;
    };
    // Status 0 marks a case without a later reply; the loop below swaps the reply only for another
    // status.
    LoopbackHttpServer::Reply none;
    none.status = 0;
    // Unusable answers are asked for again, up to three requests for the same variation, and then
    // the whole run ends: 3 requests, not 3 for each of the 3 variations. The fence without a line
    // end counts as unusable, and its log line shows the closing fence removed but the opening one
    // still there. A server error and a missed deadline are not retried, so they end the run after
    // 2 requests (one good, one failed) and after 1. The last case holds its answer for 60 s
    // against a deadline of 300 ms.
    const Case cases[] = {
        { "three unusable answers", chatReply ("Sorry, I cannot write music."), none, 0, 3, 0,
          "Generation Error: Failed to generate: The AI model returned no usable notes, three times in a row.",
          "AI returned invalid format: Sorry, I cannot write music." },
        { "an unfinished note list", chatReply ("[[60,0,480,100],[64,480"), none, 0, 3, 0,
          "Generation Error: Failed to generate: The AI model returned no usable notes, three times in a row.",
          "AI returned incomplete JSON" },
        { "a fence with no line end", chatReply ("```[[60,0,480,100]]```"), none, 0, 3, 0,
          "Generation Error: Failed to generate: The AI model returned no usable notes, three times in a row.",
          "AI returned invalid format: ```[[60,0,480,100]]" },
        { "a server error on the second", chatReply ("[[60,0,480,100]]"),
          LoopbackHttpServer::json (R"({"error": {"message": "boom"}})", 500), 0, 2, 1,
          "Generation Error: Failed to generate: boom\n\n1 variation(s) generated successfully.",
          "AI 2 sequential generation error: boom" },
        { "a server that never answers", chatReply ("[[60,0,480,100]]", 60000), none, 300, 1, 0,
          "Generation Error: Failed to generate: OpenAI API did not answer in time. Please try again.",
          "AI 2 sequential generation error: OpenAI API did not answer in time" },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case starts the requests, generations and alerts from zero.
        AITabRig rig;
        removeAllProviders();
        addProvider (loopbackProvider (rig.server, "Loopback"), true);
        LLMRequestSupport::setDeadlineForTesting (c.deadlineMs);
        rig.server.setReply (chatPath, c.reply);

        rig.loadPhrase();
        rig.type ("Add chords");
        rig.chooseCount (3);
        rig.clickGenerate();
        if (c.laterReply.status != 0)
        {
            // The first variation has to be in before the failing reply is set, or the error would
            // hit the first request and nothing would have been made.
            ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.generations().size() == 1; })) << c.name;
            rig.server.setReply (chatPath, c.laterReply);
        }
        ASSERT_TRUE (rig.waitForRunEnd()) << c.name;

        EXPECT_EQ (rig.server.requestCount(), c.expectedRequests) << c.name;
        EXPECT_EQ (rig.generations().size(), c.expectedGenerations) << c.name;
        EXPECT_EQ (rig.alerts, juce::StringArray (c.expectedAlert)) << c.name;
        EXPECT_TRUE (logContains (c.expectedLogLine)) << c.name;
        EXPECT_TRUE (rig.button().isEnabled()) << c.name;
        // Put back in each round, so a short deadline does not carry over into later tests.
        LLMRequestSupport::setDeadlineForTesting (0);
    }
}

TEST (AIRun, APanelClosedMidRunCancelsItsRequestAndNothingArrivesAfterIt)
{
    auto rig = std::make_unique<AITabRig>();
    removeAllProviders();
    addProvider (loopbackProvider (rig->server, "Loopback"), true);
    // Holding the answer back for 3 s keeps the request open while the panel is destroyed.
    rig->server.setReply (chatPath, chatReply ("[[60,0,480,100]]", 3000));

    rig->loadPhrase();
    rig->type ("Add chords");
    rig->chooseCount (2);
    rig->clickGenerate();
    // Closing any earlier could cancel a request that was never sent; here the server has already
    // received it.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig->server.requestCount() == 1; }));
    EXPECT_GE (BackgroundJobs::getInstance().getNumRunningJobs(), 1);

    rig->panel.reset(); // the window closes: the request belongs to the panel
    // The jobs are finished first and the messages drained after, so anything a job posted on its
    // way out has been delivered before the checks. The rig's server and processor are still alive
    // to be asked.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (60000));
    EXPECT_TRUE (runPendingMessages());

    EXPECT_EQ (rig->generations().size(), 0);
    EXPECT_EQ (rig->server.requestCount(), 1) << "no second request after the panel went";
    EXPECT_TRUE (rig->alerts.isEmpty());
}

TEST (AIRun, TheProviderIsChosenAtEveryClickAndASwitchedOffOneIsNeverUsed)
{
    AITabRig rig;
    LoopbackHttpServer other;
    removeAllProviders();
    // Each provider has a server of its own, so the request counts tell which one a click used.
    // The default entry is the one switched off.
    const auto off = loopbackProvider (rig.server, "Switched off", "sk-off", false);
    const auto on = loopbackProvider (other, "Switched on", "sk-on", true);
    addProvider (off, true);
    addProvider (on, false);
    rig.server.setReply (chatPath, chatReply ("[[60,0,480,100]]"));
    other.setReply (chatPath, chatReply ("[[62,0,480,100]]"));

    rig.loadPhrase();
    rig.type ("Add chords");
    rig.clickGenerate();
    ASSERT_TRUE (rig.waitForRunEnd());
    EXPECT_EQ (rig.server.requestCount(), 0) << "the default is switched off";
    EXPECT_EQ (other.requestCount(), 1) << "the first one switched on";
    ASSERT_EQ (rig.generations().size(), 1);
    EXPECT_TRUE (rig.generations()[0].transformationType.startsWith ("Switched on: "));

    // A default chosen in the settings window counts at the next click, without a new panel.
    auto entry = SettingsManager::getInstance()->getProvider (off.id);
    entry.enabled = true;
    SettingsManager::getInstance()->updateProvider (entry);
    rig.clickGenerate();
    ASSERT_TRUE (rig.waitForRunEnd());
    EXPECT_EQ (rig.server.requestCount(), 1);
    EXPECT_EQ (other.requestCount(), 1);

    // None switched on: nothing is sent.
    for (const auto& id : { off.id, on.id })
    {
        auto switchedOff = SettingsManager::getInstance()->getProvider (id);
        switchedOff.enabled = false;
        SettingsManager::getInstance()->updateProvider (switchedOff);
    }
    rig.clickGenerate();
    EXPECT_FALSE (rig.panel->isAI2Running());
    EXPECT_EQ (rig.alerts, juce::StringArray ("No Provider: No default LLM provider configured. Please set one up in Configuration."));
    EXPECT_EQ (rig.server.requestCount() + other.requestCount(), 2);
}

TEST (AIRun, AClickWithoutATakeOrARequestAsksForItAndSendsNothing)
{
    AITabRig rig;
    removeAllProviders();
    addProvider (loopbackProvider (rig.server, "Loopback"), true);

    // Each click lacks just one thing: the first has a request but no take, the second a take but
    // only spaces and a line break, which count as empty. The alerts are therefore expected in
    // that order.
    rig.type ("Add chords");
    rig.clickGenerate();
    rig.loadPhrase();
    rig.tab().getPromptEditor().setText ("   \n ", true);
    rig.clickGenerate();

    EXPECT_EQ (rig.alerts,
               juce::StringArray ({ "No Recording: Please record or load some MIDI first.",
                                    "Empty Prompt: Please enter what you want the AI to create." }));
    EXPECT_EQ (rig.server.requestCount(), 0);
    EXPECT_FALSE (rig.panel->isAI2Running());
}
