/*
 * Asks the system on every call and caches nothing, so a forked child gets its own id.
 */
#include "platform/CurrentProcess.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace orvantis::platform
{
long getCurrentProcessId() noexcept
{
#if defined(_WIN32)
    return (long) ::_getpid();
#else
    return (long) ::getpid();
#endif
}
} // namespace orvantis::platform
