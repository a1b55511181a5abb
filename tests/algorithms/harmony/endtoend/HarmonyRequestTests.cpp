/*
 * Sends whole requests for the harmony algorithms through the built-in request harness and checks
 * the generations that come back. A parameterised test runs each algorithm alone on a fixed phrase
 * and compares transformation types and filenames. A separate test puts both into one request to
 * see how the files are numbered.
 */
#include "helpers/BuiltInRequestHarness.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Fills in the leading 8.0 that the shared helper expects, the same figure the parameterised test
// passes to expectNamedGenerations.
juce::var requestParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return orvantis::test::requestParams (8.0, properties);
}

/** A four-bar melody of quarter notes in C major. */
std::vector<orvantis::test::FixtureNote> fourBarMelody()
{
    const int pitches[] { 60, 64, 67, 72, 69, 65, 64, 62, 60, 64, 67, 71, 72, 67, 64, 60 };
    std::vector<orvantis::test::FixtureNote> notes;
    // Each note starts one beat after the last and lasts one beat, so 16 pitches fill four bars.
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ pitches[i], (double) i, 1.0 });
    return notes;
}

struct RequestCase
{
    const char* id;
    juce::var params;
    bool chordInput;
    juce::StringArray transformationTypes;
    juce::StringArray filenames;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter, so a case
// shows up by its id.
void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << c.id;
}

class HarmonyRequest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P (HarmonyRequest, ARecordedPhraseGivesNamedGenerations)
{
    const auto& c = GetParam();
    orvantis::test::BuiltInRequestHarness harness;
    // Only chord2melody is given chords; chordgen works from the single-line melody.
    const auto notes = c.chordInput ? orvantis::test::fourBarChordProgression() : fourBarMelody();
    const auto generations = harness.run ({ c.id }, c.params, orvantis::test::makeBuffer (notes, 120.0, 44100.0));

    orvantis::test::expectNamedGenerations (generations, c.id, c.transformationTypes, c.filenames, 8.0);
}

// The expected lists give the number of results too: one for chordgen, which sets no
// variationCount here, and two for chord2melody, which asks for 2.
INSTANTIATE_TEST_SUITE_P (Algorithms, HarmonyRequest,
                          ::testing::Values (RequestCase { "chordgen",
                                                           requestParams ({ { "rhythmPattern", "Block Chords" } }),
                                                           false,
                                                           { "Chord Generator" },
                                                           { "ChordGen_01.mid" } },
                                             RequestCase { "chord2melody",
                                                           requestParams ({ { "variationCount", 2 }, { "phrasing", "Natural" } }),
                                                           true,
                                                           { "chord2melody", "chord2melody" },
                                                           { "generation_01.mid", "generation_02.mid" } }),
                          [] (const auto& info) { return std::string (info.param.id); });
} // namespace

namespace
{
TEST (HarmonyRequest, BothInOneRequestAreNumberedInOrder)
{
    orvantis::test::BuiltInRequestHarness harness;
    const auto generations =
        harness.run ({ "chordgen", "chord2melody" }, requestParams ({ { "variationCount", 2 }, { "source", "Random" } }),
                     orvantis::test::makeBuffer (fourBarMelody(), 120.0, 44100.0));

    juce::StringArray names;
    for (const auto& generation : generations)
        names.add (generation.filename);

    // The number in the filename counts through the whole request. Two chord variations take 01
    // and 02, so the melodies go on at 03, although chord2melody starts at 01 when run alone.
    EXPECT_EQ (names, (juce::StringArray { "ChordGen_01.mid", "ChordGen_02.mid", "generation_03.mid", "generation_04.mid" }));
}
} // namespace
