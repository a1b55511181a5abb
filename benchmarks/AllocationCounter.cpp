#include "AllocationCounter.h"

#include <cstddef>
#include <new>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace
{
thread_local std::uint64_t heapCallsOnThisThread = 0;

// Goes to glibc directly, so a new counts once, not once more as the malloc behind it.
void* allocate (std::size_t size)
{
    ++heapCallsOnThisThread;

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    ++heapCallsOnThisThread;
    return __libc_malloc (size == 0 ? 1 : size);
}

// Giving memory back takes the allocator's locks just as taking it does: a release counts too.
void release (void* pointer) noexcept
{
    if (pointer == nullptr)
        return;

    ++heapCallsOnThisThread;
    __libc_free (pointer);
}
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
        ++heapCallsOnThisThread;
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        release (pointer);
    }
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}

namespace orvantis::bench
{
ScopedAllocationCount::ScopedAllocationCount() : start (heapCallsOnThisThread) {}
ScopedAllocationCount::~ScopedAllocationCount() = default;
std::uint64_t ScopedAllocationCount::count() const
{
    return heapCallsOnThisThread - start;
}
} // namespace orvantis::bench
