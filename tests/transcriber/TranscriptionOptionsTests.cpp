/*
 * Checks how TranscriptionOptions::fromStoredValues turns raw stored numbers into limited,
 * ready-to-use options. The arguments run from sensitivity in percent, split sensitivity and
 * minimum length to range preset, custom bounds and scale code. A test varies one group of them
 * and holds the others at plain values.
 */
#include "transcriber/TranscriptionOptions.h"

#include <gtest/gtest.h>

TEST (TranscriptionOptions, DefaultsOfAFreshSettingsFile)
{
    const auto options = TranscriptionOptions::fromStoredValues (70, 0.5f, 0.04f, 2, 12, 120, 1);
    EXPECT_FLOAT_EQ (options.noteSensitivity, 0.7f);
    EXPECT_FLOAT_EQ (options.splitSensitivity, 0.5f);
    EXPECT_FLOAT_EQ (options.minNoteLength, 0.04f);
    EXPECT_EQ (options.noteRangeLow, 12);
    EXPECT_EQ (options.noteRangeHigh, 120);
    EXPECT_FALSE (options.scaleQuantize);
}

TEST (TranscriptionOptions, SensitivitiesAndLengthAreLimited)
{
    // One percent would be 0.01 and is raised to the 0.05 floor; the length has its own, lower
    // floor of 0.01.
    auto options = TranscriptionOptions::fromStoredValues (1, 0.0f, 0.0f, 2, 0, 0, 0);
    EXPECT_FLOAT_EQ (options.noteSensitivity, 0.05f);
    EXPECT_FLOAT_EQ (options.splitSensitivity, 0.05f);
    EXPECT_FLOAT_EQ (options.minNoteLength, 0.01f);

    options = TranscriptionOptions::fromStoredValues (250, 3.0f, 5.0f, 2, 0, 0, 0);
    EXPECT_FLOAT_EQ (options.noteSensitivity, 0.95f);
    EXPECT_FLOAT_EQ (options.splitSensitivity, 0.95f);
    EXPECT_FLOAT_EQ (options.minNoteLength, 5.0f);
}

// Preset 3 sorts the custom bounds and clamps them, so -20 and 400 give 0 and 127. The other
// presets ignore them, and unknown numbers get the range of preset 2.
TEST (TranscriptionOptions, NoteRangeFollowsThePreset)
{
    struct Case
    {
        int preset, customMin, customMax, low, high;
    };
    const Case cases[] = {
        { 0, 1, 2, 12, 59 },   { 1, 1, 2, 60, 83 },     { 2, 1, 2, 12, 120 },   { 3, 30, 90, 30, 90 },
        { 3, 90, 30, 30, 90 }, { 3, -20, 400, 0, 127 }, { 7, 30, 90, 12, 120 }, { -1, 30, 90, 12, 120 },
    };

    for (const auto& c : cases)
    {
        const auto options = TranscriptionOptions::fromStoredValues (70, 0.5f, 0.04f, c.preset, c.customMin, c.customMax, 1);
        EXPECT_EQ (options.noteRangeLow, c.low) << c.preset;
        EXPECT_EQ (options.noteRangeHigh, c.high) << c.preset;
    }
}

// From code 2 on, the root is (code - 2) / 2, capped at 11, and the mode is (code - 2) % 2: code 9
// leaves 7, so root 3 and mode 1.
TEST (TranscriptionOptions, ScaleCodeCarriesRootAndMode)
{
    struct Case
    {
        int code;
        bool on;
        int root, mode;
    };
    const Case cases[] = { { 0, false, 0, 0 }, { 1, false, 0, 0 },  { 2, true, 0, 0 },   { 3, true, 0, 1 },
                           { 9, true, 3, 1 },  { 25, true, 11, 1 }, { 100, true, 11, 0 } };

    for (const auto& c : cases)
    {
        const auto options = TranscriptionOptions::fromStoredValues (70, 0.5f, 0.04f, 2, 12, 120, c.code);
        EXPECT_EQ (options.scaleQuantize, c.on) << c.code;
        EXPECT_EQ (options.scaleRoot, c.root) << c.code;
        EXPECT_EQ (options.scaleMode, c.mode) << c.code;
    }
}
