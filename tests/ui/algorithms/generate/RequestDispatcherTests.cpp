/*
 * Checks how one click's list of requests is sent, limited and summed up. A fake sender records
 * what the dispatcher sends and answers only when a test calls complete, so each test picks the
 * moment and order of the answers. A completion reports a result, can release the next queued
 * request and, when it is the last one, closes the click with a summary. The last two tests
 * destroy the dispatcher while requests are still open.
 */
#include "FakeRequestSender.h"

#include "ui/algorithms/GenerateRequestDispatcher.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
std::vector<GenerateRequestPlan::Request> requests (int count)
{
    std::vector<GenerateRequestPlan::Request> list;
    for (int i = 0; i < count; ++i)
        list.push_back ({ juce::StringArray ("card" + juce::String (i)), juce::var (new juce::DynamicObject()) });
    return list;
}

struct Tally
{
    int results = 0;
    int finished = 0;
    GenerateRequestDispatcher::ClickSummary summary;
};
} // namespace

TEST (GenerateRequestDispatcher, OneClickRunsAtMostThreeRequestsAtATimeInPlanOrder)
{
    FakeRequestSender fake;
    GenerateRequestDispatcher dispatcher (fake.sender());
    Tally tally;

    dispatcher.dispatch ({}, requests (7), [&] (juce::Array<Generation>) { ++tally.results; },
                         [&] (const GenerateRequestDispatcher::ClickSummary& s) { ++tally.finished; tally.summary = s; });

    ASSERT_EQ (fake.sent->size(), 3u);
    EXPECT_TRUE (dispatcher.isBusy());

    // The counts add up to 8 generations. The two empty answers still call the result handler, so
    // it runs seven times, and they are what the summary counts as failed.
    const int produced[] { 2, 0, 1, 1, 0, 3, 1 }; // two requests come back empty
    for (size_t next = 0; next < 7; ++next)
    {
        EXPECT_LE (fake.numOpen(), GenerateRequestDispatcher::defaultMaxConcurrent);
        EXPECT_EQ (tally.finished, 0);
        fake.complete (next, produced[next]);
    }

    ASSERT_EQ (fake.sent->size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ ((*fake.sent)[i].ids[0], "card" + juce::String ((int) i));

    EXPECT_EQ (tally.results, 7);
    EXPECT_EQ (tally.finished, 1);
    EXPECT_EQ (tally.summary.numRequests, 7);
    EXPECT_EQ (tally.summary.numFailed, 2);
    EXPECT_EQ (tally.summary.numGenerations, 8);
    EXPECT_FALSE (dispatcher.isBusy());
}

TEST (GenerateRequestDispatcher, CompletionsOutOfOrderStillFinishTheClickOnce)
{
    FakeRequestSender fake;
    GenerateRequestDispatcher dispatcher (fake.sender(), 2);
    Tally tally;
    dispatcher.dispatch ({}, requests (4), [&] (juce::Array<Generation>) { ++tally.results; },
                         [&] (const GenerateRequestDispatcher::ClickSummary&) { ++tally.finished; });

    // With a limit of two, 0 and 1 are out at first; finishing 1 sends 2 and finishing 2 sends 3,
    // so after 0 just request 3 is in flight.
    fake.complete (1, 1);
    fake.complete (2, 1);
    fake.complete (0, 1);
    EXPECT_EQ (dispatcher.getNumInFlight(), 1);
    fake.complete (3, 1);
    EXPECT_EQ (tally.results, 4);
    EXPECT_EQ (tally.finished, 1);
}

TEST (GenerateRequestDispatcher, ANoRequestClickFinishesAtOnce)
{
    FakeRequestSender fake;
    GenerateRequestDispatcher dispatcher (fake.sender());
    int finished = 0;
    dispatcher.dispatch ({}, {}, [] (juce::Array<Generation>) {}, [&] (const GenerateRequestDispatcher::ClickSummary&) { ++finished; });
    EXPECT_EQ (finished, 1);
    EXPECT_TRUE (fake.sent->empty());
    EXPECT_FALSE (dispatcher.isBusy());
}

TEST (GenerateRequestDispatcher, ACompletionAfterTheDispatcherIsGoneIsDropped)
{
    // The fake has to outlive the dispatcher, as its completions are called after the inner scope
    // ends.
    FakeRequestSender fake;
    Tally tally;
    {
        GenerateRequestDispatcher dispatcher (fake.sender());
        dispatcher.dispatch ({}, requests (5), [&] (juce::Array<Generation>) { ++tally.results; },
                             [&] (const GenerateRequestDispatcher::ClickSummary&) { ++tally.finished; });
    }

    fake.complete (0, 1);
    fake.complete (1, 0);
    EXPECT_EQ (tally.results, 0);
    EXPECT_EQ (tally.finished, 0);
    EXPECT_EQ (fake.sent->size(), 3u); // the queued rest is never sent
}

TEST (GenerateRequestDispatcher, AnOwnerClosedByAResultStopsTheClick)
{
    FakeRequestSender fake;
    auto dispatcher = std::make_unique<GenerateRequestDispatcher> (fake.sender());
    int finished = 0;
    // The result handler destroys the dispatcher from inside the dispatcher's own callback, so
    // after that call it must not touch its members, send a fourth request or finish the click.
    dispatcher->dispatch ({}, requests (5), [&] (juce::Array<Generation>) { dispatcher.reset(); },
                          [&] (const GenerateRequestDispatcher::ClickSummary&) { ++finished; });

    fake.complete (0, 1);
    EXPECT_EQ (dispatcher, nullptr);
    fake.complete (1, 1);
    EXPECT_EQ (fake.sent->size(), 3u);
    EXPECT_EQ (finished, 0);
}
