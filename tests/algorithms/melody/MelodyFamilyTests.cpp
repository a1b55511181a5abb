/*
 * Holds the melody algorithms to one common behaviour, whatever method they use to vary the notes.
 * Each family member supplies a factory, an input and its variant labels, and the tests build a
 * new algorithm from it and run it on a fixture file. They cover labels and file layout, empty
 * requests, an unusable output folder and unusual time formats. The member list at the end feeds
 * two suites, so an algorithm added there is tested by both.
 */
#include "../AlgorithmFamilyContract.h"
#include "MelodyTestSupport.h"

#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvantis::test;
using namespace orvantis::test::melody;

namespace
{
class MelodyFamily : public ::testing::TestWithParam<AlgorithmFamilyMember>
{
};

TEST_P (MelodyFamily, ThreeVariantsAreLabelledAndWrittenWithTheInputsTracksAndResolution)
{
    const auto algorithm = GetParam().make();
    const auto input = melodyInput();
    const auto results = run (*algorithm, input, makeParams ({}), 3, 17);

    ASSERT_EQ (results.size(), 3u);

    for (size_t i = 0; i < results.size(); ++i)
    {
        ASSERT_TRUE (results[i].success) << results[i].errorMessage;
        EXPECT_EQ (results[i].variantLabel, GetParam().labels[(int) i]);
        EXPECT_TRUE (results[i].errorMessage.isEmpty());
        EXPECT_TRUE (juce::File (results[i].outputFile).existsAsFile());
        EXPECT_TRUE (results[i].outputFile.contains (algorithm->getFileTag()));
        // The two tracks are the tempo track and the melody, so the notes are looked for in track
        // 1.
        EXPECT_EQ (readMidiFile (results[i].outputFile).getNumTracks(), 2);
        EXPECT_EQ (timeFormatOf (results[i].outputFile), 480);
        EXPECT_FALSE (notesOfTrack (results[i].outputFile, 1).empty());
    }
}

TEST_P (MelodyFamily, NoVariantsGiveNoResultsAndNoFiles)
{
    const auto algorithm = GetParam().make();

    for (const auto count : { 0, -2 })
        EXPECT_TRUE (run (*algorithm, melodyInput(), makeParams ({}), count, 3).empty());

    // The folder is checked after both counts, so one look covers 0 and -2. The input file written
    // by melodyInput must lie elsewhere for the count to be zero.
    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_P (MelodyFamily, AnOutputFolderThatCannotHoldFilesFailsEveryVariant)
{
    const auto algorithm = GetParam().make();
    const auto results = runIntoABlockedFolder (*algorithm, melodyInput(), 2);

    // A failure does not shorten the list: each requested variant still has its own result, with a
    // message and an empty path.
    ASSERT_EQ (results.size(), 2u);

    for (const auto& result : results)
    {
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.errorMessage, "Failed to create output file");
        EXPECT_TRUE (result.outputFile.isEmpty());
    }
}

// The time format goes into the file header, while the second number sets the ticks used to lay
// out the notes. They are separate because a negative timecode format cannot serve as a tick
// count.
struct TimeFormatCase
{
    const char* name;
    int timeFormat;
    int ticksPerQuarterOfTheNotes;
};

TEST_P (MelodyFamily, TinyAndTimecodeResolutionsAreReadAt480WithoutHanging)
{
    for (const auto& c : { TimeFormatCase { "coarse", 2, 2 }, TimeFormatCase { "one", 1, 1 }, TimeFormatCase { "timecode", -1, 480 } })
    {
        SCOPED_TRACE (c.name);
        const auto input =
            writeTracks ({ makeSequence (eightBarMelody(), c.ticksPerQuarterOfTheNotes) }, juce::String (c.name) + ".mid", c.timeFormat);
        const auto algorithm = GetParam().make();
        const auto results = run (*algorithm, input, makeParams ({}), 1, 8);

        ASSERT_EQ (results.size(), 1u);
        ASSERT_TRUE (results[0].success) << results[0].errorMessage;
        EXPECT_EQ (timeFormatOf (results[0].outputFile), 480);

        // This input has a single track, so its notes are in track 0. The melody lasts 32 quarter
        // notes, and the limit of 32 * 480 + 192 = 15552 ticks shows that positions were scaled to
        // 480.
        for (const auto& n : notesOfTrack (results[0].outputFile, 0))
            EXPECT_LE (n.startTick, 32 * 480 + 192);
    }
}

// The labels are listed in variant order, and at least three are needed because the label test
// indexes them from 0 to 2.
std::vector<AlgorithmFamilyMember> family()
{
    const auto input = [] { return melodyInput(); };
    return {
        { "melodyvariationmarkov", [] { return std::make_unique<MelodyVariationMarkovAlgorithm>(); }, input, { "v1", "v2", "v3" } },
        { "melodyvariationy",
          [] { return std::make_unique<MelodyVariationYAlgorithm>(); },
          input,
          { "v1_moderate", "v2_moderate", "v3_moderate" } },
    };
}

INSTANTIATE_TEST_SUITE_P (Melody, AlgorithmFamily, ::testing::ValuesIn (family()), nameOf);
INSTANTIATE_TEST_SUITE_P (Algorithms, MelodyFamily, ::testing::ValuesIn (family()), nameOf);
} // namespace
