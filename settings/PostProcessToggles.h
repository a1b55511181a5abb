#pragma once

/** The six cleaning steps applied to a language model's answer, each on unless the user turned
    it off. Stored as the settings group "postProcessToggles" under the same names. */
struct PostProcessToggles
{
    bool quantize = true;
    bool clampPitch = true;
    bool enforceKey = true;
    bool limitPolyphony = true;
    bool clampDuration = true;
    bool trimToLength = true;
};
