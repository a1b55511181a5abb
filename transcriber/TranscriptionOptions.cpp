/*
 * Turns raw stored settings into options that lie within fixed limits. fromStoredValues limits the
 * sensitivities and the minimum length itself, takes the note range from presetRange and has
 * scaleFromCode split the combined scale code. Nothing here keeps state, so the same input gives
 * the same options.
 */
#include "transcriber/TranscriptionOptions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
/** Low and high note of each preset of the note-range window; other presets take the full range. */
std::pair<int, int> presetRange (int preset, int customMin, int customMax)
{
    switch (preset)
    {
    case 0:
        return { 12, 59 };
    case 1:
        return { 60, 83 };
    case 2:
        return { 12, 120 };
    case 3:
        return { customMin, customMax };
    default:
        return { 12, 120 };
    }
}

// NaN needs its own case: its comparisons are false, so std::clamp would hand it back unchanged.
float limited (float value, float low, float high)
{
    return std::isnan (value) ? low : std::clamp (value, low, high);
}
} // namespace

TranscriptionOptions TranscriptionOptions::fromStoredValues (int noteSensitivityPercent, float splitSensitivity, float minDuration,
                                                             int noteRangePreset, int noteRangeMin, int noteRangeMax, int scaleCode)
{
    TranscriptionOptions options;
    // 70 percent becomes 0.7, while 0 is raised to 0.05 and 100 lowered to 0.95.
    options.noteSensitivity = limited ((float) noteSensitivityPercent / 100.0f, 0.05f, 0.95f);
    options.splitSensitivity = limited (splitSensitivity, 0.05f, 0.95f);
    options.minNoteLength = std::isnan (minDuration) ? 0.01f : std::max (minDuration, 0.01f);

    const auto [first, second] = presetRange (noteRangePreset, noteRangeMin, noteRangeMax);
    // Custom limits may arrive in either order: 84 and 36 give the range 36 to 84. The clamp then
    // keeps both ends within MIDI note numbers.
    options.noteRangeLow = std::clamp (std::min (first, second), 0, 127);
    options.noteRangeHigh = std::clamp (std::max (first, second), 0, 127);

    const auto scale = scaleFromCode (scaleCode);
    options.scaleQuantize = scale.on;
    options.scaleRoot = scale.root;
    options.scaleMode = scale.mode;
    return options;
}

TranscriptionOptions::Scale TranscriptionOptions::scaleFromCode (int scaleCode) noexcept
{
    if (scaleCode < 2)
        return {};
    // Code 7 gives root (7 - 2) / 2 = 2 and mode 1. From code 26 on the root stays at 11, while
    // the mode still follows odd and even.
    return { true, std::min ((scaleCode - 2) / 2, 11), scaleCode % 2 };
}
