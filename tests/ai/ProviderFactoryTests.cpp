/*
 * Checks how createProviderInstance turns a type name or a stored entry into a client, and what
 * that client then sends. Local servers stand in for the services, so their request counts and
 * recorded headers show where a request went and with which key.
 */
#include "AiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "ai/GeminiProvider.h"
#include "ai/LLMProvider.h"
#include "ai/OpenAIProvider.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (ProviderFactoryTest, TypeChoosesTheClient)
{
    useLoopbackServices ({}, {});
    // Switched on before the clients are made, since their creation lines are looked for in the
    // log.
    enableDebugLogging();

    const auto openAi = createProviderInstance ("openai-compatible", "https://api.example.com/v1/chat/completions", "m", "k");
    ASSERT_NE (openAi, nullptr);
    EXPECT_EQ (openAi->getProviderName(), "OpenAI");
    EXPECT_NE (dynamic_cast<OpenAIProvider*> (openAi.get()), nullptr);
    EXPECT_TRUE (logContains ("OpenAI provider created with custom config"));

    const auto gemini = createProviderInstance ("gemini", "ignored", "m", "k");
    ASSERT_NE (gemini, nullptr);
    EXPECT_EQ (gemini->getProviderName(), "Gemini");
    EXPECT_TRUE (logContains ("Gemini provider created with custom config"));

    const auto before = logMessages().size();
    // Type names match exactly: another case or a trailing space gives null, and nothing is
    // logged.
    for (const auto* type : { "Gemini", "OPENAI-COMPATIBLE", "openai", "gemini ", "", "anthropic" })
        EXPECT_EQ (createProviderInstance (type, "e", "m", "k"), nullptr) << type;
    EXPECT_EQ (logMessages().size(), before);
}

TEST (ProviderFactoryTest, DisabledEntryStillGivesAClientAndGeminiIgnoresTheEndpoint)
{
    // Two servers tell apart the configured Gemini address and the endpoint in the entry.
    LoopbackHttpServer gemini;
    LoopbackHttpServer other;
    useLoopbackServices ({}, gemini.baseUrl());
    gemini.setReply ("/v1beta/models/g-1:generateContent",
                     LoopbackHttpServer::json (R"({"candidates": [{"content": {"parts": [{"text": "ok"}]}}]})"));

    LLMProviderConfig entry { "id-1", "Mine", "gemini", other.baseUrl() + "/elsewhere", "g-1", "key-1", false };
    auto client = createProviderInstance (entry);
    ASSERT_NE (client, nullptr);

    EXPECT_EQ (sendAndWait (*client).text, "ok");
    EXPECT_EQ (gemini.requestCount(), 1);
    EXPECT_EQ (other.requestCount(), 0);
}

TEST (ProviderFactoryTest, SetApiKeyReplacesTheKeyForLaterRequests)
{
    LoopbackHttpServer server;
    useLoopbackServices ({}, {});
    server.setReply ("/chat", LoopbackHttpServer::json (R"({"choices": [{"message": {"content": "x"}}]})"));

    auto client = createProviderInstance ("openai-compatible", server.baseUrl() + "/chat", "m", {});
    // Without a key the answer comes before the send call returns.
    EXPECT_TRUE (sendAndWait (*client).beforeReturn);

    client->setApiKey ("later-key");
    EXPECT_TRUE (sendAndWait (*client).success);
    // The first recorded request already carries the new key, so the keyless attempt never reached
    // the server.
    EXPECT_EQ (server.requests().at (0).headers["Authorization"], "Bearer later-key");
}
