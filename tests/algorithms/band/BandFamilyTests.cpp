#include "algorithms/AlgorithmManager.h"
#include "algorithms/BuiltInAlgorithms.h"
#include "algorithms/band/ArrangerAlgorithm.h"
#include "helpers/AlgorithmTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvantis::test;
using namespace orvantis::test::algorithms;

namespace
{
struct FamilyMember
{
    const char* id;
    std::function<std::unique_ptr<BaseAlgorithm>()> make;
    const char* fileTag;
    int expectedVariants;
    juce::StringArray labels; ///< of two variants
};

void PrintTo (const FamilyMember& c, std::ostream* os)
{
    *os << c.id;
}

class BandFamily : public ::testing::TestWithParam<FamilyMember> {};

TEST_P (BandFamily, IsRegisteredUnderItsIdInPlaceOfAStandIn)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    const auto* registered = manager.find (GetParam().id);
    ASSERT_NE (registered, nullptr);
    EXPECT_EQ (typeid (*registered), typeid (*GetParam().make()));
    EXPECT_EQ (registered->getFileTag(), GetParam().fileTag);
    EXPECT_EQ (registered->getExpectedVariantCount(), GetParam().expectedVariants);
    EXPECT_TRUE (registered->requiresParameters());
}

TEST_P (BandFamily, AMissingInputAndAFileThatIsNotMidiFailEveryVariantWithItsLabel)
{
    const auto results = expectUnreadableInputsFail (*GetParam().make(), 2);
    ASSERT_EQ (results.size(), 4u);

    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i].variantLabel, GetParam().labels[(int) i % 2]);
}

TEST_P (BandFamily, AWriteThatFailsIsAFailureAndLeavesNoBrokenFile)
{
    const auto algorithm = GetParam().make();

    if (! expectAFailedWriteLeavesNoFile (*algorithm, chordProgressionInput()))
        GTEST_SKIP() << "no file size limits on this platform";
}

INSTANTIATE_TEST_SUITE_P (Algorithms, BandFamily, ::testing::Values (
    FamilyMember { "riffgenerator", [] { return std::make_unique<RiffGeneratorAlgorithm>(); }, "Riff", 5, { "Riff1", "Riff2" } },
    FamilyMember { "motifextractor", [] { return std::make_unique<MotifExtractorAlgorithm>(); }, "MotifExtract", 1, { "Motif1", "Motif2" } }),
    [] (const auto& info) { return std::string (info.param.id); });

TEST (BandArranger, IsRegisteredUnderItsIdInPlaceOfAStandIn)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    const auto* registered = manager.find ("arranger");
    ASSERT_NE (registered, nullptr);
    EXPECT_NE (dynamic_cast<const ArrangerAlgorithm*> (registered), nullptr);
    EXPECT_EQ (registered->getFileTag(), "Band");
    EXPECT_EQ (registered->getDisplayName(), "Band Arranger");
    EXPECT_EQ (registered->getExpectedVariantCount(), 5);
    EXPECT_EQ (manager.find ("drumpattern"), nullptr);
}
} // namespace
