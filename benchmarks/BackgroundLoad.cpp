#include "BackgroundLoad.h"

#if JUCE_LINUX
#include <sched.h>
#endif

namespace orvantis::benchmarks
{
namespace
{
constexpr size_t chunkBytes = 1 << 20;
constexpr int chunksPerFile = 32;

/** The cores this process may run on: a run pinned to a few cores (taskset) gets one spinner per
    core it has, not one per core of the machine, which would load each of its cores twice over. */
unsigned usableCores()
{
#if JUCE_LINUX
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0 && CPU_COUNT (&allowed) > 0)
        return (unsigned) CPU_COUNT (&allowed);
#endif
    return juce::jmax (1u, std::thread::hardware_concurrency());
}
} // namespace

BackgroundLoad::BackgroundLoad (const juce::File& folder) : file (folder.getChildFile ("disk-load.bin"))
{
    folder.createDirectory();

    const auto cores = usableCores();
    for (unsigned core = 0; core < cores; ++core)
        threads.emplace_back ([this] { spin(); });

    threads.emplace_back ([this] { writeToDisk(); });
}

BackgroundLoad::~BackgroundLoad()
{
    stopping = true;

    for (auto& thread : threads)
        thread.join();

    file.deleteFile();
}

void BackgroundLoad::spin()
{
    volatile juce::uint64 counter = 0;

    while (! stopping.load (std::memory_order_relaxed))
        for (int i = 0; i < 100000; ++i)
            counter = counter + 1;
}

void BackgroundLoad::writeToDisk()
{
    const juce::HeapBlock<char> chunk (chunkBytes, true);

    while (! stopping.load())
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        for (int i = 0; i < chunksPerFile && ! stopping.load(); ++i)
        {
            out.write (chunk.get(), chunkBytes);
            out.flush(); // fsync: the disk stays busy with writes that must land
        }
    }
}
} // namespace orvantis::benchmarks
