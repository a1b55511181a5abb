/*
 * Runs the shared algorithm contract on the riff generator and the motif extractor, and checks
 * that the built-in registry serves the real arranger. The id "drumpattern" must find nothing
 * there.
 */
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "algorithms/band/ArrangerAlgorithm.h"
#include "helpers/AlgorithmTestFiles.h"
#include "../AlgorithmFamilyContract.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvantis::test;
using namespace orvantis::test::algorithms;

namespace
{
// The maker functions delay building the algorithm and writing its input until a test calls them;
// googletest collects the parameters before any test runs.
INSTANTIATE_TEST_SUITE_P (Band, AlgorithmFamily, ::testing::Values (
    AlgorithmFamilyMember { "riffgenerator", [] { return std::make_unique<RiffGeneratorAlgorithm>(); }, [] { return chordProgressionInput(); }, { "Riff1", "Riff2" } },
    AlgorithmFamilyMember { "motifextractor", [] { return std::make_unique<MotifExtractorAlgorithm>(); }, [] { return chordProgressionInput(); }, { "Motif1", "Motif2" } }),
    nameOf);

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
