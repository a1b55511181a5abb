/*
 * Stands in for the real request runner: the sender stores each request with its callback, and the
 * test later runs that callback with made-up results. Both lists grow in step, so one index names
 * a request in either.
 */
#include "FakeRequestSender.h"

#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
GenerateRequestDispatcher::RequestSender FakeRequestSender::sender()
{
    // The lambda holds shared pointers and not `this`, so it stays usable if the fake is moved or
    // destroyed.
    auto list = sent;
    auto done = completed;
    return [list, done] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params,
                         GenerateRequestDispatcher::Completion onDone)
    {
        list->push_back ({ input, ids, params, std::move (onDone) });
        done->push_back (false);
    };
}

void FakeRequestSender::complete (size_t index, int count)
{
    ASSERT_LT (index, sent->size());
    ASSERT_FALSE ((*completed)[index]);
    (*completed)[index] = true;

    juce::Array<Generation> results;
    for (int i = 0; i < count; ++i)
        results.add (madeResult ((*sent)[index].ids[0]));

    // Copied first, because the callback may send the next request. That push_back can reallocate
    // the list and destroy the function while it runs.
    auto onDone = (*sent)[index].onDone;
    onDone (results);
}

int FakeRequestSender::numOpen() const
{
    int open = 0;
    for (bool done : *completed)
        open += done ? 0 : 1;
    return open;
}

Generation madeResult (const juce::String& algorithmId, double loopEnd)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = algorithmId + "_result.mid";
    generation.midi = makeBuffer ({ { 48, 0.0, 1.0 }, { 55, 1.0, 1.0 } });
    generation.transformationType = "Test";
    generation.algorithmName = algorithmId;
    generation.generationTempo = 120.0;
    generation.sampleRateHz = 44100.0;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = loopEnd;
    return generation;
}
} // namespace orvantis::test
