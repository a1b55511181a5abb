#include "ai/MidiProcessor.h"
#include "ai/PromptGenerator.h"

#include <benchmark/benchmark.h>

namespace
{
/** A model's answer of `notes` notes in a code fence, with a comment on every line. */
juce::String answer (int notes)
{
    juce::String text ("```json\n[\n");
    for (int i = 0; i < notes; ++i)
        text << "  [" << 48 + (i * 7) % 36 << ", " << i * 120 << ", " << 90 + i % 50 << ", " << 60 + i % 60 << "]"
             << (i + 1 < notes ? "," : "") << " // note " << i << "\n";
    return text + "]\n```";
}

juce::MidiBuffer phrase (int notes)
{
    juce::MidiBuffer buffer;
    for (int i = 0; i < notes; ++i)
    {
        buffer.addEvent (juce::MidiMessage::noteOn (1, 48 + (i * 5) % 30, (juce::uint8) 100), i * 5512);
        buffer.addEvent (juce::MidiMessage::noteOff (1, 48 + (i * 5) % 30), i * 5512 + 5000);
    }
    return buffer;
}

/** Cleaning an answer and making MIDI of it, as the AI tab does for each answer. */
void answerToMidi (benchmark::State& state)
{
    const auto text = answer ((int) state.range (0));
    PostProcessConfig config;
    config.key = "A Minor";
    config.targetLengthTicks = (int) state.range (0) * 120;

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiProcessor::jsonToMidiWithPostProcess (text, 44100.0, 120.0, &config));
}
BENCHMARK (answerToMidi)->Arg (128)->Arg (MidiProcessor::maximumNotes)->Unit (benchmark::kMillisecond);

/** Both prompts for a phrase of 128 notes. */
void buildPrompts (benchmark::State& state)
{
    const auto input = phrase (128);
    const GenerationConfig config { "Jazz", "Auto", "Auto", "Natural Language", 0.5f };

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (PromptGenerator::generateSystemPromptLLMFriendly (config.genre));
        benchmark::DoNotOptimize (PromptGenerator::generateUserPromptLLMFriendly (config, input, 44100.0, 120.0, "swing it", 0));
    }
}
BENCHMARK (buildPrompts)->Unit (benchmark::kMillisecond);
} // namespace
