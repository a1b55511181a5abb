/*
 * Finds algorithms by id and hands out one mutex per object.
 */
#include "algorithms/registry/AlgorithmManager.h"

BaseAlgorithm* AlgorithmManager::find (const juce::String& id) const
{
    const auto found = algorithms.find (id);
    return found != algorithms.end() ? found->second.get() : nullptr;
}

std::mutex& AlgorithmManager::runLock (const BaseAlgorithm& algorithm) const
{
    const std::lock_guard<std::mutex> guard (runLocksGuard);
    // A first request inserts a null entry, filled while the guard is held.
    auto& lock = runLocks[&algorithm];

    if (lock == nullptr)
        lock = std::make_unique<std::mutex>();

    return *lock;
}
