/*
 * Chains the live caches of a thread, newest first, so they must be destroyed in reverse order of
 * creation.
 */
#include "algorithms/toolkit/AlgorithmInputCache.h"

namespace
{
thread_local AlgorithmInputCache* innermost = nullptr;
} // namespace

AlgorithmInputCache::AlgorithmInputCache() : outer (innermost)
{
    innermost = this;
}

AlgorithmInputCache::~AlgorithmInputCache()
{
    innermost = outer;
}

AlgorithmInputCache* AlgorithmInputCache::active() noexcept
{
    return innermost;
}
