#pragma once

#include "settings/PostProcessToggles.h"

#include <juce_core/juce_core.h>

/** How a model's answer is cleaned: the six switchable stages and their settings. */
struct PostProcessConfig
{
    bool quantize = true;
    bool clampPitch = true;
    bool enforceKey = true;
    bool limitPolyphony = true;
    bool clampDuration = true;
    bool trimToLength = true;
    int gridTicks = 120; ///< a sixteenth note
    int minPitch = 12;
    int maxPitch = 84;
    juce::String key { "C Major" }; ///< root note name, a space, a mode word
    int maxVoices = 6;              ///< notes allowed to start on one tick
    int minDurationTicks = 60;
    int targetLengthTicks = 0; ///< 0 or less: no trimming to length

    /** The six switches copied from the user's settings, everything else as it is. */
    PostProcessConfig& withToggles (const PostProcessToggles& toggles) noexcept
    {
        quantize = toggles.quantize;
        clampPitch = toggles.clampPitch;
        enforceKey = toggles.enforceKey;
        limitPolyphony = toggles.limitPolyphony;
        clampDuration = toggles.clampDuration;
        trimToLength = toggles.trimToLength;
        return *this;
    }
};
