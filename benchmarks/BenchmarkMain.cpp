#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
void pointInside (const char* variable, const juce::File& folder)
{
    folder.createDirectory();
    ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
}
} // namespace

// Benchmarks drive the real engine, which keeps settings, logs and caches under the user's
// folders: give the run a home of its own so a benchmark never touches the user's files.
int main (int argc, char** argv)
{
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
        result = 1;
    else
        benchmark::RunSpecifiedBenchmarks();

    benchmark::Shutdown();
    home.deleteRecursively();
    return result;
}
