#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls a function on the message thread at a steady interval while it lives.

    The audio thread hands work to the message thread through atomics and hand-off queues that the
    tick reads and empties, so it never posts a message (which takes the message queue's lock) or
    frees memory itself.
*/
class MessageThreadTicker : private juce::Timer
{
public:
    MessageThreadTicker (std::function<void()> onTick, int intervalMs);
    ~MessageThreadTicker() override;

private:
    void timerCallback() override;

    std::function<void()> tick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadTicker)
};
