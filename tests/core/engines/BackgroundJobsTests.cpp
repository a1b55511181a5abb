/*
 * Runs short lambdas as jobs of a BackgroundJobs::Owner and checks how waiting, retiring,
 * cancelling and posting to the message thread behave. The test thread and a job talk through
 * flags captured by reference: the job sets one to show how far it got, or polls one that lets it
 * end. Since the lambdas refer to locals of the test, those locals have to outlive the job.
 */
#include "core/engines/BackgroundJobs.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace
{
void sleepMs (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}
} // namespace

TEST (BackgroundJobs, OwnerWaitsForTheJobsItStarted)
{
    BackgroundJobs::Owner owner;
    std::atomic<int> finished { 0 };

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (owner.launch ("test job", [&finished] (const BackgroundJobs::Ticket&) { sleepMs (50); ++finished; }));

    // Each job sleeps 50 ms before it counts itself, so the total of 3 is only certain once this
    // wait has blocked until the last job is done.
    EXPECT_TRUE (owner.waitForJobs (orvantis::test::EventDeadline::milliseconds));
    EXPECT_EQ (finished.load(), 3);
    EXPECT_EQ (owner.getNumRunningJobs(), 0);
}

TEST (BackgroundJobs, WaitWithADeadlineReturnsFalseWhileAJobStillRuns)
{
    BackgroundJobs::Owner owner;
    std::atomic<bool> release { false };

    owner.launch ("slow job", [&release] (const BackgroundJobs::Ticket&) { while (! release.load()) sleepMs (1); });

    // The job spins until release is set, so the 30 ms run out with one job still counted. Setting
    // release afterwards lets the second wait succeed.
    EXPECT_FALSE (owner.waitForJobs (30));
    EXPECT_EQ (owner.getNumRunningJobs(), 1);

    release = true;
    EXPECT_TRUE (owner.waitForJobs (orvantis::test::EventDeadline::milliseconds));
}

TEST (BackgroundJobs, RetiringCancelsTheJobsAndWaitsForTheirAccessPastTheDeadline)
{
    std::atomic<bool> accessEnded { false };
    std::atomic<bool> sawCancel { false };
    std::atomic<bool> insideAccess { false };
    auto owner = std::make_unique<BackgroundJobs::Owner>();

    owner->launch ("job", [&] (const BackgroundJobs::Ticket& ticket)
    {
        {
            const auto access = ticket.access();
            ASSERT_TRUE (access);
            insideAccess = true;
            // The test thread calls retire (20) during this sleep, so the 20 ms deadline passes
            // long before the access ends.
            sleepMs (300);
            accessEnded = true;
        }

        sawCancel = ticket.isCancelled();
        // Gives the test thread time to return from retire and destroy the owner before the ticket
        // asks for access again.
        sleepMs (200);
        EXPECT_FALSE (ticket.access()); // the owner is gone now
    });

    while (! insideAccess.load())
        sleepMs (1);

    owner->retire (20);
    EXPECT_TRUE (accessEnded.load()); // retirement waited for the access, not only for the deadline
    owner.reset();

    // With the owner gone, the wait goes through the shared instance. It also keeps the captured
    // atomics alive until the job has made its last checks.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (orvantis::test::EventDeadline::milliseconds));
    EXPECT_TRUE (sawCancel.load());
}

TEST (BackgroundJobs, CompletionPostedForAGoneOwnerIsDropped)
{
    std::atomic<bool> posted { false };
    bool called = false;
    {
        BackgroundJobs::Owner owner;
        owner.launch ("job", [&] (const BackgroundJobs::Ticket& ticket)
        {
            ticket.postToMessageThread ([&called] { called = true; });
            // Set after the post, so the owner goes out of scope only once the callback has been
            // handed over.
            posted = true;
        });

        while (! posted.load())
            sleepMs (1);
    }

    EXPECT_TRUE (orvantis::test::runPendingMessages());
    EXPECT_FALSE (called);
}

TEST (BackgroundJobs, CompletionReachesTheMessageThreadWhileTheOwnerLives)
{
    BackgroundJobs::Owner owner;
    bool onMessageThread = false;
    bool called = false;

    owner.launch ("job", [&] (const BackgroundJobs::Ticket& ticket)
    {
        ticket.postToMessageThread ([&]
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            called = true;
        });
    });

    EXPECT_TRUE (orvantis::test::runMessageLoopUntil ([&called] { return called; }));
    EXPECT_TRUE (onMessageThread);
}

TEST (BackgroundJobs, RetiredOwnerStartsNoJob)
{
    BackgroundJobs::Owner owner;
    owner.retire();

    bool ran = false;
    EXPECT_FALSE (owner.launch ("job", [&ran] (const BackgroundJobs::Ticket&) { ran = true; }));
    // A job started by mistake gets the chance to run here; without the wait, ran could be false
    // just because it was read too early.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (orvantis::test::EventDeadline::milliseconds));
    EXPECT_FALSE (ran);
}

TEST (BackgroundJobs, JobThatThrowsStillEnds)
{
    BackgroundJobs::Owner owner;
    owner.launch ("job", [] (const BackgroundJobs::Ticket&) { throw std::runtime_error ("boom"); });
    // A true result shows that a job left by an exception is still counted as ended, so it can't
    // block a waiting owner.
    EXPECT_TRUE (owner.waitForJobs (orvantis::test::EventDeadline::milliseconds));
}
