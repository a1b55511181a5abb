#include "MelodyTestSupport.h"

#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"
#include "algorithms/AlgorithmManager.h"
#include "algorithms/BuiltInAlgorithms.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvantis::test;
using namespace orvantis::test::melody;

namespace
{
struct FamilyMember
{
    const char* id;
    std::function<std::unique_ptr<BaseAlgorithm>()> make;
    juce::StringArray labels; ///< of three variants at the default settings
};

void PrintTo (const FamilyMember& c, std::ostream* os)
{
    *os << c.id;
}

class MelodyFamily : public ::testing::TestWithParam<FamilyMember> {};

TEST_P (MelodyFamily, IsRegisteredUnderItsIdInPlaceOfAStandIn)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    const auto* registered = manager.find (GetParam().id);
    ASSERT_NE (registered, nullptr);
    EXPECT_EQ (typeid (*registered), typeid (*GetParam().make()));
    EXPECT_EQ (registered->getName(), GetParam().id);
}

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

    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_P (MelodyFamily, AMissingInputAndAFileThatIsNotMidiFailEveryVariantWithItsLabel)
{
    const auto results = expectUnreadableInputsFail (*GetParam().make(), 2);
    ASSERT_EQ (results.size(), 4u);

    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i].variantLabel, GetParam().labels[(int) i % 2]);
}

TEST_P (MelodyFamily, AnOutputFolderThatCannotHoldFilesFailsEveryVariant)
{
    const auto algorithm = GetParam().make();
    const auto results = runIntoABlockedFolder (*algorithm, melodyInput(), 2);

    ASSERT_EQ (results.size(), 2u);

    for (const auto& result : results)
    {
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.errorMessage, "Failed to create output file");
        EXPECT_TRUE (result.outputFile.isEmpty());
    }
}

TEST_P (MelodyFamily, AWriteThatFailsIsAFailureAndLeavesNoBrokenFile)
{
    const auto algorithm = GetParam().make();

    if (! expectAFailedWriteLeavesNoFile (*algorithm, melodyInput()))
        GTEST_SKIP() << "no file size limits on this platform";
}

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
        const auto input = writeTracks ({ makeSequence (eightBarMelody(), c.ticksPerQuarterOfTheNotes) },
                                        juce::String (c.name) + ".mid", c.timeFormat);
        const auto algorithm = GetParam().make();
        const auto results = run (*algorithm, input, makeParams ({}), 1, 8);

        ASSERT_EQ (results.size(), 1u);
        ASSERT_TRUE (results[0].success) << results[0].errorMessage;
        EXPECT_EQ (timeFormatOf (results[0].outputFile), 480);

        for (const auto& n : notesOfTrack (results[0].outputFile, 0))
            EXPECT_LE (n.startTick, 32 * 480 + 192);
    }
}

INSTANTIATE_TEST_SUITE_P (Algorithms, MelodyFamily, ::testing::Values (
    FamilyMember { "melodyvariationmarkov", [] { return std::make_unique<MelodyVariationMarkovAlgorithm>(); }, { "v1", "v2", "v3" } },
    FamilyMember { "melodyvariationy", [] { return std::make_unique<MelodyVariationYAlgorithm>(); },
                   { "v1_moderate", "v2_moderate", "v3_moderate" } }),
    [] (const auto& info) { return std::string (info.param.id); });
} // namespace
