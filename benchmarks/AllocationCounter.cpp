#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::uint64_t allocationsOnThisThread = 0;

void* allocate (std::size_t size)
{
    ++allocationsOnThisThread;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationsOnThisThread;
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace orvantis::bench
{
ScopedAllocationCount::ScopedAllocationCount() : start (allocationsOnThisThread) {}
ScopedAllocationCount::~ScopedAllocationCount() = default;
std::uint64_t ScopedAllocationCount::count() const { return allocationsOnThisThread - start; }
} // namespace orvantis::bench
