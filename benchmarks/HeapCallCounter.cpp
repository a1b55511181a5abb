/*
 * Replaces the process's malloc, calloc and realloc with versions that bump a per-thread counter
 * and forward to glibc. A scoped count remembers the counter at its construction and reports the
 * difference, so nested scopes don't disturb each other.
 */
#include "HeapCallCounter.h"

#include <cstddef>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
}

namespace
{
thread_local std::uint64_t heapCallsOnThisThread = 0;
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    ++heapCallsOnThisThread;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    ++heapCallsOnThisThread;
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counts once per call, whether or not the block moves.
    ++heapCallsOnThisThread;
    return __libc_realloc (pointer, size);
}
}

namespace orvantis::bench
{
ScopedHeapCallCount::ScopedHeapCallCount() : start (heapCallsOnThisThread) {}
ScopedHeapCallCount::~ScopedHeapCallCount() = default;
std::uint64_t ScopedHeapCallCount::count() const { return heapCallsOnThisThread - start; }
} // namespace orvantis::bench
