#include "platform/RegistryLock.h"

#include "platform/SafeFiles.h"

#include <chrono>
#include <map>

#if JUCE_WINDOWS
 #include <io.h>
 #include <fcntl.h>
 #include <sys/locking.h>
 #include <sys/stat.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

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

int openLockFile (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
   #if JUCE_WINDOWS
    return ::_open (path, _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
   #else
    return ::open (path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
   #endif
}

void closeLockFile (int descriptor)
{
   #if JUCE_WINDOWS
    ::_close (descriptor);
   #else
    ::close (descriptor);
   #endif
}

enum class Attempt
{
    locked,
    busy,
    failed
};

Attempt tryLock (int descriptor)
{
   #if JUCE_WINDOWS
    return ::_locking (descriptor, _LK_NBLCK, 1) == 0 ? Attempt::locked : Attempt::busy;
   #else
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return Attempt::locked;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? Attempt::busy : Attempt::failed;
    }
   #endif
}
} // namespace

RegistryLock::RegistryLock (const juce::String& lockName, const juce::File& file, int waitLimit)
    : name (lockName), lockFile (file), waitLimitMs (juce::jmax (0, waitLimit)), processMutex (getProcessMutex (lockName))
{
}

RegistryLock::~RegistryLock()
{
    // A hold left behind would keep every other holder waiting until this process ends.
    jassert (depth == 0);

    if (descriptor >= 0)
        closeLockFile (descriptor);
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
    auto fd = openLockFile (lockFile);

    if (fd < 0)
    {
        orvantis::makeFolder (lockFile.getParentDirectory());
        fd = openLockFile (lockFile);
    }

    if (fd < 0)
        return false;

    for (;;)
    {
        const auto attempt = tryLock (fd);

        if (attempt == Attempt::locked)
        {
            descriptor = fd;
            return true;
        }

        if (attempt == Attempt::failed || hasTimedOut (startMs))
        {
            closeLockFile (fd);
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
    closeLockFile (descriptor);
    descriptor = -1;
    owner.store (std::thread::id());
    processMutex.unlock();
}
} // namespace orvantis::platform
