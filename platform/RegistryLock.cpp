#include "platform/RegistryLock.h"

#include "platform/FileClaim.h"
#include "platform/SafeFiles.h"

#include <chrono>
#include <map>

namespace orvantis::platform
{
namespace
{
constexpr int pollIntervalMs = 2;

/** One mutex per lock name for the life of the process; never destroyed, so a lock object
    released during static destruction still finds its mutex. */
std::recursive_mutex& getProcessMutex (const juce::String& name)
{
    static auto* guard = new std::mutex();
    static auto* mutexes = new std::map<juce::String, std::unique_ptr<std::recursive_mutex>>();

    const std::lock_guard<std::mutex> hold (*guard);
    auto& entry = (*mutexes)[name];
    if (entry == nullptr)
        entry = std::make_unique<std::recursive_mutex>();
    return *entry;
}

juce::int64 nowMs() noexcept
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

using FileLocking::Attempt;
} // namespace

RegistryLock::RegistryLock (const juce::String& lockName, const juce::File& file, int waitLimit)
    : name (lockName),
      lockFile (file),
      waitLimitMs (juce::jmax (0, waitLimit)),
      processMutex (getProcessMutex (lockName))
{
}

RegistryLock::~RegistryLock()
{
    // A hold left behind would keep every other holder waiting until this process ends.
    jassert (depth == 0);

    if (descriptor >= 0)
        FileLocking::close (descriptor);
}

bool RegistryLock::hasTimedOut (juce::int64 startMs) const noexcept
{
    return nowMs() - startMs >= waitLimitMs.load();
}

bool RegistryLock::enter()
{
    const auto self = std::this_thread::get_id();

    if (owner.load() == self)
    {
        ++depth;
        return true;
    }

    const auto startMs = nowMs();

    // Waited for in short slices, so that a lowered limit ends a wait that is under way. Tried
    // rather than waited on with a deadline: the C library's deadline lock is invisible to the
    // thread checker, which would then see every hold as unlocked.
    while (! processMutex.try_lock())
    {
        if (hasTimedOut (startMs))
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    if (! lockFileWithin (startMs))
    {
        processMutex.unlock();
        return false;
    }

    owner.store (self);
    depth = 1;
    return true;
}

bool RegistryLock::lockFileWithin (juce::int64 startMs)
{
    auto fd = FileLocking::open (lockFile);

    if (fd < 0)
    {
        orvantis::makeFolder (lockFile.getParentDirectory());
        fd = FileLocking::open (lockFile);
    }

    if (fd < 0)
        return false;

    for (;;)
    {
        const auto attempt = FileLocking::tryLock (fd);

        if (attempt == Attempt::locked)
        {
            descriptor = fd;
            return true;
        }

        if (attempt == Attempt::failed || hasTimedOut (startMs))
        {
            FileLocking::close (fd);
            return false;
        }

        juce::Thread::sleep (pollIntervalMs);
    }
}

void RegistryLock::exit()
{
    if (owner.load() != std::this_thread::get_id())
    {
        jassertfalse; // only the holding thread may leave
        return;
    }

    if (--depth > 0)
        return;

    // Closing the descriptor drops the file lock with it.
    FileLocking::close (descriptor);
    descriptor = -1;
    owner.store (std::thread::id());
    processMutex.unlock();
}
} // namespace orvantis::platform
