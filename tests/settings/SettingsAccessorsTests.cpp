/*
 * Checks the typed getters and setters of SettingsManager against the JSON document behind them.
 * Each test installs in-memory credentials and, where it needs one, writes a settings file before
 * it calls getInstance(), because the file has to be in place when it is loaded. Getters mostly
 * take the caller's default for a missing value. Setters change the document in memory, and the
 * tests then call save() and read the file back to see what was stored; the tooltips setter is the
 * exception that saves by itself.
 */
#include "SettingsTestSupport.h"

#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (SettingsAccessors, AFreshSettingsFileGivesTheDefaultOfEveryKey)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    EXPECT_TRUE (settings->getTooltipsEnabled (true));
    EXPECT_FALSE (settings->getShowTestControls (false));
    EXPECT_FALSE (settings->getReceiverModeEnabled (false));

    // This getter takes no default from the caller: with no stored group, all six switches count
    // as on.
    const auto toggles = settings->getPostProcessToggles();
    EXPECT_TRUE (toggles.quantize && toggles.clampPitch && toggles.enforceKey && toggles.limitPolyphony && toggles.clampDuration
                 && toggles.trimToLength);

    EXPECT_EQ (settings->getTranscriptionNoteSensitivity (70), 70);
    EXPECT_FLOAT_EQ (settings->getTranscriptionMinDuration (0.04f), 0.04f);
    EXPECT_FLOAT_EQ (settings->getTranscriptionSplitSensitivity (0.5f), 0.5f);
    EXPECT_EQ (settings->getTranscriptionScaleQuantize (1), 1);
    EXPECT_EQ (settings->getTranscriptionNoteRangeMin (12), 12);
    EXPECT_EQ (settings->getTranscriptionNoteRangeMax (120), 120);
    EXPECT_EQ (settings->getTranscriptionNoteRangePreset (2), 2);

    EXPECT_EQ (settings->getLastExportFolder ("/start"), "/start");
    EXPECT_EQ (settings->getLastMidiImportFolder (""), "");
    EXPECT_EQ (settings->getAlgorithmIntParam ("bassfromchord", "octave", 3), 3);
}

TEST (SettingsAccessors, StoredValuesWinOverTheCallersDefault)
{
    useInMemoryCredentials();
    // Each stored value differs from the default passed for it below, so a getter that ignored the
    // file would fail.
    writeSettingsFile (R"({"tooltipsEnabled": false, "showTestControls": true, "receiverModeEnabled": true,
                          "transcription": {"noteSensitivity": 55, "minDuration": 0.125, "splitSensitivity": 0.75,
                                            "scaleQuantize": 7, "noteRangeMin": 30, "noteRangeMax": 90, "noteRangePreset": 3}})");
    auto* settings = SettingsManager::getInstance();

    EXPECT_FALSE (settings->getTooltipsEnabled (true));
    EXPECT_TRUE (settings->getShowTestControls (false));
    EXPECT_TRUE (settings->getReceiverModeEnabled (false));
    EXPECT_EQ (settings->getTranscriptionNoteSensitivity (70), 55);
    EXPECT_FLOAT_EQ (settings->getTranscriptionMinDuration (0.04f), 0.125f);
    EXPECT_FLOAT_EQ (settings->getTranscriptionSplitSensitivity (0.5f), 0.75f);
    EXPECT_EQ (settings->getTranscriptionScaleQuantize (1), 7);
    EXPECT_EQ (settings->getTranscriptionNoteRangeMin (12), 30);
    EXPECT_EQ (settings->getTranscriptionNoteRangeMax (120), 90);
    EXPECT_EQ (settings->getTranscriptionNoteRangePreset (2), 3);
}

TEST (SettingsAccessors, AMissingSwitchOfThePostProcessingGroupStaysOn)
{
    useInMemoryCredentials();
    // One switch is off, five are missing and one name is not among the six. The missing ones must
    // read as on, and the foreign name must not disturb the rest.
    writeSettingsFile (R"({"postProcessToggles": {"quantize": false, "legacySwitch": true}})");
    auto* settings = SettingsManager::getInstance();

    const auto toggles = settings->getPostProcessToggles();
    EXPECT_FALSE (toggles.quantize);
    EXPECT_TRUE (toggles.clampPitch && toggles.enforceKey && toggles.limitPolyphony && toggles.clampDuration && toggles.trimToLength);

    // The setter has to rebuild the group with exactly the six names, so legacySwitch must be gone
    // from the file. StringArray equality compares position by position, which makes the order
    // part of the check. The values follow that same order: the second and the sixth are false, so
    // clampPitch and trimToLength are off.
    settings->setPostProcessToggles ({ true, false, true, false, true, false });
    settings->save();

    const auto group = readSettingsFile()["postProcessToggles"];
    juce::StringArray names;
    for (const auto& property : group.getDynamicObject()->getProperties())
    {
        names.add (property.name.toString());
        EXPECT_TRUE (property.value.isBool());
    }
    EXPECT_EQ (names, juce::StringArray ({ "quantize", "clampPitch", "enforceKey", "limitPolyphony", "clampDuration", "trimToLength" }));
    EXPECT_FALSE ((bool) group["clampPitch"]);
    EXPECT_FALSE (settings->getPostProcessToggles().trimToLength);
}

