/*
 * Runs the bass algorithms through the request harness as a caller would, and checks the names of
 * what comes back. The parameterised cases send one algorithm id at a time and compare labels and
 * file names. The last test sends four ids in one request to check that numbering runs on across
 * them. The input is the same four-bar chord progression throughout.
 */
#include "helpers/BuiltInRequestHarness.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** A request on a recorded four-bar chord progression, run to its completion. */
juce::Array<Generation> runOnChords (const juce::Array<juce::String>& ids, const juce::var& params)
{
    // The harness lives for one call, so nothing carries over from one request to the next.
    orvantis::test::BuiltInRequestHarness harness;
    return harness.run (ids, params, orvantis::test::makeBuffer (orvantis::test::fourBarChordProgression(), 120.0, 44100.0));
}

juce::var requestParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // Four bars of four beats at 120 BPM last 8 seconds, which matches the buffer made in
    // runOnChords.
    return orvantis::test::requestParams (8.0, properties);
}

// The two lists run in parallel, with one label and one file name per expected generation, in the
// order of the results.
struct RequestCase
{
    const char* id;
    juce::var params;
    juce::StringArray transformationTypes;
    juce::StringArray filenames;
};

// GoogleTest finds this overload by argument type and uses it to name the case in messages instead
// of dumping the bytes of the struct.
void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << c.id;
}

class BassRequest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P (BassRequest, ARecordedPhraseGivesNamedGenerations)
{
    const auto& c = GetParam();
    const auto generations = runOnChords ({ c.id }, c.params);

    orvantis::test::expectNamedGenerations (generations, c.id, c.transformationTypes, c.filenames, 8.0);
}

// The ids become part of the test names, so they must be unique and made of letters and digits.
// The Rolling case passes its count as text and the shuffle case as a number. Rolling with three
// variations alternates between eighths and sixteenths and returns to eighths for the third.
INSTANTIATE_TEST_SUITE_P (
    Algorithms, BassRequest,
    ::testing::Values (
        RequestCase {
            "shrinkexpand", requestParams ({ { "expansionFactor", "1.5x" } }), { "Shrink/Expand 1.5x" }, { "ShrinkExpand_1_5x-01.mid" } },
        RequestCase { "bassfromchord",
                      requestParams ({ { "pattern", "Rolling" }, { "variationCount", "3" } }),
                      { "Bass From Chord Roll-8th", "Bass From Chord Roll-16th", "Bass From Chord Roll-8th" },
                      { "BassFromChord_Roll-8th-01.mid", "BassFromChord_Roll-16th-02.mid", "BassFromChord_Roll-8th-03.mid" } },
        RequestCase { "chordmelodyshuffle",
                      requestParams ({ { "variationCount", 3 } }),
                      { "Shuffle", "Shuffle", "Shuffle" },
                      { "Shuffle-01.mid", "Shuffle-02.mid", "Shuffle-03.mid" } },
        RequestCase { "acidbass", requestParams ({}), { "Acid Bass" }, { "AcidBass_01.mid" } }),
    [] (const auto& info) { return std::string (info.param.id); });

TEST (BassRequest, AllFourInOneRequestAreNumberedInOrder)
{
    const auto generations = runOnChords ({ "shrinkexpand", "bassfromchord", "chordmelodyshuffle", "acidbass" },
                                          requestParams ({ { "variationCount", 2 }, { "expansionFactor", "0.5x" } }));

    // The number counts files over the whole request and does not restart per algorithm.
    // Shrink/Expand gives one file even with a variation count of 2, so the others take 02 and 03,
    // 04 and 05, 06 and 07. The dot in the factor 0.5x becomes an underscore.
    const juce::StringArray expected { "ShrinkExpand_0_5x-01.mid",
                                       "BassFromChord_Root-02.mid",
                                       "BassFromChord_Root-03.mid",
                                       "Shuffle-04.mid",
                                       "Shuffle-05.mid",
                                       "AcidBass_06.mid",
                                       "AcidBass_07.mid" };
    juce::StringArray names;
    for (const auto& generation : generations)
        names.add (generation.filename);

    EXPECT_EQ (names, expected);
}
} // namespace
