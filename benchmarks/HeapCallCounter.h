#pragma once

#include <cstdint>

namespace orvantis::bench
{
/** Counts the calls to malloc, calloc and realloc made on the calling thread while an instance
    lives. Wider than ScopedAllocationCount: JUCE's containers (a MidiBuffer's storage, every
    juce::Array) take their memory from malloc directly, never through operator new. */
class ScopedHeapCallCount
{
public:
    ScopedHeapCallCount();
    ~ScopedHeapCallCount();

    std::uint64_t count() const;

private:
    std::uint64_t start;
};
} // namespace orvantis::bench