TEST (SettingsAccessors, AGroupStoredAsANumberReadsAsMissingAndIsNeverWrittenThrough)
{
    useInMemoryCredentials();
    // A number, a text and an array stand where objects belong. Getters must answer as if the
    // groups were missing, and setters must drop their change instead of replacing the stored
    // value.
    writeSettingsFile (R"({"ui": 5, "algorithms": "none", "postProcessToggles": [false]})");
    auto* settings = SettingsManager::getInstance();
    // Taken after loading, so that anything getInstance() adds to the document is not mistaken for
    // the work of a setter.
    const auto before = documentText();

    EXPECT_EQ (settings->getLastExportFolder (""), "");
    EXPECT_EQ (settings->getAlgorithmIntParam ("acidbass", "steps", 16), 16);
    EXPECT_TRUE (settings->getPostProcessToggles().quantize);

    settings->setLastExportFolder ("/music/out");
    settings->setLastMidiImportFolder ("/music/in");
    settings->setLastGenerationTab (3);
    settings->setAlgorithmIntParam ("acidbass", "steps", 8);

    EXPECT_EQ (documentText(), before);
}

TEST (SettingsAccessors, AnAlgorithmParameterCreatesItsGroupsAndSiblingsShareThem)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    // This test prepares no groups, so the first setter has to create both "algorithms" and
    // "bassfromchord". The third call finds "chord2melody" in place and must add to it without
    // losing noteLengthVary, so three calls leave two groups.
    settings->setAlgorithmIntParam ("bassfromchord", "octave", 2);
    settings->setAlgorithmBoolParam ("chord2melody", "noteLengthVary", true);
    settings->setAlgorithmFloatParam ("chord2melody", "density", 0.1f);
    settings->save();

    const auto algorithms = readSettingsFile()["algorithms"];
    // Comparing the whole text also shows that the group holds nothing besides octave and that the
    // number is written as an integer.
    EXPECT_EQ (juce::JSON::toString (algorithms["bassfromchord"], true), R"({"octave": 2})");
    EXPECT_TRUE (algorithms["chord2melody"]["noteLengthVary"].isBool());
    EXPECT_TRUE (algorithms["chord2melody"]["density"].isDouble());
    EXPECT_EQ (algorithms.getDynamicObject()->getProperties().size(), 2);

    EXPECT_EQ (settings->getAlgorithmIntParam ("bassfromchord", "octave", 0), 2);
    EXPECT_TRUE (settings->getAlgorithmBoolParam ("chord2melody", "noteLengthVary", false));
    EXPECT_FLOAT_EQ (settings->getAlgorithmFloatParam ("chord2melody", "density", 0.0f), 0.1f);
}

TEST (SettingsAccessors, AFloatParameterReadsBackExactlyFromTheFile)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    // None of these values has an exact binary form, so a file written with too few digits would
    // read back as a neighbouring float. That is why the checks use EXPECT_EQ and not
    // EXPECT_FLOAT_EQ, which tolerates a few units in the last place.
    const float values[] = { 0.1f, 1.0f / 3.0f, 123.456f, -7.25e-5f };

    for (int i = 0; i < 4; ++i)
        settings->setAlgorithmFloatParam ("melodyvariationy", "p" + juce::String (i), values[i]);
    settings->save();

    const auto stored = readSettingsFile()["algorithms"]["melodyvariationy"];
    // Each value is checked twice: the getter may answer from memory and would then match even if
    // the file had lost digits, so the number in the file is compared too.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ ((float) (double) stored[juce::Identifier ("p" + juce::String (i))], values[i]);
        EXPECT_EQ (settings->getAlgorithmFloatParam ("melodyvariationy", "p" + juce::String (i), 0.0f), values[i]);
    }
}

