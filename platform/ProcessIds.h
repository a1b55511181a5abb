#pragma once

namespace orvantis::platform::ProcessIds
{
/** The id of the calling process (differs in a child made by fork()). */
long long getOwnId() noexcept;

/** True when a process with this id exists: signal 0 reaches it, or is refused only because
    the caller may not signal it. Ids below 1 never exist. */
bool exists (long long processId) noexcept;
} // namespace orvantis::platform::ProcessIds
