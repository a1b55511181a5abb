/*
 * Holds the test bodies that run for each member of an instantiated family, working on fresh
 * algorithms from its make function.
 */
#include "AlgorithmFamilyContract.h"

#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "helpers/AlgorithmTestFiles.h"

namespace orvantis::test::algorithms
{
TEST_P (AlgorithmFamily, IsRegisteredUnderItsIdInPlaceOfAStandIn)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);

    const auto* registered = manager.find (GetParam().id);
    ASSERT_NE (registered, nullptr);
    EXPECT_EQ (typeid (*registered), typeid (*GetParam().make()));
    EXPECT_EQ (registered->getName(), GetParam().id);
}

TEST_P (AlgorithmFamily, AMissingInputAndAFileThatIsNotMidiFailEveryVariantWithItsLabel)
{
    const auto variants = GetParam().variants;
    const auto results = expectUnreadableInputsFail (*GetParam().make(), variants);
    // Two unreadable inputs, each giving one result per variant.
    ASSERT_EQ (results.size(), (size_t) (2 * variants));

    if (GetParam().labels.isEmpty())
        return;

    // Results come input by input, so with two variants the indices 0 to 3 use labels 0, 1, 0, 1.
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ (results[i].variantLabel, GetParam().labels[(int) i % variants]);
}

TEST_P (AlgorithmFamily, AWriteThatFailsIsAFailureAndLeavesNoBrokenFile)
{
    const auto algorithm = GetParam().make();

    if (! expectAFailedWriteLeavesNoFile (*algorithm, GetParam().input()))
        GTEST_SKIP() << "no file size limits on this platform";
}
} // namespace orvantis::test::algorithms
