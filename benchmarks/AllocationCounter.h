#pragma once

#include <cstdint>

namespace orvantis::bench
{
/** Counts heap allocations made on the calling thread while an instance lives. */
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
