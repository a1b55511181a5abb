/*
 * Checks how the transcriber is built from its five embedded model files, and what happens when
 * one of them is unusable. The broken cases come from one table: each row names a
 * TranscriberModels field and a function that derives bad bytes from the good ones. Those bytes go
 * through two layers, AudioTranscriber, which must throw, and Transcription, which must absorb the
 * failure and report itself unavailable. The remaining tests pin the initial settings, the
 * resource table and the option lists.
 */
#include "transcriber/AudioTranscriber.h"
#include "transcriber/BasicPitch.h"
#include "transcriber/NoteUtils.h"
#include "transcriber/Resampler.h"
#include "transcriber/Transcription.h"

#include "core/processor/PluginProcessor.h"
#include "helpers/LogReader.h"
#include "settings/SettingsManager.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
std::string bytesOf (const ModelBytes& model)
{
    // Built from pointer and length because the feature model is binary and may contain zero
    // bytes, at which a C-string constructor would stop.
    return std::string (model.data, model.size);
}

/** The embedded models with one file replaced by other bytes. */
struct ModelsWithOneReplaced
{
    // The replaced entry points into this object's own string, so the object must outlive whatever
    // reads the models. A copy would still point at the string of the object it was copied from.
    ModelsWithOneReplaced (ModelBytes TranscriberModels::*file, std::string replacement)
        : bytes (std::move (replacement))
    {
        models = TranscriberModels::embedded();
        models.*file = { bytes.data(), bytes.size() };
    }

    std::string bytes;
    TranscriberModels models;
};

struct BrokenModel
{
    const char* name;
    // A pointer to member, so one table row can both read the original bytes and say which field
    // to overwrite.
    ModelBytes TranscriberModels::*file;
    std::string (*make) (const std::string& original);
};

std::string truncated (const std::string& original) { return original.substr (0, original.size() / 2); }
std::string garbage (const std::string&) { return "\x01\x02not a model at all\xff"; }
// The string still has a non-null data pointer, so the loader sees a valid address with size 0.
std::string empty (const std::string&) { return {}; }
// Keeps the JSON well formed and changes only one dimension, so the fault can be found by
// comparing shapes but not by parsing. The first digit after the first matching key becomes 9: a
// value of 3 would turn into 9. The key must be present, with a digit other than 9 directly after
// its colon.
std::string wrongShape (const std::string& original)
{
    auto changed = original;
    const std::string key = "\"kernel_size_time\":";
    const auto at = changed.find (key);
    changed[at + key.size()] = '9';
    return changed;
}
// Parses without error, so it is refused only if the loader also checks that the expected layers
// are there.
std::string withoutLayers (const std::string&) { return R"({"in_shape":[null,null,264,8],"layers":[]})"; }

// Every one of the five model fields appears at least once, so no file can go unchecked.
const BrokenModel brokenModels[] = {
    { "truncated contour network", &TranscriberModels::contour, truncated },
    { "garbage note network", &TranscriberModels::note, garbage },
    { "empty onset input network", &TranscriberModels::onsetInput, empty },
    { "onset output network of another shape", &TranscriberModels::onsetOutput, wrongShape },
    { "contour network without layers", &TranscriberModels::contour, withoutLayers },
    { "truncated feature model", &TranscriberModels::features, truncated },
    { "garbage feature model", &TranscriberModels::features, garbage },
    { "empty feature model", &TranscriberModels::features, empty },
};
} // namespace

TEST (TranscriberConstruction, EmbeddedModelsBuildTheTranscriberInItsInitialState)
{
    AudioTranscriber transcriber;

    const auto& resampler = transcriber.getResampler();
    EXPECT_EQ (resampler.getRatio(), 1.0);
    EXPECT_EQ (resampler.getNumChannels(), 2);
    EXPECT_EQ (resampler.getQuality(), 2);
    EXPECT_EQ (resampler.getNumInterpolators(), 0u);

    const auto& settings = transcriber.getBasicPitch().getNoteSettings();
    EXPECT_FLOAT_EQ (settings.onsetThreshold, 0.3f);
    EXPECT_FLOAT_EQ (settings.frameThreshold, 0.5f);
    EXPECT_EQ (settings.minNoteLengthFrames, 11);
    EXPECT_TRUE (settings.inferOnsets);
    EXPECT_FLOAT_EQ (settings.maxFrequency, -1.0f);
    EXPECT_FLOAT_EQ (settings.minFrequency, -1.0f);
    EXPECT_TRUE (settings.melodiaTrick);
    EXPECT_EQ (settings.energyThreshold, 11);
}

