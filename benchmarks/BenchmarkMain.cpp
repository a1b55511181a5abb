#include "BackgroundLoad.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void pointInside (const char* variable, const juce::File& folder)
{
    folder.createDirectory();
    ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
}

/** Takes "--load" out of the arguments; true when it was there. */
bool takeLoadFlag (int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--load") == 0)
        {
            std::memmove (argv + i, argv + i + 1, sizeof (char*) * (size_t) (argc - i)); // argv[argc] is null
            --argc;
            return true;
        }
    }

    return false;
}
} // namespace

// Benchmarks drive the real engine, which keeps settings, logs and caches under the user's
// folders: give the run a home of its own so a benchmark never touches the user's files.
// With --load, the run shares the machine with busy cores and a disk writer (see BackgroundLoad),
// as a DAW's machine is while it streams audio.
int main (int argc, char** argv)
{
    const auto underLoad = takeLoadFlag (argc, argv);

    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("orvantis-bench-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false);
    pointInside ("HOME", home);
    pointInside ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    pointInside ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    pointInside ("TMPDIR", home.getChildFile ("tmp"));
    pointInside ("XDG_RUNTIME_DIR", home.getChildFile ("run"));
    ::unsetenv ("DBUS_SESSION_BUS_ADDRESS"); // keeps the run away from the user's keyring

    benchmark::Initialize (&argc, argv);
    int result = 0;

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
    {
        result = 1;
    }
    else
    {
        const auto load = underLoad ? std::make_unique<orvantis::benchmarks::BackgroundLoad> (home.getChildFile ("load")) : nullptr;
        benchmark::AddCustomContext ("load", underLoad ? "busy cores and a disk writer" : "none");
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    home.deleteRecursively();
    return result;
}
