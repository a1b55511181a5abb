#pragma once

#include <cstdint>

/** Counts the heap calls made on the calling thread while an instance lives: every operator new
    and delete and every malloc, calloc, realloc and free (of memory, not of a null pointer). Both
    families count, because JUCE's containers (a MidiBuffer's storage, every juce::Array) take
    their memory from malloc directly, never through operator new. */
namespace orvantis::bench
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::uint64_t count() const;

private:
    std::uint64_t start;
};
} // namespace orvantis::bench
