#include "helpers/TestHome.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace orvantis::test
{
juce::File home()
{
    // The process's main made it and pointed HOME at it before anything else ran.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

bool runMessageLoopUntil (const std::function<bool()>& done)
{
    const EventDeadline deadline;

    while (! done() && ! deadline.hasPassed())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return done();
}

bool runPendingMessages()
{
    // The queue delivers in order, so a marker posted last arrives after everything before it;
    // a few markers in a row also let the callbacks those messages post run.
    for (int round = 0; round < 3; ++round)
    {
        // Shared, so a marker that arrives after a timed-out wait touches nothing freed.
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        if (! runMessageLoopUntil ([reached] { return *reached; }))
            return false;
    }
    return true;
}

bool runMessageLoopForTimerTicks (int intervalMs, int count)
{
    struct CountingTimer : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } timer;

    timer.startTimer (intervalMs);
    return runMessageLoopUntil ([&] { return timer.ticks >= count; });
}
} // namespace orvantis::test
