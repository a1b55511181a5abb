#pragma once

namespace orvantis::platform
{
/** The id of the calling process. Differs in a child made by fork(), where the parent's
    threads no longer run. */
long getCurrentProcessId() noexcept;
} // namespace orvantis::platform
