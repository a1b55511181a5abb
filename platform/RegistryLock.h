#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace orvantis::platform
{
/** A named lock that excludes every other holder: other threads and other objects of the same
    name in this process, other plug-in bundles loaded into this process and other processes.

    Built on flock() on a lock file of its own (a fresh open file description per hold, so two
    holders in one process exclude each other too) plus a process-wide mutex of the same name.
    Every wait is bounded: `enter` gives up after the wait limit and returns false, so a holder
    that hangs (a stopped process, say) never hangs the caller. A process that dies releases its
    hold with its descriptors. The lock file is never deleted.

    An object may be entered again by the thread that holds it; each `enter` that succeeded
    needs its `exit`. */
class RegistryLock
{
public:
    /** `name` names the process-wide mutex; `lockFile` is the file that is locked (its folder
        is created when missing). */
    RegistryLock (const juce::String& name, const juce::File& lockFile, int waitLimitMs = 1000);
    ~RegistryLock();

    /** Waits at most the wait limit for the lock; false when it was not had in time or the
        lock file cannot be opened. */
    bool enter();

    /** Releases one hold of the calling thread. */
    void exit();

    /** Changes the longest wait; a wait that is under way follows the new limit, measured
        from its own start. */
    void setWaitLimit (int milliseconds) noexcept { waitLimitMs.store (juce::jmax (0, milliseconds)); }
    int getWaitLimit() const noexcept { return waitLimitMs.load(); }

    const juce::String& getName() const noexcept { return name; }
    const juce::File& getLockFile() const noexcept { return lockFile; }

    /** Enters in its constructor and exits in its destructor when the hold was had. */
    class ScopedHold
    {
    public:
        explicit ScopedHold (RegistryLock& l) : lock (l), held (l.enter()) {}
        ~ScopedHold()
        {
            if (held)
                lock.exit();
        }

        bool isHeld() const noexcept { return held; }

    private:
        RegistryLock& lock;
        const bool held;

        JUCE_DECLARE_NON_COPYABLE (ScopedHold)
    };

private:
    bool lockFileWithin (juce::int64 startMs);
    bool hasTimedOut (juce::int64 startMs) const noexcept;

    const juce::String name;
    const juce::File lockFile;
    std::atomic<int> waitLimitMs;
    std::recursive_mutex& processMutex;
    std::atomic<std::thread::id> owner {};
    int depth = 0;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (RegistryLock)
};
} // namespace orvantis::platform
