#pragma once

#include "helpers/EventDeadline.h"

#include <functional>

namespace orvantis::test
{
/** A child process made by fork() that runs `body` and ends with its result as exit code,
    without returning into the test framework. It shares the test's temporary home.

    Fork before the test starts threads of its own: the child gets only the forking thread. The
    destructor kills a child that still runs and reaps it. */
class ForkedProcess
{
public:
    explicit ForkedProcess (const std::function<int()>& body);
    ~ForkedProcess();

    ForkedProcess (const ForkedProcess&) = delete;
    ForkedProcess& operator= (const ForkedProcess&) = delete;

    long long getProcessId() const noexcept { return processId; }

    /** Sends `signal` (SIGKILL when not given). */
    void kill (int signal = 9);

    /** Waits for the child to end (at most until the EventDeadline); its exit code, 128 + the
        signal that ended it, or -1 when it still runs. */
    int waitForExit();

    bool hasExited() const noexcept { return exited; }

private:
    long long processId = -1;
    bool exited = false;
    int exitCode = -1;
};

/** Polls `done` every few milliseconds (without a message loop) until it holds or the
    EventDeadline passes; returns `done()`. */
bool pollUntil (const std::function<bool()>& done);

/** The id of a process that has ended and been reaped: no process has it right now. */
long long findEndedProcessId();
} // namespace orvantis::test
