/*
 * Reports the caller's process id and tests whether an id is in use, with ids widened to long long
 * on every platform.
 */
#include "platform/ProcessIds.h"

#include <limits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace orvantis::platform::ProcessIds
{
long long getOwnId() noexcept
{
#if defined(_WIN32)
    return (long long) ::GetCurrentProcessId();
#else
    return (long long) ::getpid();
#endif
}

bool exists (long long processId) noexcept
{
    // To kill(), 0 and negative numbers mean process groups, not one process.
    if (processId < 1)
        return false;

#if defined(_WIN32)
    // The cast below would wrap: 4294967300 would become 4.
    if (processId > (long long) std::numeric_limits<DWORD>::max())
        return false;

    auto* handle = ::OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) processId);
    // A refusal still proves that the process exists.
    if (handle == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED;

    DWORD exitCode = 0;
    // A process that has ended can still be opened while another handle to it remains, so its exit
    // code decides.
    const bool running = ::GetExitCodeProcess (handle, &exitCode) && exitCode == STILL_ACTIVE;
    ::CloseHandle (handle);
    return running;
#else
    // A number that does not fit pid_t would wrap into some other process's id.
    if (processId > (long long) std::numeric_limits<pid_t>::max())
        return false;

    // errno counts only after kill() has failed; ESRCH gives false.
    return ::kill ((pid_t) processId, 0) == 0 || errno == EPERM;
#endif
}
} // namespace orvantis::platform::ProcessIds
