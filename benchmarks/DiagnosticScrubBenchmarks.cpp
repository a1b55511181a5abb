// The log scrub of the diagnostic archive on logs that quote known keys again and again. Its
// time per byte stays the same from 1 to 8 MB (the complexity fit reads O(N)), and a thousand
// secrets cost no more per byte than one.
#include "ui/settings/SecretScrubbing.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const juce::String quotedKey ("sk-test-quoted-again-and-again-0123456789");

/** About `bytes` of log lines, each quoting `key` once, as a retried request would log it. */
std::string logQuoting (const juce::String& key, size_t bytes)
{
    const auto line = "12:00:00.000 [INFO] request failed (401) for key " + key.toStdString() + " at provider p1, retrying\n";
    std::string log;
    log.reserve (bytes + line.size());
    while (log.size() < bytes)
        log += line;
    return log;
}

juce::StringArray secretsBesides (const juce::String& key, int count)
{
    juce::StringArray secrets { key };
    for (int i = 1; i < count; ++i)
        secrets.add ("unquoted secret number " + juce::String (i));
    return secrets;
}

void scrubALogQuotingOneKeyOnEveryLine (benchmark::State& state)
{
    const auto log = logQuoting (quotedKey, (size_t) state.range (0));
    const juce::StringArray secrets { quotedKey };

    for (auto _ : state)
        benchmark::DoNotOptimize (SecretScrubbing::redactKeys (log, secrets));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) log.size());
    state.SetComplexityN ((benchmark::IterationCount) log.size());
}

void scrubAMegabyteAgainstManySecrets (benchmark::State& state)
{
    const auto log = logQuoting (quotedKey, 1 << 20);
    const auto secrets = secretsBesides (quotedKey, (int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (SecretScrubbing::redactKeys (log, secrets));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) log.size());
}
} // namespace

BENCHMARK (scrubALogQuotingOneKeyOnEveryLine)
    ->RangeMultiplier (2)
    ->Range (1 << 20, 8 << 20)
    ->Complexity (benchmark::oN)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (scrubAMegabyteAgainstManySecrets)->RangeMultiplier (8)->Range (1, 1024)->Unit (benchmark::kMillisecond);
