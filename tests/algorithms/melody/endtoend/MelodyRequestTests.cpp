/*
 * Runs the two melody algorithms through the built-in request harness on one fixed ten-note phrase
 * and checks the generations that come back: their count, file names, labels, loop end and MIDI
 * content. The input buffer is made at 120 BPM and 44100 samples per second, and the local
 * requestParams puts 4.0 into every request. Each run makes its own harness, so the tests share no
 * state.
 */
#include "helpers/BuiltInRequestHarness.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** A recorded two-bar C major phrase of quarter and eighth notes. */
std::vector<orvantis::test::FixtureNote> recordedMelody()
{
    std::vector<orvantis::test::FixtureNote> notes;
    const int pitches[] = { 60, 62, 64, 67, 65, 64, 62, 60, 67, 72 };
    const double starts[] = { 0.0, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 5.5, 6.0, 7.0 };

    // Only the last note lasts a full beat, so the phrase ends at 7.0 + 1.0 = beat 8, which is 4
    // seconds at 120 BPM.
    for (int i = 0; i < 10; ++i)
        notes.push_back ({ pitches[i], starts[i], i == 9 ? 1.0 : 0.5, 90, 1 });

    return notes;
}

/** A request on the recorded phrase, run to its completion. */
juce::Array<Generation> runOnMelody (const juce::Array<juce::String>& ids, const juce::var& params)
{
    orvantis::test::BuiltInRequestHarness harness;
    return harness.run (ids, params, orvantis::test::makeBuffer (recordedMelody(), 120.0, 44100.0));
}

juce::var requestParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return orvantis::test::requestParams (4.0, properties);
}

struct RequestCase
{
    const char* id;
    juce::var params;
    const char* transformationType;
    const char* filenamePrefix;
};

void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << c.id;
}

class MelodyRequest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P (MelodyRequest, ARecordedPhraseGivesThreeNamedGenerationsInTheLoop)
{
    const auto& c = GetParam();
    const auto generations = runOnMelody ({ c.id }, c.params);

    ASSERT_EQ (generations.size(), 3);

    for (int i = 0; i < generations.size(); ++i)
    {
        const auto& generation = generations.getReference (i);
        EXPECT_EQ (generation.filename, juce::String (c.filenamePrefix) + "0" + juce::String (i + 1) + ".mid");
        EXPECT_EQ (generation.transformationType, c.transformationType);
        EXPECT_EQ (generation.algorithmName, c.id);
        EXPECT_DOUBLE_EQ (generation.loopEndTime, 4.0);
        EXPECT_GT (orvantis::test::countNoteOns (generation.midi), 3);
        // Event times are in samples: 4 seconds at 44100 per second give a limit of 176400, which
        // the last event may reach but not pass.
        EXPECT_LE (generation.midi.getLastEventTime(), 4 * 44100);
    }
}

// One case passes variationCount as the string "3" and the other as the number 3; both must lead
// to three generations.
INSTANTIATE_TEST_SUITE_P (
    Algorithms, MelodyRequest,
    ::testing::Values (RequestCase { "melodyvariationmarkov", requestParams ({ { "variationCount", "3" }, { "variation", 70 } }),
                                     "Variation Markov", "Variation_Markov-" },
                       RequestCase { "melodyvariationy",
                                     requestParams ({ { "variationCount", 3 }, { "intensity", "80" }, { "rhythm", "Loose" } }),
                                     "Variation Y", "Variation_Y-" }),
    [] (const auto& info) { return std::string (info.param.id); });

TEST (MelodyRequest, BothInOneRequestAreNumberedInOrder)
{
    const auto generations = runOnMelody ({ "melodyvariationy", "melodyvariationmarkov" }, requestParams ({ { "variationCount", 2 } }));

    juce::StringArray names;
    for (const auto& generation : generations)
        names.add (generation.filename);

    // The number runs on across algorithms instead of restarting: the first id takes 01 and 02,
    // the second 03 and 04.
    EXPECT_EQ (names,
               (juce::StringArray { "Variation_Y-01.mid", "Variation_Y-02.mid", "Variation_Markov-03.mid", "Variation_Markov-04.mid" }));
}
} // namespace
