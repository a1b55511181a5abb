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

juce::StringArray namesOf (const juce::Array<Generation>& generations)
{
    juce::StringArray names;
    for (const auto& generation : generations)
        names.add (generation.filename + " | " + generation.transformationType);
    return names;
}

void expectPlayableLoops (const juce::Array<Generation>& generations)
{
    for (const auto& generation : generations)
    {
        EXPECT_DOUBLE_EQ (generation.loopEndTime, 8.0);
        EXPECT_GT (countNoteOns (generation.midi), 0) << generation.filename;
        EXPECT_LE (generation.midi.getLastEventTime(), 8 * 44100);
    }
}

TEST (BandRequest, AnArrangementsFiveTracksBecomeFiveNamedGenerations)
{
    BuiltInRequestHarness harness;

    // The chord-to-melody generator is scripted so that all five tracks are made.
    auto arranger = std::make_unique<band::RecordingArranger>();
    arranger->scripts[Part::melody] = band::RecordingArranger::writes ({ 0.0, 2.0, 4.0, 6.0 }, 72);
    harness.algorithms->algorithms["arranger"] = std::move (arranger);

    const auto generations = runOnChords (harness, { "arranger" }, requestParams (8.0, { { "variationCount", 3 } }));

    EXPECT_EQ (namesOf (generations), (juce::StringArray { "Band_Original-01.mid | Band: Original", "Band_Melody-02.mid | Band: Melody",
                                                           "Band_Bass-03.mid | Band: Bass", "Band_Motif-04.mid | Band: Motif",
                                                           "Band_Drums-05.mid | Band: Drums" }));
    expectPlayableLoops (generations);

    for (const auto& generation : generations)
        EXPECT_EQ (generation.algorithmName, "arranger");
}

TEST (BandRequest, TheRegisteredArrangerMakesFiveGenerationsFromAChordLoop)
{
    BuiltInRequestHarness harness;
    const auto generations = runOnChords (harness, { "arranger" }, requestParams (8.0, { { "genre", "Techno" } }));

    EXPECT_EQ (namesOf (generations), (juce::StringArray { "Band_Original-01.mid | Band: Original", "Band_Melody-02.mid | Band: Melody",
                                                           "Band_Bass-03.mid | Band: Bass", "Band_Motif-04.mid | Band: Motif",
                                                           "Band_Drums-05.mid | Band: Drums" }));
    expectPlayableLoops (generations);
}

TEST (BandRequest, ASongArrangementIsTrimmedToTheLoopOfTheRequest)
{
    BuiltInRequestHarness harness;
    const auto generations = runOnChords (harness, { "arranger" }, requestParams (8.0, { { "structure", "Song" }, { "numBars", 4 } }));

    ASSERT_EQ (generations.size(), 5);
    EXPECT_EQ (generations[3].filename, "Band_Motif-04.mid");
}

TEST (BandRequest, RiffAndMotifRequestsAreNamedByTheRunner)
{
    BuiltInRequestHarness harness;
    const auto generations = runOnChords (harness, { "riffgenerator", "motifextractor" }, requestParams (8.0, { { "variationCount", 2 } }));

    EXPECT_EQ (namesOf (generations), (juce::StringArray { "generation_01.mid | riffgenerator", "generation_02.mid | riffgenerator",
                                                           "MotifExtract_03.mid | Motif Extractor", "MotifExtract_04.mid | Motif Extractor" }));
    expectPlayableLoops (generations);
}
} // namespace
