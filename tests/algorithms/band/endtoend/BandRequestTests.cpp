#include "algorithms/BuiltInAlgorithms.h"
#include "helpers/MidiFixtures.h"
#include "helpers/RequestRunnerHarness.h"

#include "../BandTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using Part = ArrangerAlgorithm::Part;

/** The processor's members a request reads, with the real registry of algorithms. */
struct RequestHarness : RequestRunnerHarness
{
    RequestHarness()
    {
        registerBuiltInAlgorithms (*algorithms);
        recording.tempo = 120.0;
    }

    /** Runs one request on a recorded four-bar phrase to its completion. */
    juce::Array<Generation> run (const juce::Array<juce::String>& ids, const juce::var& params,
                                 const std::vector<FixtureNote>& phrase = fourBarChordProgression())
    {
        return runRequest (ids, params, makeBuffer (phrase, 120.0, 44100.0), 60000);
    }
};

juce::var requestParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto values = band::makeParams (properties);
    values.getDynamicObject()->setProperty ("loopDurationSeconds", 8.0);
    return values;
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
    RequestHarness harness;

    // The chord-to-melody generator is scripted so that all five tracks are made.
    auto arranger = std::make_unique<band::RecordingArranger>();
    arranger->scripts[Part::melody] = band::RecordingArranger::writes ({ 0.0, 2.0, 4.0, 6.0 }, 72);
    harness.algorithms->algorithms["arranger"] = std::move (arranger);

    const auto generations = harness.run ({ "arranger" }, requestParams ({ { "variationCount", 3 } }));

    EXPECT_EQ (namesOf (generations), (juce::StringArray { "Band_Original-01.mid | Band: Original", "Band_Melody-02.mid | Band: Melody",
                                                           "Band_Bass-03.mid | Band: Bass", "Band_Motif-04.mid | Band: Motif",
                                                           "Band_Drums-05.mid | Band: Drums" }));
    expectPlayableLoops (generations);

    for (const auto& generation : generations)
        EXPECT_EQ (generation.algorithmName, "arranger");
}

TEST (BandRequest, TheRegisteredArrangerDeliversEveryTrackItMade)
{
    RequestHarness harness;
    const auto generations = harness.run ({ "arranger" }, requestParams ({ { "genre", "Techno" } }));

    ASSERT_GE (generations.size(), 4);
    EXPECT_EQ (generations.getFirst().filename, "Band_Original-01.mid");
    EXPECT_EQ (generations.getLast().transformationType, "Band: Drums");
    expectPlayableLoops (generations);
}

TEST (BandRequest, ASongArrangementIsTrimmedToTheLoopOfTheRequest)
{
    RequestHarness harness;
    const auto generations = harness.run ({ "arranger" }, requestParams ({ { "structure", "Song" }, { "numBars", 4 } }));

    ASSERT_EQ (generations.size(), 5);
    EXPECT_EQ (generations[3].filename, "Band_Motif-04.mid");
}

TEST (BandRequest, RiffAndMotifRequestsAreNamedByTheRunner)
{
    RequestHarness harness;
    const auto generations = harness.run ({ "riffgenerator", "motifextractor" }, requestParams ({ { "variationCount", 2 } }));

    EXPECT_EQ (namesOf (generations), (juce::StringArray { "generation_01.mid | riffgenerator", "generation_02.mid | riffgenerator",
                                                           "MotifExtract_03.mid | Motif Extractor", "MotifExtract_04.mid | Motif Extractor" }));
    expectPlayableLoops (generations);
}
} // namespace
