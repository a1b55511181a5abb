#pragma once

#include "ai/GenerationConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Builds the two texts of a language-model request: the system prompt (a producer persona for
    the genre and the strict output format) and the user prompt (the request, the genre's style
    rules, the phrase's key, tempo, length and chords, its notes and the constraints). Static
    functions without shared state. */
class PromptGenerator
{
public:
    PromptGenerator() = delete;

    /** The persona of `genre` (compared exactly) and the output format. */
    static juce::String generateSystemPromptLLMFriendly (const juce::String& genre);

    /** The user prompt for `input` (the loop region, from sample 0) at `tempo` (0 or less: 120
        BPM); `durationTicks` of 0 or less derives the length from the input. */
    static juce::String generateUserPromptLLMFriendly (const GenerationConfig& config, const juce::MidiBuffer& input, double sampleRate,
                                                       double tempo, const juce::String& request, int durationTicks);

    /** Notes of the input the prompt lists at most. */
    static constexpr int maximumInputNotes = 128;
};
