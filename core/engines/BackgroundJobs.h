#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

/** The plug-in module's registry of background jobs (algorithm and language-model requests,
    quota queries, the update check, band regenerations).

    Every job runs on a thread of its own and belongs to an Owner, the object that started it (a
    processor, a panel, a window). An owner's destruction cancels its jobs, waits for them with a
    deadline, and then makes sure that no job touches it again: a job reaches its owner's data
    only inside a Ticket::Access, which the owner's retirement waits for and refuses afterwards.
    Completions posted to the message thread are dropped when their owner is gone by then.
    Threads that outlive their owners are joined when the module unloads.
*/
class BackgroundJobs
{
public:
    class Owner;
    class Ticket;

    /** The module's registry, created on first use and destroyed when the module unloads. */
    static BackgroundJobs& getInstance();

    ~BackgroundJobs();

    /** Jobs of every owner that have not ended yet. */
    int getNumRunningJobs() const;

    /** Waits until every job of the module has ended; false when `timeoutMs` passed first. */
    bool waitForAllJobs (int timeoutMs);

    //==============================================================================
    /** What an owner and its jobs share. */
    struct OwnerState
    {
        std::atomic<bool> cancelled { false };
        std::atomic<bool> alive { true };
        std::shared_mutex useLock;

        std::mutex countLock;
        std::condition_variable countChanged;
        int running = 0;
    };

    //==============================================================================
    /** What a job holds: its owner's cancel flag, guarded access to the owner, and the way back
        to the message thread. Copyable. */
    class Ticket
    {
    public:
        explicit Ticket (std::shared_ptr<OwnerState> ownerState);

        /** True once the owner has asked its jobs to end. */
        bool isCancelled() const noexcept;

        /** True while the owner exists. */
        bool isOwnerAlive() const noexcept;

        /** While an Access that tests true lives, the owner waits before it goes away; an Access
            that tests false means the owner is gone and must not be touched. Keep it short of
            anything that waits for the message thread. */
        class Access
        {
        public:
            explicit operator bool() const noexcept { return granted; }

        private:
            friend class Ticket;
            explicit Access (OwnerState& ownerState);
            std::shared_lock<std::shared_mutex> lock;
            bool granted = false;
        };

        Access access() const;

        /** Runs `call` on the message thread, unless the owner is gone by then. */
        void postToMessageThread (std::function<void()> call) const;

    private:
        std::shared_ptr<OwnerState> state;
    };

    //==============================================================================
    /** A member of each object that starts jobs. Its destructor retires it with the default
        deadline; an object whose jobs read its other members retires it first thing in its own
        destructor. */
    class Owner
    {
    public:
        Owner();
        ~Owner();

        /** Starts `job` on a thread of its own, named `name`. False when no thread could be
            started (or the owner is retired); the job then never runs. */
        bool launch (const juce::String& name, std::function<void (const Ticket&)> job);

        /** Jobs of this owner that have not ended. */
        int getNumRunningJobs() const;

        /** Waits until this owner's jobs have ended; false when `timeoutMs` passed first. */
        bool waitForJobs (int timeoutMs);

        /** Cancels the jobs, waits up to `deadlineMs` for them to end, then waits for the accesses
            still in progress and marks the owner gone, so no job reaches it afterwards. Safe to
            call more than once. */
        void retire (int deadlineMs = defaultDeadlineMs);

        /** Runs `call` on the message thread, unless the owner is gone by then. */
        void postToMessageThread (std::function<void()> call) const;

        static constexpr int defaultDeadlineMs = 10000;

    private:
        std::shared_ptr<OwnerState> state;

        JUCE_DECLARE_NON_COPYABLE (Owner)
    };

private:
    BackgroundJobs();

    struct Job
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    bool start (const std::shared_ptr<OwnerState>& owner, const juce::String& name, std::function<void (const Ticket&)> job);
    void reapFinishedJobs();
    static void jobEnded (const std::shared_ptr<OwnerState>& owner);

    mutable std::mutex jobsLock;
    std::condition_variable jobEndedSignal;
    std::vector<Job> jobs;

    JUCE_DECLARE_NON_COPYABLE (BackgroundJobs)
};