// One stored value and what each of the three getters must make of it. The readings can differ:
// the text "0.25" is 0 as an int, false as a bool and 0.25 as a float.
struct ConversionCase
{
    const char* name;
    // Goes into the document as it stands, so a text value has to bring its own quotes: "\"3\"" is
    // stored as a text and "1" as a number.
    const char* storedValue; // JSON text of "algorithms"/"x"/"p"
    int asInt;
    bool asBool;
    float asFloat;
};

// GoogleTest calls this to describe a parameter, so a failing case shows its name instead of the
// bytes of the struct.
void PrintTo (const ConversionCase& conversion, std::ostream* out)
{
    *out << conversion.name;
}

class SettingsAccessorsConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P (SettingsAccessorsConversion, AValueOfAnotherTypeIsConvertedNotRejected)
{
    useInMemoryCredentials();
    writeSettingsFile (juce::String ("{\"algorithms\": {\"x\": {\"p\": ") + GetParam().storedValue + "}}}");
    auto* settings = SettingsManager::getInstance();

    // The defaults are chosen so that they cannot pass for a result: -99 is no case's answer, and
    // the bool default is the opposite of the expected value. A getter that rejected the stored
    // type and fell back would fail here.
    EXPECT_EQ (settings->getAlgorithmIntParam ("x", "p", -99), GetParam().asInt);
    EXPECT_EQ (settings->getAlgorithmBoolParam ("x", "p", ! GetParam().asBool), GetParam().asBool);
    EXPECT_FLOAT_EQ (settings->getAlgorithmFloatParam ("x", "p", -99.0f), GetParam().asFloat);
}

// A text without a number reads as 0. Text counts as true when its integer part is not 0, so
// "0.25" is false, while the stored number 2.75 is true although it becomes 2 as an int. The last
// argument turns each name into part of a test name, so names must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    StoredTypes, SettingsAccessorsConversion,
    ::testing::Values (ConversionCase { "textNumber", "\"3\"", 3, true, 3.0f }, ConversionCase { "textSeventy", "\"70\"", 70, true, 70.0f },
                       ConversionCase { "textWithoutNumber", "\"loud\"", 0, false, 0.0f },
                       ConversionCase { "integerOne", "1", 1, true, 1.0f }, ConversionCase { "boolTrue", "true", 1, true, 1.0f },
                       ConversionCase { "decimal", "2.75", 2, true, 2.75f }, ConversionCase { "textDecimal", "\"0.25\"", 0, false, 0.25f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsAccessors, AFolderStoredAsANumberReadsAsItsText)
{
    useInMemoryCredentials();
    writeSettingsFile (R"({"ui": {"lastExportFolder": 5, "lastMidiImportFolder": "/gone/long/ago"}})");
    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getLastExportFolder (""), "5");
    EXPECT_EQ (settings->getLastMidiImportFolder (""), "/gone/long/ago"); // a folder that no longer exists stays
}

TEST (SettingsAccessors, ASetterChangesMemoryOnlyUntilSomebodySaves)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->setLastExportFolder ("/music/exports");
    settings->setGroupingMode (2);
    settings->setLastGenerationTab (4);

    EXPECT_EQ (settings->getLastExportFolder (""), "/music/exports");
    // What the next process would read:
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("/music/exports"));
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("groupingMode"));

    // One save carries all three changes. groupingMode belongs at the top level of the document,
    // the other two inside "ui".
    settings->save();
    const auto saved = readSettingsFile();
    EXPECT_EQ (saved["ui"]["lastExportFolder"].toString(), "/music/exports");
    EXPECT_EQ ((int) saved["groupingMode"], 2);
    EXPECT_EQ ((int) saved["ui"]["lastGenerationTab"], 4);
}

TEST (SettingsAccessors, TurningTooltipsOffSavesAtOnce)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->setTooltipsEnabled (false);

    // Read from disk without a save() in this test, so the setter itself must have written the
    // file.
    EXPECT_FALSE ((bool) readSettingsFile()["tooltipsEnabled"]);
    EXPECT_FALSE (settings->getTooltipsEnabled (true));
}

TEST (SettingsAccessors, AMissingUiGroupIsCreatedByAFolderSetter)
{
    useInMemoryCredentials();
    writeSettingsFile (R"({"llmProviders": []})");
    auto* settings = SettingsManager::getInstance();

    {
        // The group is removed after loading, so its absence does not depend on what loading fills
        // in. This bypasses the manager's own methods, hence the lock, which is released at the
        // closing brace before the setter runs.
        const juce::ScopedLock sl (settings->getLock());
        settings->getConfigData().getDynamicObject()->removeProperty ("ui");
    }

    settings->setLastMidiImportFolder ("/in");
    EXPECT_EQ (settings->getLastMidiImportFolder (""), "/in");
}
