/*
 * Checks the algorithm registry against a hand-written table of identities, and checks rules that
 * hold for each registered algorithm: lookup by exact id, failure results instead of exceptions,
 * and one run lock per object. Most tests fill a new manager through registerBuiltInAlgorithms and
 * then look algorithms up by id. The table is the shared reference, both for the values and for
 * the order of the ids.
 */
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct RegistryEntry
{
    const char* id;
    const char* displayName;
    const char* fileTag;
    int variants;
    bool requiresParameters;
    const char* infoText;
};

// Row order matters: the order test compares this table with getBuiltInAlgorithmIds() index by
// index. A newly registered algorithm needs a row at the matching position, or the size checks
// fail.
constexpr RegistryEntry registryTable[] = {
    { "shrinkexpand", "Shrink or Expand", "ShrinkExpand", 1, true, "Shorten or lengthen notes" },
    { "bassfromchord", "Bass from Chord", "BassFromChord", 3, false, "Extract bass notes from chord progressions" },
    { "melodyvariationmarkov", "Melody Variation Markov", "MelodyVariationMarkov", 3, false, "Introduce melody variations based on statistical analysis" },
    { "melodyvariationy", "Melody Variation Y", "MelodyVariationY", 3, false, "Generate natural melodic variations inspired by your melodies" },
    { "chordmelodyshuffle", "Shuffle Chords, Melodies or Drums", "ChordMelodyShuffle", 3, true, "Intelligently detects and shuffles chord progressions, melodic phrases, or drum patterns" },
    { "acidbass", "Acid Pattern Generator", "AcidBass", 1, true, "Generate TB-303 style acid basslines" },
    { "chordgen", "Chord Generator", "ChordGen", 1, true, "Generate chords from melody" },
    { "motifextractor", "Motif Extractor", "MotifExtract", 1, true, "Extract and arrange musical motifs" },
    { "chord2melody", "Chord to Melody", "Chord2Mel", 1, true, "Generates melodic lines from chord progressions" },
    { "arranger", "Band Arranger", "Band", 5, true, "Generate a full band arrangement" },
    { "riffgenerator", "Riff Generator", "Riff", 5, true, "Generate rhythmic chord-tone riffs" },
};

std::unique_ptr<AlgorithmManager> makeRegistry()
{
    auto manager = std::make_unique<AlgorithmManager>();
    registerBuiltInAlgorithms (*manager);
    return manager;
}
} // namespace

TEST (AlgorithmRegistry, AnswersEveryRegisteredIdWithItsIdentity)
{
    const auto registry = makeRegistry();
    const auto& manager = *registry;
    // The loop below walks the table only, so an algorithm that is registered but has no row would
    // go unnoticed without this size check.
    ASSERT_EQ (manager.algorithms.size(), std::size (registryTable));

    for (const auto& entry : registryTable)
    {
        SCOPED_TRACE (entry.id);
        const auto* algorithm = manager.find (entry.id);
        ASSERT_NE (algorithm, nullptr);
        EXPECT_EQ (algorithm->getName(), entry.id);
        EXPECT_EQ (algorithm->getDisplayName(), entry.displayName);
        EXPECT_EQ (algorithm->getFileTag(), entry.fileTag);
        EXPECT_EQ (algorithm->getExpectedVariantCount(), entry.variants);
        EXPECT_EQ (algorithm->requiresParameters(), entry.requiresParameters);
        EXPECT_EQ (algorithm->getInfoText(), entry.infoText);
    }
}

TEST (AlgorithmRegistry, ListsTheIdsInRegistrationOrder)
{
    const auto ids = getBuiltInAlgorithmIds();
    // Stops the test on a length mismatch, because the loop uses one index for both lists and
    // could run past the end of the table.
    ASSERT_EQ (ids.size(), (int) std::size (registryTable));

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], registryTable[i].id);
}

TEST (AlgorithmRegistry, FindsOnlyExactCaseSensitiveIds)
{
    const auto registry = makeRegistry();
    const auto& manager = *registry;

    EXPECT_EQ (manager.find ("ShrinkExpand"), nullptr); // a file tag, not an id
    EXPECT_EQ (manager.find ("drumpattern"), nullptr);  // built only inside the arranger
    EXPECT_EQ (manager.find ("SHRINKEXPAND"), nullptr);
    EXPECT_EQ (manager.find (""), nullptr);
    ASSERT_NE (manager.find ("shrinkexpand"), nullptr);
    EXPECT_EQ (manager.find ("shrinkexpand")->getDisplayName(), "Shrink or Expand");
}

TEST (AlgorithmRegistry, EveryAlgorithmReportsAnUnreadableInputInsteadOfThrowing)
{
    // Holds for the stand-ins ("not available yet") and for the finished algorithms alike.
    const auto registry = makeRegistry();
    const auto output = orvantis::test::home().getChildFile ("results");
    ASSERT_TRUE (output.createDirectory());
    const auto missingInput = orvantis::test::home().getChildFile ("no-such-input.mid");

    for (const auto& [id, algorithm] : registry->algorithms)
    {
        SCOPED_TRACE (id);
        BaseAlgorithm::Parameters parameters;
        // The parameter object is present but empty, so algorithms that require parameters must
        // also answer with a failure result here.
        parameters.values = new juce::DynamicObject();

        std::vector<BaseAlgorithm::Result> results;
        // The vector is declared outside the macro so that the results outlive the statement and
        // can be examined afterwards.
        EXPECT_NO_THROW (results = algorithm->process (missingInput, output, parameters, 3));
        // With no results the loop below would check nothing and the test would pass without a
        // reported error.
        ASSERT_FALSE (results.empty());

        for (const auto& result : results)
        {
            EXPECT_FALSE (result.success);
            EXPECT_TRUE (result.errorMessage.isNotEmpty());
        }
    }

    // Counted once after all algorithms have run into the same folder, so a file left behind by
    // any one of them fails the test.
    EXPECT_EQ (output.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (AlgorithmRegistry, GivesEachObjectItsOwnRunLock)
{
    const auto registry = makeRegistry();
    const auto& manager = *registry;
    const auto& bass = *manager.find ("bassfromchord");
    const auto& riff = *manager.find ("riffgenerator");

    // Addresses are compared because the identity of the mutex is what counts: repeated calls for
    // one object must give the same lock, or two runs on it would not exclude each other.
    EXPECT_EQ (&manager.runLock (bass), &manager.runLock (bass));
    EXPECT_NE (&manager.runLock (bass), &manager.runLock (riff));

    // A run on one object does not hold up a run on another.
    std::lock_guard<std::mutex> bassRun (manager.runLock (bass));
    bool riffLocked = false;
    std::thread other ([&] {
        // The attempt is made on a second thread because trying a std::mutex that the calling
        // thread already holds is undefined. With try_to_lock, a lock shared by both objects would
        // show up as a failed expectation, not as a deadlock.
        std::unique_lock<std::mutex> riffRun (manager.runLock (riff), std::try_to_lock);
        riffLocked = riffRun.owns_lock();
    });
    // Joining first guarantees that the write to riffLocked has finished before it is read.
    other.join();
    EXPECT_TRUE (riffLocked);
}

TEST (AlgorithmRegistry, ResultsStartAsEmptyFailures)
{
    const BaseAlgorithm::Result result;
    EXPECT_FALSE (result.success);
    EXPECT_TRUE (result.outputFile.isEmpty());
    EXPECT_TRUE (result.errorMessage.isEmpty());

    const BaseAlgorithm::Parameters parameters;
    EXPECT_EQ (parameters.seed, 0u);
}
