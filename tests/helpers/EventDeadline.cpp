/*
 * Fixes an end time at construction and compares later counter readings with it.
 */
#include "helpers/EventDeadline.h"

namespace orvantis::test
{
EventDeadline::EventDeadline() noexcept
    : end (juce::Time::getMillisecondCounterHiRes() + milliseconds)
{
}

bool EventDeadline::hasPassed() const noexcept
{
    return juce::Time::getMillisecondCounterHiRes() >= end;
}

int EventDeadline::millisecondsLeft() const noexcept
{
    // Fractions are cut: 0.6 ms left gives 0.
    return (int) juce::jmax (0.0, end - juce::Time::getMillisecondCounterHiRes());
}
} // namespace orvantis::test
