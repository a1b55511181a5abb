#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvantis::benchmarks
{
/** The machine a DAW runs on while it streams audio: every core busy and the disk writing.
    While it lives, one thread per core the process may run on spins at the benchmark's own
    priority and one more writes a megabyte at a time into `folder` and waits for each to reach
    the disk (fsync), so every wait of a benchmark on the disk queues behind that traffic. */
class BackgroundLoad
{
public:
    explicit BackgroundLoad (const juce::File& folder);
    ~BackgroundLoad();

private:
    void spin();
    void writeToDisk();

    const juce::File file;
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;

    JUCE_DECLARE_NON_COPYABLE (BackgroundLoad)
};
} // namespace orvantis::benchmarks
