/*
 * Checks that TranscriptionParameters picks up the "transcription" settings group and follows the
 * scale selector. The settings are a process-wide singleton, so a test that configures from them
 * first replaces the whole group, then calls configureTranscription, then reads the values back.
 * Two ways of changing the scale are covered, through the stored code and through selectScale, and
 * both keep the root and mode when snapping goes off.
 */
#include "transcriber/TranscriptionParameters.h"

#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

namespace
{
/** Replaces the settings group "transcription" with the given keys (none: no group at all). */
void setTranscriptionGroup (std::initializer_list<std::pair<const char*, juce::var>> keys, bool present = true)
{
    auto& settings = *SettingsManager::getInstance();
    // Held for the lookup and the whole edit, and released on return, before the test lets
    // configureTranscription read the group.
    const juce::ScopedLock lock (settings.getLock());
    auto* root = settings.getConfigData().getDynamicObject();
    // A fatal assertion leaves just this helper; the calling test runs on.
    ASSERT_NE (root, nullptr);
    root->removeProperty ("transcription");
    // An empty key list still creates an empty group. Leaving the group out altogether takes
    // present == false.
    if (! present)
        return;
    auto* group = new juce::DynamicObject();
    for (const auto& [key, value] : keys)
        group->setProperty (key, value);
    // The juce::var takes the first reference to the new object, and the root's property then
    // keeps it alive after this temporary is gone.
    root->setProperty ("transcription", juce::var (group));
}
} // namespace

// No configureTranscription call here: these are the values in force until the first one, and they
// equal what a missing group yields below.
TEST (TranscriptionParameters, StartWithTheValuesBeforeConfiguration)
{
    const TranscriptionParameters parameters;
    const auto values = parameters.load();
    EXPECT_FLOAT_EQ (values.noteSensitivity, 0.7f);
    EXPECT_FLOAT_EQ (values.splitSensitivity, 0.5f);
    EXPECT_FLOAT_EQ (values.minNoteLength, 0.04f);
    EXPECT_EQ (values.noteRangeLow, 12);
    EXPECT_EQ (values.noteRangeHigh, 120);
    EXPECT_FALSE (values.scaleQuantize);
    EXPECT_EQ (values.scaleRoot, 0);
    EXPECT_EQ (values.scaleMode, 0);
}

