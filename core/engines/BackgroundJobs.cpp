/*
 * Runs each job on its own std::thread, listed in one registry, and ties it to the OwnerState its
 * owner holds. Owner::launch() hands that state to start(), which raises the running count, starts
 * the thread and lists it, while the job gets a Ticket on the same state. When the job returns,
 * the owner's count drops first, then the finished flag is set, and a later start() joins the
 * thread. Owner::retire() cancels, waits, then clears alive under the exclusive lock that each
 * Access shares.
 */
#include "core/engines/BackgroundJobs.h"

#include <juce_events/juce_events.h>

#include <chrono>

BackgroundJobs& BackgroundJobs::getInstance()
{
    // Destroyed when the module unloads, which joins every thread still running, so no job runs
    // on in code that is no longer mapped.
    static BackgroundJobs registry;
    return registry;
}

BackgroundJobs::BackgroundJobs() = default;

BackgroundJobs::~BackgroundJobs()
{
    // The threads are joined without jobsLock: a job still running takes that lock to set its
    // finished flag, so joining under it would deadlock.
    std::vector<Job> remaining;
    {
        const std::lock_guard<std::mutex> guard (jobsLock);
        remaining.swap (jobs);
    }

    for (auto& job : remaining)
        if (job.thread.joinable())
            job.thread.join();
}

int BackgroundJobs::getNumRunningJobs() const
{
    const std::lock_guard<std::mutex> guard (jobsLock);
    int running = 0;
    // Ended jobs stay listed until the next start() reaps them, so the size of the list would
    // count too many.
    for (const auto& job : jobs)
        if (! job.finished->load())
            ++running;
    return running;
}

bool BackgroundJobs::waitForAllJobs (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (jobsLock);
    return jobEndedSignal.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)), [this]
    {
        for (const auto& job : jobs)
            if (! job.finished->load())
                return false;
        return true;
    });
}

void BackgroundJobs::reapFinishedJobs()
{
    std::vector<Job> ended;
    {
        const std::lock_guard<std::mutex> guard (jobsLock);
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            if (it->finished->load())
            {
                ended.push_back (std::move (*it));
                it = jobs.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    for (auto& job : ended)
        if (job.thread.joinable())
            job.thread.join();
}

void BackgroundJobs::jobEnded (const std::shared_ptr<OwnerState>& owner)
{
    {
        // The count changes under countLock so that a waiter can't test the old value and then
        // sleep through the notification.
        const std::lock_guard<std::mutex> guard (owner->countLock);
        --owner->running;
    }
    owner->countChanged.notify_all();
}

bool BackgroundJobs::start (const std::shared_ptr<OwnerState>& owner, const juce::String& name,
                            std::function<void (const Ticket&)> job)
{
    reapFinishedJobs();

    {
        // Counted before the thread exists: a job that ends at once would otherwise take the count
        // from 0 to -1.
        const std::lock_guard<std::mutex> guard (owner->countLock);
        ++owner->running;
    }

    auto finished = std::make_shared<std::atomic<bool>> (false);

    try
    {
        std::thread thread ([this, owner, name, finished, job = std::move (job)]
        {
            juce::Thread::setCurrentThreadName (name);

            try
            {
                job (Ticket (owner));
            }
            catch (...)
            {
                // A job reports its failures through its completion; an escaped exception must
                // not take the host down with it.
            }

            jobEnded (owner);
            {
                const std::lock_guard<std::mutex> guard (jobsLock);
                // Stored under jobsLock, which waitForAllJobs() holds while it tests the flags, so
                // the wake-up below can't be lost.
                finished->store (true);
            }
            jobEndedSignal.notify_all();
        });

        const std::lock_guard<std::mutex> guard (jobsLock);
        jobs.push_back ({ std::move (thread), finished });
        return true;
    }
    catch (const std::exception&)
    {
        // Takes back the count raised above when no thread could be started; otherwise
        // waitForJobs() would wait out its whole timeout.
        jobEnded (owner);
        return false;
    }
}

//==============================================================================
BackgroundJobs::Ticket::Ticket (std::shared_ptr<OwnerState> ownerState) : state (std::move (ownerState)) {}

bool BackgroundJobs::Ticket::isCancelled() const noexcept { return state->cancelled.load(); }
bool BackgroundJobs::Ticket::isOwnerAlive() const noexcept { return state->alive.load(); }

BackgroundJobs::Ticket::Access::Access (OwnerState& ownerState) : lock (ownerState.useLock)
{
    // Read with the shared lock already held: retire() needs the lock exclusively to clear alive,
    // so a granted access stays valid until it is destroyed.
    granted = ownerState.alive.load();
    if (! granted)
        lock.unlock();
}

BackgroundJobs::Ticket::Access BackgroundJobs::Ticket::access() const
{
    return Access (*state);
}

namespace
{
void postUnlessGone (const std::shared_ptr<BackgroundJobs::OwnerState>& state, std::function<void()> call)
{
    // The queued call holds no ownership of the state. Expiry alone doesn't show that the owner is
    // gone, since a job past the deadline keeps the state through its Ticket, so alive is tested
    // too.
    std::weak_ptr<BackgroundJobs::OwnerState> weak (state);
    juce::MessageManager::callAsync ([weak, call = std::move (call)]
    {
        if (const auto owner = weak.lock())
            if (owner->alive.load())
                call();
    });
}
} // namespace

void BackgroundJobs::Ticket::postToMessageThread (std::function<void()> call) const
{
    postUnlessGone (state, std::move (call));
}

//==============================================================================
BackgroundJobs::Owner::Owner() : state (std::make_shared<OwnerState>()) {}

BackgroundJobs::Owner::~Owner()
{
    retire();
}

bool BackgroundJobs::Owner::launch (const juce::String& name, std::function<void (const Ticket&)> job)
{
    // Refused from the moment retire() sets cancelled, while it may still be waiting for earlier
    // jobs.
    if (state->cancelled.load() || ! state->alive.load())
        return false;

    return BackgroundJobs::getInstance().start (state, name, std::move (job));
}

int BackgroundJobs::Owner::getNumRunningJobs() const
{
    const std::lock_guard<std::mutex> guard (state->countLock);
    return state->running;
}

bool BackgroundJobs::Owner::waitForJobs (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (state->countLock);
    return state->countChanged.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)),
                                         [this] { return state->running == 0; });
}

void BackgroundJobs::Owner::retire (int deadlineMs)
{
    if (! state->alive.load())
        return;

    // Cancelling comes first so that jobs polling their Ticket can end within the deadline. The
    // deadline doesn't bound the wait for the lock below, which lasts as long as an access is
    // held.
    state->cancelled = true;
    waitForJobs (deadlineMs);

    // A job past the deadline may still be inside an access: wait for it to leave, then no job
    // is let in again.
    const std::unique_lock<std::shared_mutex> exclusive (state->useLock);
    state->alive = false;
}

void BackgroundJobs::Owner::postToMessageThread (std::function<void()> call) const
{
    postUnlessGone (state, std::move (call));
}
