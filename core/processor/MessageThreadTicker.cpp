/*
 * Runs the stored function on each timer callback; the destructor stops the timer before `tick` is
 * destroyed.
 */
#include "core/processor/MessageThreadTicker.h"

MessageThreadTicker::MessageThreadTicker (std::function<void()> onTick, int intervalMs)
    : tick (std::move (onTick))
{
    startTimer (intervalMs);
}

MessageThreadTicker::~MessageThreadTicker()
{
    stopTimer();
}

void MessageThreadTicker::timerCallback()
{
    if (tick)
        tick();
}
