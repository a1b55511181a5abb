#pragma once

#include "LoopbackHttpServer.h"
#include "ai/LLMProvider.h"

#include <juce_core/juce_core.h>

namespace orvantis::test
{
/** What came back from one provider request. */
struct RequestOutcome
{
    bool done = false;
    bool success = false;
    juce::String text;
    bool beforeReturn = false; ///< the callback ran inside sendRequest
    int callbacks = 0;
};

/** Sends one request and runs the message loop until its callback ran. */
RequestOutcome sendAndWait (LLMProvider& provider, const juce::String& prompt = "Make it groove [[60,0,480,100]]",
                            const juce::String& systemPrompt = "You are a producer.", float temperature = 0.75f);

/** Points the hosted service and the Gemini API at the given servers (empty: the built-in ones),
    gives the settings store an in-memory credential store, and restores the deadlines. */
void useLoopbackServices (const juce::String& hostedBase, const juce::String& geminiBase);

/** The request body a server received, parsed. */
juce::var bodyOf (const LoopbackHttpServer::Request& request);
} // namespace orvantis::test