TEST (TranscriberConstruction, EmbeddedModelsAreTheConvertedFiles)
{
    const auto models = TranscriberModels::embedded();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    for (const auto* json : { &models.contour, &models.note, &models.onsetInput, &models.onsetOutput })
        EXPECT_EQ (bytesOf (*json).rfind ("{\"in_shape\"", 0), 0u);
    // The file is a FlatBuffer, whose four-character identifier follows a four-byte root offset,
    // hence bytes 4 to 7.
    EXPECT_EQ (bytesOf (models.features).substr (4, 4), "ORTM");

    // Operators that only the "all" optimisation level inserts, for the CPU the build ran on.
    for (const char* layoutOperator : { "ReorderInput", "ReorderOutput" })
        EXPECT_EQ (bytesOf (models.features).find (layoutOperator), std::string::npos) << layoutOperator;
}

TEST (TranscriberConstruction, TheModelsCloseTheResourceTableAfterTheIcons)
{
    const char* const names[] = { "cnn_contour_model_json", "cnn_note_model_json", "cnn_onset_1_model_json",
                                  "cnn_onset_2_model_json", "features_model_ort" };
    const char* const files[] = { "cnn_contour_model.json", "cnn_note_model.json", "cnn_onset_1_model.json",
                                  "cnn_onset_2_model.json", "features_model.ort" };
    const auto models = TranscriberModels::embedded();
    const ModelBytes* bytes[] = { &models.contour, &models.note, &models.onsetInput, &models.onsetOutput, &models.features };

    // Must stop the test on failure: the loop reads entries 30 to 34, and in a shorter table the
    // last of them would lie past the end.
    ASSERT_EQ (BinaryData::namedResourceListSize, 35);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[30 + i], names[i]);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (names[i]), files[i]);
        int size = 0;
        // Compares addresses, not contents: the embedded models must refer to the resource data
        // itself and not to a copy.
        EXPECT_EQ (BinaryData::getNamedResource (names[i], size), bytes[i]->data) << names[i];
        EXPECT_EQ ((size_t) size, bytes[i]->size) << names[i];
    }
}

TEST (TranscriberConstruction, ABrokenModelIsRefusedWithAClearError)
{
    for (const auto& broken : brokenModels)
    {
        // The replacement is a named local so that its bytes stay alive until the constructor
        // below has finished with them.
        const ModelsWithOneReplaced replaced (broken.file, broken.make (bytesOf (TranscriberModels::embedded().*broken.file)));
        try
        {
            AudioTranscriber transcriber (replaced.models);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << broken.name << " was accepted";
        }
        catch (const std::exception& error)
        {
            EXPECT_STRNE (error.what(), "") << broken.name;
        }
    }
}

TEST (TranscriberConstruction, ABrokenModelLeavesTheTranscriberUnavailableAndLogsWhy)
{
    auto& settings = *SettingsManager::getInstance();
    for (const auto& broken : brokenModels)
    {
        const ModelsWithOneReplaced replaced (broken.file, broken.make (bytesOf (TranscriberModels::embedded().*broken.file)));
        Transcription transcription;
        // Differs from the 0.7 expected below, so the check proves that build sets the parameter
        // even when loading the models fails.
        transcription.parameters.noteSensitivity = 0.2f;

        transcription.build (settings, replaced.models);

        EXPECT_FALSE (transcription.isAvailable()) << broken.name;
        EXPECT_FLOAT_EQ (transcription.parameters.noteSensitivity.load(), 0.7f) << broken.name;
    }
    EXPECT_TRUE (orvantis::test::logContains ("Transcriber unavailable: its models could not be loaded ("));
}

TEST (TranscriberConstruction, TheProcessorBuildsItsTranscriberFromTheEmbeddedModels)
{
    OrvantisAudioProcessor processor;
    EXPECT_TRUE (processor.getTranscription().isAvailable());
    EXPECT_FALSE (orvantis::test::logContains ("Transcriber unavailable"));
}

TEST (TranscriberConstruction, OptionListsStartAtA)
{
    EXPECT_STREQ (NoteUtils::RootNotesSharpStr.front(), "A");
    // The lists count semitones up from A: A, A#, B, C puts C at index 3.
    EXPECT_STREQ (NoteUtils::RootNotesSharpStr[3], "C");
    EXPECT_STREQ (NoteUtils::RootNotesSharpStr.back(), "G#");
    EXPECT_STREQ (NoteUtils::RootNotesFlatStr[1], "Bb");
    EXPECT_STREQ (NoteUtils::RootNotesFlatStr.back(), "Ab");
    EXPECT_EQ (NoteUtils::ScaleTypesStr.size(), 14u);
    EXPECT_STREQ (NoteUtils::ScaleTypesStr.front(), "Chromatic");
    EXPECT_STREQ (NoteUtils::ScaleTypesStr.back(), "Harmonic Major");
    EXPECT_STREQ (NoteUtils::SnapModesStr[1], "Remove");
}
