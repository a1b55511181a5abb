/*
 * Checks the Markov variation algorithm from its settings to the files it writes. Parameters are
 * first read into numbers, then whole runs take an input file, a variant count and a seed, and
 * their output files are read back and compared as note or event text. One test calls the track
 * generation directly, to reach the case where the walk is too short. The fixture melody is in
 * track 1 of its file, behind the tempo track, and most comparisons rely on that order.
 */
#include "MelodyTestSupport.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace orvantis::test;
using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;

namespace
{
// The raw parameter value and the four settings expected from it. The settings that no parameter
// changes are checked in the test body instead.
struct ParamsCase
{
    const char* name;
    juce::var values;
    double creativity;
    double filterStrength;
    const char* filterType;
    double tonalityStrength;
};

// GoogleTest finds this function through the namespace of the type, so it has to stay beside
// ParamsCase. Failures then show the case name instead of a dump of the members.
void PrintTo (const ParamsCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkovSettings : public ::testing::TestWithParam<ParamsCase> {};

TEST_P (MarkovSettings, AreReadAsTheParametersSayAndBrokenOnesTakeTheDefault)
{
    const auto& c = GetParam();
    const auto params = MelodyVariationMarkovAlgorithm::readParams (c.values);

    // These values come out of a calculation, such as 80 / 100 * 0.9 = 0.72, so a tiny tolerance
    // absorbs rounding. The constants further down are compared as they are.
    EXPECT_NEAR (params.creativity, c.creativity, 1e-12);
    EXPECT_NEAR (params.filterStrength, c.filterStrength, 1e-12);
    EXPECT_EQ (params.filterType, juce::String (c.filterType));
    EXPECT_NEAR (params.tonalityStrength, c.tonalityStrength, 1e-12);
    EXPECT_TRUE (params.preserveRhythm);
    EXPECT_DOUBLE_EQ (params.temperature, 0.9);
    EXPECT_DOUBLE_EQ (params.topP, 0.9);
    EXPECT_DOUBLE_EQ (params.repetitionPenalty, 1.2);
    EXPECT_DOUBLE_EQ (params.lengthVariation, 0.15);
}

const auto nan = std::numeric_limits<double>::quiet_NaN();

// Variation gives creativity as value / 100 * 0.9, with 50 as its default, hence 0.45. Density
// gives a filter strength of 1 - value / 100: 40 becomes 0.6, and 180 becomes -0.8, which leaves
// the filter type at "random". Numbers in text are accepted, and text without a number counts as 0
// for variation, whereas a boolean or NaN takes the default. Tonality names must match in case.
INSTANTIATE_TEST_SUITE_P (Keys, MarkovSettings, ::testing::Values (
    ParamsCase { "nothing", makeParams ({}), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "notAnObject", juce::var ("50"), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "variationNumber", makeParams ({ { "variation", 80 } }), 0.72, 0.0, "random", 0.35 },
    ParamsCase { "variationText", makeParams ({ { "variation", "80" } }), 0.72, 0.0, "random", 0.35 },
    ParamsCase { "variationWords", makeParams ({ { "variation", "lots" } }), 0.0, 0.0, "random", 0.35 },
    ParamsCase { "variationBool", makeParams ({ { "variation", true } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "variationNaN", makeParams ({ { "variation", nan } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "variationTooLarge", makeParams ({ { "variation", 250 } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "variationNegative", makeParams ({ { "variation", -5 } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "densityZero", makeParams ({ { "density", 0 } }), 0.45, 1.0, "density-based", 0.35 },
    ParamsCase { "densityText", makeParams ({ { "density", "40" } }), 0.45, 0.6, "density-based", 0.35 },
    ParamsCase { "densityFull", makeParams ({ { "density", 100 } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "densityAbove", makeParams ({ { "density", 180 } }), 0.45, -0.8, "random", 0.35 },
    ParamsCase { "densityNegative", makeParams ({ { "density", -20 } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "densityBool", makeParams ({ { "density", false } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "free", makeParams ({ { "tonality", "Free" } }), 0.45, 0.0, "random", 0.0 },
    ParamsCase { "inKey", makeParams ({ { "tonality", "In Key" } }), 0.45, 0.0, "random", 0.7 },
    ParamsCase { "inKeyLowerCase", makeParams ({ { "tonality", "in key" } }), 0.45, 0.0, "random", 0.35 },
    ParamsCase { "tonalityBool", makeParams ({ { "tonality", true } }), 0.45, 0.0, "random", 0.35 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MarkovSettingsLog, TheSettingsLineIsWrittenEvenForNoVariants)
{
    enableDebugLogging();
    MelodyVariationMarkovAlgorithm algorithm;
    // Density is left out of the parameters, so the log line must show its default of 100. With a
    // count of 0 no variant is produced, which ties the line to the run and not to a variant.
    EXPECT_TRUE (run (algorithm, melodyInput(), makeParams ({ { "variation", 80 }, { "tonality", "Free" } }), 0, 1).empty());
    EXPECT_TRUE (logContains ("Markov: variation=80 tonality=Free density=100"));
}

std::vector<std::vector<NoteEvent>> variantNotes (const std::vector<BaseAlgorithm::Result>& results, int track)
{
    std::vector<std::vector<NoteEvent>> notes;
    for (const auto& result : results)
    {
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one. A failed variant is reported, and its entry is still added, so
        // positions keep matching the results.
        EXPECT_TRUE (result.success) << result.errorMessage;
        notes.push_back (notesOfTrack (result.outputFile, track));
    }
    return notes;
}

TEST (MarkovVariation, ASeedRepeatsEveryVariantAndTheVariantsDifferFromEachOther)
{
    MelodyVariationMarkovAlgorithm algorithm;
    const auto input = melodyInput();
    const auto params = makeParams ({ { "variation", 90 } });

    // Both runs use the same object and the same seed, so anything the first run left behind in
    // the object would show up as a difference in the second.
    const auto first = variantNotes (run (algorithm, input, params, 3, 4242), 1);
    const auto second = variantNotes (run (algorithm, input, params, 3, 4242), 1);

    ASSERT_EQ (first.size(), 3u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ (describe (first[i]), describe (second[i]));

    EXPECT_NE (describe (first[0]), describe (first[1]));
    EXPECT_NE (describe (first[1]), describe (first[2]));
}

TEST (MarkovVariation, TheTempoTrackIsCopiedAndTheMelodyKeepsItsRhythm)
{
    MelodyVariationMarkovAlgorithm algorithm;
    const auto input = melodyInput();
    const auto results = run (algorithm, input, makeParams ({}), 3, 99);
    const auto source = melodyNotes();

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success);
        const auto inputEvents = eventsOf (input);
        const auto outputEvents = eventsOf (result.outputFile);
        // The event text lists track 0 first, so the position of the "track 1" line is also the
        // number of lines before it. Those lines hold the tempo track and must match one by one.
        const auto tempoEnd = inputEvents.indexOf ("track 1");
        EXPECT_EQ (outputEvents.indexOf ("track 1"), tempoEnd);

        for (int i = 0; i < tempoEnd; ++i)
            EXPECT_EQ (outputEvents[i], inputEvents[i]);

        const auto notes = notesOfTrack (result.outputFile, 1);
        // The source has 40 notes, so at least 40 * 4 / 10 = 16 must remain.
        ASSERT_GE (notes.size(), source.size() * 4 / 10);
        ASSERT_LE (notes.size(), source.size());

        // Comparing by index works because the default density of 100 gives a filter strength of
        // 0. With a filter dropping notes from the middle, later notes would no longer line up
        // with the source.
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].startTick, source[i].startTick);
            EXPECT_EQ (notes[i].durationTicks, source[i].durationTicks);
            EXPECT_GE (notes[i].pitch, 60);
            EXPECT_LE (notes[i].pitch, 72);
        }
    }
}

TEST (MarkovVariation, ASingleNoteTrackAndAControllerTrackAreCopiedUnchanged)
{
    juce::MidiMessageSequence single, controllers;
    // The start at tick 240 matters: the walk moves a lone note to tick 0, so finding the events
    // unchanged shows that this track was copied and not generated.
    single.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 240);
    single.addEvent (juce::MidiMessage::noteOff (1, 64), 700);
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    controllers.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 10);

    const auto input = writeTracks ({ controllers, single }, "single.mid");
    MelodyVariationMarkovAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({}), 2, 3);

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        EXPECT_EQ (eventsOf (result.outputFile), eventsOf (input));
    }
}

TEST (MarkovVariation, FullDensityRunsNoFilterAndZeroDensityThinsTheMelody)
{
    MelodyVariationMarkovAlgorithm algorithm;
    const auto input = melodyInput();
    size_t full = 0, thinned = 0;

    // Note counts are summed over five seeds, since the filter works by chance. Zero density means
    // a strength of 1.0, and even then the total must stay above zero.
    for (juce::uint64 seed = 1; seed <= 5; ++seed)
    {
        for (const auto& notes : variantNotes (run (algorithm, input, makeParams ({ { "density", 100 } }), 1, seed), 1))
            full += notes.size();
        for (const auto& notes : variantNotes (run (algorithm, input, makeParams ({ { "density", 0 } }), 1, seed), 1))
            thinned += notes.size();
    }

    EXPECT_LT (thinned, full);
    EXPECT_GT (thinned, 0u);
}

TEST (MarkovVariation, TooShortAWalkFallsBackToTheSourceWithAFewNotesMoved)
{
    // Every note starts off the first eighth, so the walk's first state is never in the table
    // and the walk jumps; a chain of distinct pitches then ends early far more often than not.
    // Whatever the walk gives, a track never ends below 40 % of its notes before filtering.
    std::vector<NoteEvent> source;
    // Steps of seven semitones within an octave give twelve different pitches. The first note
    // starts at tick 100, which also makes the source recognisable below, because a walk starts at
    // tick 0.
    for (int i = 0; i < 12; ++i)
        source.push_back ({ 60 + (i * 7) % 12, 100 + i * 480, 400, 90, 0 });

    const auto table = MarkovChainModel::buildTransitionTable (source, 480);

    for (juce::uint64 seed = 1; seed <= 40; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto notes = MelodyVariationMarkovAlgorithm::generateTrack (source, table, {}, 480, 0, random);
        // Multiplying both sides avoids the rounding of an integer division: 12 * 4 = 48, so at
        // least five notes are required.
        EXPECT_GE (notes.size() * 10, source.size() * 4);

        // Full length together with a first note still at tick 100 marks the fallback. Its notes
        // may differ from the source by at most two semitones. The size is compared first, so the
        // first note is read only when the list is known to hold twelve.
        if (notes.size() == source.size() && notes[0].startTick == source[0].startTick)
        {
            for (size_t i = 0; i < notes.size(); ++i)
                EXPECT_LE (std::abs (notes[i].pitch - source[i].pitch), 2);
        }
    }
}

TEST (MarkovVariation, ConcurrentRunsOnOneObjectGiveWhatTheyGiveAlone)
{
    MelodyVariationMarkovAlgorithm algorithm;
    const auto input = melodyInput();
    const auto first = makeParams ({ { "variation", 10 }, { "tonality", "Free" } });
    const auto second = makeParams ({ { "variation", 100 }, { "density", 30 } });

    // The reference results come from runs made one after the other, before any thread starts. The
    // two parameter sets differ in all they set, so settings kept in the shared object would leak
    // from one run into another and change its notes.
    const auto expectedFirst = variantNotes (run (algorithm, input, first, 2, 21), 1);
    const auto expectedSecond = variantNotes (run (algorithm, input, second, 2, 22), 1);

    std::vector<std::vector<NoteEvent>> concurrentFirst[8], concurrentSecond[8];
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
    {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. Each thread writes to its own array element, so the results need no lock.
        threads.emplace_back ([&, i] { concurrentFirst[i] = variantNotes (run (algorithm, input, first, 2, 21), 1); });
        threads.emplace_back ([&, i] { concurrentSecond[i] = variantNotes (run (algorithm, input, second, 2, 22), 1); });
    }

    // All threads must be joined before the results are read. They also hold references to local
    // variables, and destroying a thread that is still joinable ends the program.
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < 8; ++i)
        for (size_t v = 0; v < 2; ++v)
        {
            EXPECT_EQ (describe (concurrentFirst[i][v]), describe (expectedFirst[v]));
            EXPECT_EQ (describe (concurrentSecond[i][v]), describe (expectedSecond[v]));
        }
}
} // namespace
