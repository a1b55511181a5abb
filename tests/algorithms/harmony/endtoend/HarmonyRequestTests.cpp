#include "algorithms/BuiltInAlgorithms.h"
#include "helpers/MidiFixtures.h"
#include "helpers/RequestRunnerHarness.h"

#include <gtest/gtest.h>

namespace
{
/** The processor's members a request reads, with the real registry of algorithms. */
struct RequestHarness : orvantis::test::RequestRunnerHarness
{
    RequestHarness()
    {
        registerBuiltInAlgorithms (*algorithms);
        recording.tempo = 120.0;
    }

    juce::Array<Generation> run (const juce::Array<juce::String>& ids, const juce::var& params, const std::vector<orvantis::test::FixtureNote>& notes)
    {
        const auto phrase = orvantis::test::makeBuffer (notes, 120.0, 44100.0);
        return runRequest (ids, params, phrase, 30000);
    }
};

juce::var requestParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("loopDurationSeconds", 8.0);

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}

/** A four-bar melody of quarter notes in C major. */
std::vector<orvantis::test::FixtureNote> fourBarMelody()
{
    const int pitches[] { 60, 64, 67, 72, 69, 65, 64, 62, 60, 64, 67, 71, 72, 67, 64, 60 };
    std::vector<orvantis::test::FixtureNote> notes;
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

void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << c.id;
}

class HarmonyRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P (HarmonyRequest, ARecordedPhraseGivesNamedGenerations)
{
    const auto& c = GetParam();
    RequestHarness harness;
    const auto generations = harness.run ({ c.id }, c.params, c.chordInput ? orvantis::test::fourBarChordProgression() : fourBarMelody());

    ASSERT_EQ (generations.size(), c.filenames.size());

    for (int i = 0; i < generations.size(); ++i)
    {
        const auto& generation = generations.getReference (i);
        EXPECT_EQ (generation.filename, c.filenames[i]);
        EXPECT_EQ (generation.transformationType, c.transformationTypes[i]);
        EXPECT_EQ (generation.algorithmName, c.id);
        EXPECT_DOUBLE_EQ (generation.loopEndTime, 8.0);
        EXPECT_GT (orvantis::test::countNoteOns (generation.midi), 0);
        EXPECT_LE (generation.midi.getLastEventTime(), 8 * 44100);
    }
}

INSTANTIATE_TEST_SUITE_P (Algorithms, HarmonyRequest, ::testing::Values (
    RequestCase { "chordgen", requestParams ({ { "rhythmPattern", "Block Chords" } }), false, { "Chord Generator" }, { "ChordGen_01.mid" } },
    RequestCase { "chord2melody", requestParams ({ { "variationCount", 2 }, { "phrasing", "Natural" } }), true,
                  { "chord2melody", "chord2melody" }, { "generation_01.mid", "generation_02.mid" } }),
    [] (const auto& info) { return std::string (info.param.id); });
} // namespace
