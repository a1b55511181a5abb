#pragma once

#include "helpers/RequestRunnerHarness.h"

#include <initializer_list>
#include <utility>

namespace orvantis::test
{
/** A request runner over the real registry of built-in algorithms, with a take recorded at
    120 BPM, as a panel's request on a recorded phrase meets it. Needs the core engines linked. */
struct BuiltInRequestHarness : RequestRunnerHarness
{
    BuiltInRequestHarness();

    /** Runs one request on `phrase` (timed in samples at 44.1 kHz) to its completion. */
    juce::Array<Generation> run (const juce::Array<juce::String>& ids, const juce::var& params, const juce::MidiBuffer& phrase);
};

/** Expects `generations` to be the results of `algorithmId` in order, named `filenames` with the
    transformation types `types`, each holding notes and looping over `loopSeconds`, with no
    event after the loop's end at 44.1 kHz. */
void expectNamedGenerations (const juce::Array<Generation>& generations, const juce::String& algorithmId, const juce::StringArray& types,
                             const juce::StringArray& filenames, double loopSeconds);

/** A request's parameter object: "loopDurationSeconds" and the given properties. */
juce::var requestParams (double loopDurationSeconds, std::initializer_list<std::pair<const char*, juce::var>> properties);
} // namespace orvantis::test
