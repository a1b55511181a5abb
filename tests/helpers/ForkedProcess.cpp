/*
 * Runs a function in a forked child and reports how it ended. The `exited` flag guards the process
 * id: kill() and the destructor signal only while it is false, and waitForExit() sets it once the
 * child is reaped.
 */
#include "helpers/ForkedProcess.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvantis::test
{
ForkedProcess::ForkedProcess (const std::function<int()>& body)
{
    std::fflush (nullptr); // or the child flushes the parent's buffered output a second time

    const auto pid = ::fork();

    if (pid == 0)
    {
        int code = 1;
        try
        {
            code = body();
        }
        catch (...)
        {
            code = 2;
        }
        // _exit() skips the stdio flush and the exit handlers inherited from the parent, so the
        // child's output is flushed by hand.
        std::fflush (nullptr);
        ::_exit (code);
    }

    processId = pid;
    // A failed fork counts as ended, so -1 never reaches waitpid(), where it would mean any child.
    exited = pid < 0;
}

ForkedProcess::~ForkedProcess()
{
    if (! exited && processId > 0)
    {
        ::kill ((pid_t) processId, SIGKILL);
        waitForExit();
    }
}

void ForkedProcess::kill (int signal)
{
    if (! exited && processId > 0)
        ::kill ((pid_t) processId, signal);
}

int ForkedProcess::waitForExit()
{
    if (exited)
        return exitCode;

    const EventDeadline deadline;

    for (;;)
    {
        int status = 0;
        const auto result = ::waitpid ((pid_t) processId, &status, WNOHANG);

        if (result == (pid_t) processId)
        {
            exited = true;
            // A child ended by SIGKILL (9) gives 137.
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : WIFSIGNALED (status) ? 128 + WTERMSIG (status) : -1;
            return exitCode;
        }

        // `exited` stays false here, so the destructor still kills a child that outlived the
        // deadline.
        if (result < 0 || deadline.hasPassed())
            return -1;

        juce::Thread::sleep (2);
    }
}

bool pollUntil (const std::function<bool()>& done)
{
    const EventDeadline deadline;

    while (! done() && ! deadline.hasPassed())
        juce::Thread::sleep (5);

    return done();
}

long long findEndedProcessId()
{
    ForkedProcess child ([] { return 0; });
    child.waitForExit();
    return child.getProcessId();
}
} // namespace orvantis::test
