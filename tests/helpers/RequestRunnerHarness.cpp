/*
 * Turns the runner's asynchronous request into a blocking call. The callback stores the list and
 * then sets a flag, and the message loop runs until that flag is seen.
 */
#include "helpers/RequestRunnerHarness.h"

#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
RequestRunnerHarness::RequestRunnerHarness()
    : runner (std::make_unique<AlgorithmRequestRunner> (algorithms, generations, recording, sampleRate, hostTempo))
{
}

juce::Array<Generation> RequestRunnerHarness::runRequest (const juce::Array<juce::String>& ids,
                                                          const juce::var& params,
                                                          const juce::MidiBuffer& input)
{
    bool done = false;
    juce::Array<Generation> delivered;

    runner->executeAlgorithmsAsync (input, ids, params, [&] (juce::Array<Generation> list)
    {
        delivered = std::move (list);
        done = true;
    });

    // An ASSERT can't be used in a function that returns a value; after a failed wait the test
    // goes on.
    EXPECT_TRUE (runMessageLoopUntil ([&done] { return done; }));
    return delivered;
}
} // namespace orvantis::test