TEST (TranscriptionParameters, ConfigurationFollowsTheSettings)
{
    struct Case
    {
        const char* name;
        // The list merely points at its elements. They live as long as `cases` because the rows
        // are brace-initialised in place.
        std::initializer_list<std::pair<const char*, juce::var>> keys;
        bool groupPresent;
        float sensitivity, split, minLength;
        int low, high;
        bool snap;
        int root, mode;
    };
    // Keys that a row leaves out must come out at their defaults, so a row with one key shows the
    // effect of that key alone. "beyond B" checks the cap: 30 - 2 = 28 would be root 14, which is
    // limited to 11, with mode 28 % 2 = 0.
    const Case cases[] = {
        { "no group", {}, false, 0.7f, 0.5f, 0.04f, 12, 120, false, 0, 0 },
        { "empty group", {}, true, 0.7f, 0.5f, 0.04f, 12, 120, false, 0, 0 },
        { "sensitivity 0", { { "noteSensitivity", 0 } }, true, 0.05f, 0.5f, 0.04f, 12, 120, false, 0, 0 },
        { "sensitivity 100", { { "noteSensitivity", 100 } }, true, 0.95f, 0.5f, 0.04f, 12, 120, false, 0, 0 },
        { "split and length limits",
          { { "splitSensitivity", 0.0 }, { "minDuration", 0.0 } },
          true,
          0.7f,
          0.05f,
          0.01f,
          12,
          120,
          false,
          0,
          0 },
        { "bass preset", { { "noteRangePreset", 0 } }, true, 0.7f, 0.5f, 0.04f, 12, 59, false, 0, 0 },
        { "mid preset", { { "noteRangePreset", 1 } }, true, 0.7f, 0.5f, 0.04f, 60, 83, false, 0, 0 },
        { "custom range reversed",
          { { "noteRangePreset", 3 }, { "noteRangeMin", 90 }, { "noteRangeMax", 30 } },
          true,
          0.7f,
          0.5f,
          0.04f,
          30,
          90,
          false,
          0,
          0 },
        { "custom range too high",
          { { "noteRangePreset", 3 }, { "noteRangeMin", 30 }, { "noteRangeMax", 200 } },
          true,
          0.7f,
          0.5f,
          0.04f,
          30,
          127,
          false,
          0,
          0 },
        { "unknown preset",
          { { "noteRangePreset", 9 }, { "noteRangeMin", 30 }, { "noteRangeMax", 40 } },
          true,
          0.7f,
          0.5f,
          0.04f,
          12,
          120,
          false,
          0,
          0 },
        { "C major", { { "scaleQuantize", 2 } }, true, 0.7f, 0.5f, 0.04f, 12, 120, true, 0, 0 },
        { "C minor", { { "scaleQuantize", 3 } }, true, 0.7f, 0.5f, 0.04f, 12, 120, true, 0, 1 },
        { "B minor", { { "scaleQuantize", 25 } }, true, 0.7f, 0.5f, 0.04f, 12, 120, true, 11, 1 },
        { "beyond B", { { "scaleQuantize", 30 } }, true, 0.7f, 0.5f, 0.04f, 12, 120, true, 11, 0 },
    };

    for (const auto& c : cases)
    {
        setTranscriptionGroup (c.keys, c.groupPresent);
        // A new object for every row, because configuration with snapping off leaves root and mode
        // alone: a reused object would carry them over from an earlier row, while the rows with
        // snapping off expect 0 and 0.
        TranscriptionParameters parameters;
        parameters.configureTranscription (*SettingsManager::getInstance());
        const auto values = parameters.load();

        EXPECT_FLOAT_EQ (values.noteSensitivity, c.sensitivity) << c.name;
        EXPECT_FLOAT_EQ (values.splitSensitivity, c.split) << c.name;
        EXPECT_FLOAT_EQ (values.minNoteLength, c.minLength) << c.name;
        EXPECT_EQ (values.noteRangeLow, c.low) << c.name;
        EXPECT_EQ (values.noteRangeHigh, c.high) << c.name;
        EXPECT_EQ (values.scaleQuantize, c.snap) << c.name;
        EXPECT_EQ (values.scaleRoot, c.root) << c.name;
        EXPECT_EQ (values.scaleMode, c.mode) << c.name;
    }
}

// The start values differ from the defaults of 0, so a reset of root or mode would show up. Code 1
// means off and names no scale.
TEST (TranscriptionParameters, ScaleSnapOffKeepsTheRootAndMode)
{
    TranscriptionParameters parameters;
    parameters.scaleQuantize = true;
    parameters.scaleRoot = 7;
    parameters.scaleMode = 1;

    setTranscriptionGroup ({ { "scaleQuantize", 1 } });
    parameters.configureTranscription (*SettingsManager::getInstance());

    EXPECT_FALSE (parameters.scaleQuantize.load());
    EXPECT_EQ (parameters.scaleRoot.load(), 7);
    EXPECT_EQ (parameters.scaleMode.load(), 1);
}

// The ids use the same coding as the stored scale code: id 5 leaves 3 after subtracting 2, so root
// 1 and mode 1.
TEST (TranscriptionParameters, TheScaleSelectorSwitchesSnappingByItsId)
{
    struct Case
    {
        int id;
        bool on;
        int root, mode;
    };
    // The order matters: id 1 comes right after 24 and expects root 11 and mode 0, the values 24
    // has set. For that reason the loop below works on one shared object.
    const Case cases[] = { { 5, true, 1, 1 }, { 2, true, 0, 0 }, { 24, true, 11, 0 }, { 1, false, 11, 0 }, { 25, true, 11, 1 } };

    TranscriptionParameters parameters;
    for (const auto& c : cases)
    {
        parameters.selectScale (c.id);
        EXPECT_EQ (parameters.scaleQuantize.load(), c.on) << c.id;
        EXPECT_EQ (parameters.scaleRoot.load(), c.root) << c.id;
        EXPECT_EQ (parameters.scaleMode.load(), c.mode) << c.id;
    }
}
