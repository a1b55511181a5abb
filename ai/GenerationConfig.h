#pragma once

#include <juce_core/juce_core.h>

/** What the AI tab asks the prompt builder for. */
struct GenerationConfig
{
    juce::String genre;    ///< compared exactly; "Natural" for no genre
    juce::String fromRole; ///< role of the input phrase, "Auto" from the AI tab
    juce::String toRole;   ///< role wanted for the output
    juce::String mode;     ///< request mode (not read by the prompt builder)
    float boldness = 0.0f; ///< creativity (not read by the prompt builder)
};
