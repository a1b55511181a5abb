/*
 * Runs whole generation requests on a chord loop and checks what a caller gets back: number,
 * order, type, file name and loop length. Each test makes its own harness, so an algorithm
 * replaced in one test does not reach the next. The loop is four bars at 120 beats per minute,
 * which is 16 beats of half a second, hence the 8.0 seconds used throughout.
 */
#include "helpers/BuiltInRequestHarness.h"
#include "helpers/MidiFixtures.h"

#include "../BandTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using Part = ArrangerAlgorithm::Part;

/** Runs one request on a recorded four-bar chord progression to its completion. */
juce::Array<Generation> runOnChords (BuiltInRequestHarness& harness, const juce::Array<juce::String>& ids, const juce::var& params)
{
    return harness.run (ids, params, makeBuffer (fourBarChordProgression(), 120.0, 44100.0));
}

// This list and the next one are matched by index, and their order is the track order of the
// arrangement. A new part needs an entry in both, and the number in the file name follows the
// position.
const juce::StringArray bandTypes { "Band: Original", "Band: Melody", "Band: Bass", "Band: Motif", "Band: Drums" };
const juce::StringArray bandFiles { "Band_Original-01.mid", "Band_Melody-02.mid", "Band_Bass-03.mid", "Band_Motif-04.mid",
                                    "Band_Drums-05.mid" };

TEST (BandRequest, TheRegisteredArrangerMakesFiveGenerationsFromAChordLoop)
{
    BuiltInRequestHarness harness;
    // The arranger returns its five parts even though three variations are asked for.
    const auto generations = runOnChords (harness, { "arranger" }, requestParams (8.0, { { "genre", "Techno" }, { "variationCount", 3 } }));

    expectNamedGenerations (generations, "arranger", bandTypes, bandFiles, 8.0);
}

TEST (BandRequest, AnArrangementWithAScriptedMelodyKeepsItsTrackOrder)
{
    BuiltInRequestHarness harness;
    auto arranger = std::make_unique<band::RecordingArranger>();
    // The script has to be set before the move below, which leaves this pointer empty. The entry
    // then replaces the arranger that the harness would otherwise use.
    arranger->scripts[Part::melody] = band::RecordingArranger::writes ({ 0.0, 2.0, 4.0, 6.0 }, 72);
    harness.algorithms->algorithms["arranger"] = std::move (arranger);

    expectNamedGenerations (runOnChords (harness, { "arranger" }, requestParams (8.0, {})), "arranger", bandTypes, bandFiles, 8.0);
}

TEST (BandRequest, ASongArrangementIsTrimmedToTheLoopOfTheRequest)
{
    BuiltInRequestHarness harness;
    const auto generations = runOnChords (harness, { "arranger" }, requestParams (8.0, { { "structure", "Song" }, { "numBars", 4 } }));

    ASSERT_EQ (generations.size(), 5);
    for (int i = 0; i < generations.size(); ++i)
    {
        EXPECT_EQ (generations[i].filename, bandFiles[i]);
        EXPECT_DOUBLE_EQ (generations[i].loopEndTime, 8.0);
        // Event times in the result are in samples, so the limit is 8 seconds times 44100.
        EXPECT_LE (generations[i].midi.getLastEventTime(), 8 * 44100);
    }
}

TEST (BandRequest, RiffAndMotifRequestsAreNamedByTheRunner)
{
    BuiltInRequestHarness harness;
    const auto generations = runOnChords (harness, { "riffgenerator", "motifextractor" }, requestParams (8.0, { { "variationCount", 2 } }));

    // Two algorithms with two variations each give four generations, in the order of the ids. File
    // numbers run across the whole request, so the second algorithm starts at 03 and not at 01.
    ASSERT_EQ (generations.size(), 4);
    expectNamedGenerations ({ generations[0], generations[1] }, "riffgenerator", { "riffgenerator", "riffgenerator" },
                            { "generation_01.mid", "generation_02.mid" }, 8.0);
    expectNamedGenerations ({ generations[2], generations[3] }, "motifextractor", { "Motif Extractor", "Motif Extractor" },
                            { "MotifExtract_03.mid", "MotifExtract_04.mid" }, 8.0);
}
} // namespace
