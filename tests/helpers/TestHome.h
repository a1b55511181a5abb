#pragma once

#include "helpers/EventDeadline.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace orvantis::test
{
/** The fresh home folder of this process, the one HOME names: the tests' main (and the
    benchmarks' main) makes it and points HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, TMPDIR and the
    XDG user folders inside it, so no test sees a real user's files. */
juce::File home();

/** Whether an X display is there for windows on the desktop; a test that needs one skips without
    it (the test command runs under xvfb-run). */
bool haveDisplay();

/** Runs the message loop until `done` answers true or the EventDeadline passes; returns `done()`. */
bool runMessageLoopUntil (const std::function<bool()>& done);

/** Runs the message loop until every message posted before the call has been delivered (and
    what those post in turn, to a few rounds), or the EventDeadline passes; true when they were. */
bool runPendingMessages();

/** Runs the message loop until a timer of `intervalMs` started now has fired `count` times (or
    the EventDeadline passes). JUCE fires due timers in the order they fall due, so by then every
    timer of at most half that interval that was already running has fired at least `count`
    times, however late the machine runs them. */
bool runMessageLoopForTimerTicks (int intervalMs, int count);
} // namespace orvantis::test
