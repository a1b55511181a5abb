#include "algorithms/AlgorithmManager.h"
#include "algorithms/BuiltInAlgorithms.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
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
    juce::StringArray labels; ///< of two variants
    const char* fileTag;
};

void PrintTo (const FamilyMember& c, std::ostream* os)
{
    *os << c.id;
}

class HarmonyFamily : public ::testing::TestWithParam<FamilyMember> {};

TEST_P (HarmonyFamily, IsRegisteredUnderItsIdInPlaceOfAStandIn)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    const auto* registered = manager.find (GetParam().id);
    ASSERT_NE (registered, nullptr);
    EXPECT_EQ (typeid (*registered), typeid (*GetParam().make()));
    EXPECT_EQ (registered->getFileTag(), GetParam().fileTag);
    EXPECT_EQ (registered->getExpectedVariantCount(), 1);
    EXPECT_TRUE (registered->requiresParameters());
}

TEST_P (HarmonyFamily, AMissingInputAndAFileThatIsNotMidiFailEveryVariantWithItsLabel)
{
    const auto results = expectUnreadableInputsFail (*GetParam().make(), 2);
    ASSERT_EQ (results.size(), 4u);

    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i].variantLabel, GetParam().labels[(int) i % 2]);
}

TEST_P (HarmonyFamily, AWriteThatFailsIsAFailureAndLeavesNoBrokenFile)
{
    const auto algorithm = GetParam().make();

    if (! expectAFailedWriteLeavesNoFile (*algorithm, chordProgressionInput()))
        GTEST_SKIP() << "no file size limits on this platform";
}

INSTANTIATE_TEST_SUITE_P (Algorithms, HarmonyFamily, ::testing::Values (
    FamilyMember { "chordgen", [] { return std::make_unique<ChordGeneratorAlgorithm>(); }, { "Chords1", "Chords2" }, "ChordGen" },
    FamilyMember { "chord2melody", [] { return std::make_unique<Chord2MelodyAlgorithm>(); }, { "C2M1", "C2M2" }, "Chord2Mel" }),
    [] (const auto& info) { return std::string (info.param.id); });
} // namespace
