#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>

/** The registry that maps each algorithm id to one long-lived algorithm object.

    It is filled once (see registerBuiltInAlgorithms) and only read afterwards, so looking an id
    up needs no lock. Ids compare exactly and case-sensitively.
*/
class AlgorithmManager
{
public:
    /** The request runner's record of one result. */
    struct GenerationResult
    {
        juce::String outputFile;
        juce::String algorithmId;
        juce::String variantLabel;
        bool success = false;
    };

    /** The registered algorithms by id. */
    std::map<juce::String, std::unique_ptr<BaseAlgorithm>> algorithms;

    /** The object registered under `id`, or nullptr. */
    BaseAlgorithm* find (const juce::String& id) const;

    /** The lock that gives one run exclusive use of `algorithm`: an object may keep the settings
        of its current run in its members, so hold it around getFileTag() and process(). Runs on
        different objects do not wait for each other. Safe to call from any request thread. */
    std::mutex& runLock (const BaseAlgorithm& algorithm) const;

private:
    mutable std::mutex runLocksGuard;
    mutable std::map<const BaseAlgorithm*, std::unique_ptr<std::mutex>> runLocks;
};
