#include "helpers/RequestRunnerHarness.h"

#include "algorithms/BuiltInAlgorithms.h"
#include "helpers/MidiFixtures.h"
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
                                                          const juce::MidiBuffer& input,
                                                          int timeoutMs)
{
    bool done = false;
    juce::Array<Generation> delivered;

    runner->executeAlgorithmsAsync (input, ids, params, [&] (juce::Array<Generation> list)
    {
        delivered = std::move (list);
        done = true;
    });

    EXPECT_TRUE (runMessageLoopUntil ([&done] { return done; }, timeoutMs));
    return delivered;
}

BuiltInRequestHarness::BuiltInRequestHarness()
{
    registerBuiltInAlgorithms (*algorithms);
    recording.tempo = 120.0;
}

juce::Array<Generation> BuiltInRequestHarness::run (const juce::Array<juce::String>& ids,
                                                    const juce::var& params,
                                                    const std::vector<FixtureNote>& notes)
{
    return runRequest (ids, params, makeBuffer (notes, 120.0, 44100.0), 30000);
}

juce::var makeRequestParams (double loopDurationSeconds, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("loopDurationSeconds", loopDurationSeconds);

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}

void expectNamedGenerations (const juce::Array<Generation>& generations,
                             const juce::String& algorithmId,
                             const juce::StringArray& types,
                             const juce::StringArray& filenames,
                             double loopSeconds,
                             double sampleRate)
{
    ASSERT_EQ (generations.size(), filenames.size());

    for (int i = 0; i < generations.size(); ++i)
    {
        const auto& generation = generations.getReference (i);
        EXPECT_EQ (generation.filename, filenames[i]);
        EXPECT_EQ (generation.transformationType, types[i]);
        EXPECT_EQ (generation.algorithmName, algorithmId);
        EXPECT_DOUBLE_EQ (generation.loopEndTime, loopSeconds);
        EXPECT_GT (countNoteOns (generation.midi), 0);
        EXPECT_LE (generation.midi.getLastEventTime(), loopSeconds * sampleRate);
    }
}
} // namespace orvantis::test
