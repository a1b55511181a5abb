/*
 * Sends two marked keys through the providers and the quota query while the server quotes them
 * back, then searches everything under the test home for them. The order matters: providers are
 * stored and saved, the replies are registered, the requests run, queued log lines are flushed,
 * and only then are the files read. Checks along the way make sure the keys were really in use and
 * the log really written, so that an empty search result means something.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/LLMProvider.h"
#include "ai/OrvantisAI.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** True when some file under `folder` holds `secret`. Names the file in `where`. */
bool anyFileHolds (const juce::File& folder, const juce::String& secret, juce::String& where)
{
    // Walks all subfolders and compares each file's content as text, stopping at the first match.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        if (data.toString().contains (secret))
        {
            where = entry.getFile().getFullPathName();
            return true;
        }
    }
    return false;
}
} // namespace

TEST (KeyLeakTest, KeysReachNoLogLineAndNoFileThroughAnyRequest)
{
    LoopbackHttpServer service;
    // Plays the foreign origin that a redirect leads to, and records what arrives there.
    LoopbackHttpServer elsewhere;
    useLoopbackServices (service.baseUrl(), service.baseUrl());
    // Debug lines are switched on so that they are part of the search too.
    enableDebugLogging();

    const juce::String openAiKey ("sk-leakcheck-7f3a9c1e5b");
    const juce::String geminiKey ("AIza-leakcheck-2d8e6f4a0c");

    auto* settings = SettingsManager::getInstance();
    settings->addProvider ({ "leak-openai", "Leak OpenAI", "openai-compatible", service.baseUrl() + "/chat", "gpt-x", openAiKey, true });
    settings->addProvider ({ "leak-gemini", "Leak Gemini", "gemini", {}, "gemini-x", geminiKey, true });
    // Puts the stored providers on disk before the search, so the settings are checked along with
    // the log.
    settings->save();

    // Services that quote the key back, in answers, errors and refusals.
    service.setReply ("/chat", LoopbackHttpServer::json (R"({"choices": [{"message": {"content": "echo )" + openAiKey + R"("}}]})"));
    service.setReply ("/bad",
                      LoopbackHttpServer::json (R"({"error": {"message": "Incorrect API key provided: )" + openAiKey + R"("}})", 401));
    service.setReply ("/odd", LoopbackHttpServer::json (R"({"error": {"message": "odd )" + openAiKey + R"("}})", 500));
    service.setReply ("/v1beta/models/gemini-x:generateContent",
                      LoopbackHttpServer::json (R"({"error": {"code": 400, "message": "key )" + geminiKey
                                                    + R"( rejected", "status": "INVALID_ARGUMENT"}})",
                                                400));
    service.setReply ("/v1/quota", LoopbackHttpServer::json (R"({"error": ")" + openAiKey + R"(", "message": ""})", 401));
    // The function is called on the spot; it builds a 307 reply that points at the other server.
    service.setReply ("/moved",
                      [&]
                      {
                          LoopbackHttpServer::Reply reply;
                          reply.status = 307;
                          reply.headers.add ("Location: " + elsewhere.baseUrl() + "/catch");
                          return reply;
                      }());
    elsewhere.setReply ("/catch", LoopbackHttpServer::json (R"({"choices": []})"));

    const auto openAi = settings->getProvider ("leak-openai");
    // Shows that the key survived storage. With a lost key the later search would find nothing and
    // prove nothing. EXPECT_TRUE-style comparison also keeps the key out of the failure text.
    ASSERT_TRUE (openAi.apiKey == openAiKey);
    for (const auto* path : { "/chat", "/bad", "/odd", "/moved" })
    {
        auto client = createProviderInstance (openAi.type, service.baseUrl() + path, openAi.model, openAi.apiKey);
        // Only completion is asked for, since several of these replies are errors by design.
        EXPECT_TRUE (sendAndWait (*client).done) << path;
    }

    const auto gemini = settings->getProvider ("leak-gemini");
    auto geminiClient = createProviderInstance (gemini);
    EXPECT_TRUE (sendAndWait (*geminiClient).done);

    // The quota query uses the same server and gets the 401 reply that has the key as its error
    // text.
    EXPECT_FALSE (OrvantisAI::fetchQuotaBlocking (openAiKey).ok);

    // Exactly one request came through the redirect, so the check on its content below has
    // something to look at.
    EXPECT_EQ (elsewhere.requestCount(), 1);
    EXPECT_FALSE (elsewhere.requests()[0].raw.contains (openAiKey)) << "the redirect left the key behind";

    // Lines still waiting in the queue would otherwise be missing from the file when it is
    // searched.
    OVLogger::getInstance()->flushQueuedLines();
    ASSERT_TRUE (logFile().existsAsFile());
    // The server's message reaches the log with the key replaced by "[key]", which proves that the
    // line was written and masked rather than dropped.
    EXPECT_TRUE (logContains ("OpenAI API error: Orvantis AI error: odd [key]"));

    for (const auto& secret : { openAiKey, geminiKey })
    {
        juce::String where;
        // Searches the whole home folder, so settings and log are both covered; on failure only
        // the file is named, not the key.
        EXPECT_FALSE (anyFileHolds (home(), secret, where)) << "a key was found in " << where;
    }
}
