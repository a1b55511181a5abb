#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::test
{
/** How long a test waits for something it expects to happen before it calls that a failure.

    Every wait in the tests is for an event; this is only the safety net that turns a hang into a
    failure. It is generous because a loaded machine or a sanitizer build may take many times as
    long as a quiet one: no test may pass or fail by how fast the machine is. Speed is measured by
    the benchmarks. */
class EventDeadline
{
public:
    /** How many times slower than a plain build a sanitizer build runs the same test, at most. */
    static constexpr int sanitizerSlowdown =
#if defined(__SANITIZE_THREAD__)
        5;
#elif defined(__SANITIZE_ADDRESS__)
        3;
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
        5;
 #elif __has_feature(address_sanitizer)
        3;
 #else
        1;
 #endif
#else
        1;
#endif

    /** The whole wait, in milliseconds. */
    static constexpr int milliseconds = 60 * 1000 * sanitizerSlowdown;

    /** Starts the wait now. */
    EventDeadline() noexcept;

    bool hasPassed() const noexcept;

    /** What is left of the wait; 0 once it has passed. */
    int millisecondsLeft() const noexcept;

private:
    double end;
};
} // namespace orvantis::test
