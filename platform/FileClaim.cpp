/*
 * Claims a file by opening it and locking the descriptor, with _locking on Windows and flock
 * elsewhere. FileClaim stores the descriptor only after the lock is won, so a stored value of 0 or
 * more means the claim is held. Releasing closes the descriptor but leaves the file on disk.
 */
#include "platform/FileClaim.h"

#if JUCE_WINDOWS
#include <fcntl.h>
#include <io.h>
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
int FileLocking::open (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
#if JUCE_WINDOWS
    return ::_open (path, _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open (path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
#endif
}

void FileLocking::close (int descriptor)
{
#if JUCE_WINDOWS
    ::_close (descriptor);
#else
    ::close (descriptor);
#endif
}

FileLocking::Attempt FileLocking::tryLock (int descriptor)
{
#if JUCE_WINDOWS
    // Locks one byte at the file position, which is 0 just after opening.
    return ::_locking (descriptor, _LK_NBLCK, 1) == 0 ? Attempt::locked : Attempt::busy;
#else
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return Attempt::locked;
        // A signal interrupted the call before it gave an answer, so it is tried again.
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? Attempt::busy : Attempt::failed;
    }
#endif
}

bool FileClaim::tryClaim (const juce::File& file)
{
    // Opening again would overwrite the held descriptor and leak it with its lock.
    if (isHeld())
        return true;

    const int fd = FileLocking::open (file);
    if (fd < 0)
        return false;

    if (FileLocking::tryLock (fd) != FileLocking::Attempt::locked)
    {
        FileLocking::close (fd);
        return false;
    }

    descriptor = fd;
    return true;
}

void FileClaim::release()
{
    // Closing the descriptor drops the lock with it.
    if (descriptor >= 0)
        FileLocking::close (descriptor);
    // Makes a second release, such as the destructor's, do nothing.
    descriptor = -1;
}

bool FileClaim::isFree (const juce::File& file)
{
    // The probe's destructor drops the lock again on return.
    FileClaim probe;
    return probe.tryClaim (file);
}
} // namespace orvantis::platform
