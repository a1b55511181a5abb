#include "ui/ai/AIAnswerReader.h"

#include <benchmark/benchmark.h>

namespace
{
/** A model's answer of `notes` notes, sixteenths apart, in a code fence. */
juce::String fencedAnswer (int notes)
{
    juce::String text ("```json\n[\n");
    for (int i = 0; i < notes; ++i)
        text << "  [" << 40 + (i * 7) % 50 << ", " << i * 120 + i % 5 << ", " << 90 + i % 50 << ", " << 60 + i % 60 << "]"
             << (i + 1 < notes ? "," : "") << "\n";
    return text + "]\n```";
}

/** One answer of the AI tab's run from its text to the generation's MIDI: the fence stripped, the
    note list read, every cleaning stage with a take in A minor and a loop long enough to keep
    all notes, and the count check. */
void cleanAnswerOf1000Notes (benchmark::State& state)
{
    const auto text = fencedAnswer (1000);
    PostProcessToggles every;
    const auto config = AIAnswerReader::answerConfig (every, true, "A Minor", 120.0, 1000 * 0.125 + 1.0);

    for (auto _ : state)
    {
        const auto outcome = AIAnswerReader::read (text, 44100.0, 120.0, config);
        if (! outcome.usable)
            state.SkipWithError ("the answer was not usable");
        benchmark::DoNotOptimize (outcome.midi.getNumEvents());
    }
}
BENCHMARK (cleanAnswerOf1000Notes)->Unit (benchmark::kMillisecond);
} // namespace
