/*
 * Runs requests on the built-in algorithms and checks what comes back. The constructor fills the
 * registry that the base harness leaves empty; run() then passes a request, with parameters such
 * as requestParams() builds, to the base's runRequest(). expectNamedGenerations() checks the
 * returned list entry by entry.
 */
#include "helpers/BuiltInRequestHarness.h"

#include "algorithms/registry/BuiltInAlgorithms.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
BuiltInRequestHarness::BuiltInRequestHarness()
{
    registerBuiltInAlgorithms (*algorithms);
    recording.tempo = 120.0;
}

juce::Array<Generation> BuiltInRequestHarness::run (const juce::Array<juce::String>& ids, const juce::var& params,
                                                    const juce::MidiBuffer& phrase)
{
    return runRequest (ids, params, phrase);
}

void expectNamedGenerations (const juce::Array<Generation>& generations,
                             const juce::String& algorithmId,
                             const juce::StringArray& types,
                             const juce::StringArray& filenames,
                             double loopSeconds)
{
    // A size mismatch leaves this function at once, so the loop doesn't index past `filenames`;
    // the calling test goes on.
    ASSERT_EQ (generations.size(), filenames.size());

    for (int i = 0; i < generations.size(); ++i)
    {
        const auto& generation = generations.getReference (i);
        EXPECT_EQ (generation.filename, filenames[i]);
        EXPECT_EQ (generation.transformationType, types[i]);
        EXPECT_EQ (generation.algorithmName, algorithmId);
        EXPECT_DOUBLE_EQ (generation.loopEndTime, loopSeconds);
        EXPECT_GT (countNoteOns (generation.midi), 0);
        // The bound is inclusive: for a 2-second loop, a note-off exactly at sample 88200 passes.
        EXPECT_LE (generation.midi.getLastEventTime(), loopSeconds * 44100.0);
    }
}

juce::var requestParams (double loopDurationSeconds, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("loopDurationSeconds", loopDurationSeconds);

    // A property named "loopDurationSeconds" in the list replaces the value set above.
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}
} // namespace orvantis::test
