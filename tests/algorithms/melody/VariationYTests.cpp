/*
 * Tests MelodyVariationYAlgorithm from its settings to the files it writes. The first part calls
 * readSettings, chooseStrategy and humaniseDrums directly with chosen values. The second part
 * writes MIDI input, runs the algorithm for several variants and reads the output files or the
 * log. Those runs take their seeds partly from the clock, so they check properties that hold for
 * any seed, such as note counts, key and absence of doubled notes. The last test shares one
 * algorithm object between threads, which requires that a run keeps its settings to itself.
 */
#include "MelodyTestSupport.h"

#include "algorithms/toolkit/ScaleIntervals.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

using namespace orvantis::test;
using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;
using Types = MelodyAnalysisTypes;

namespace
{
struct SettingsCase
{
    const char* name;
    juce::var values;
    double intensity;
    const char* label;
    bool preserveRhythm;
    const char* tonality;
};

// GoogleTest finds this overload through the type's namespace and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo (const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class VariationYSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P (VariationYSettings, AreReadOnceAndBrokenOnesTakeTheDefault)
{
    const auto& c = GetParam();
    const auto settings = MelodyVariationYAlgorithm::readSettings (c.values);

    EXPECT_DOUBLE_EQ (settings.intensity, c.intensity);
    // Label and rhythm flag are computed from the stored values, so these lines check the
    // thresholds and the comparison as well as the reading.
    EXPECT_EQ (settings.intensityLabel(), juce::String (c.label));
    EXPECT_EQ (settings.preserveRhythm(), c.preserveRhythm);
    EXPECT_EQ (settings.tonality, juce::String (c.tonality));
}

const auto inf = std::numeric_limits<double>::infinity();

// The label changes just above 33 and just above 66. Finite numbers are clamped, so 400 gives 100,
// while infinity and booleans fall back to 50. Text is read as a number, and a word without one
// counts as 0, not as the default. The rhythm word is case-sensitive: "preserve" does not preserve
// it. The names contain letters only, because GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P (Keys, VariationYSettings, ::testing::Values (
    SettingsCase { "defaults", makeParams ({}), 50.0, "moderate", true, "In Key" },
    SettingsCase { "subtleEdge", makeParams ({ { "intensity", 33 } }), 33.0, "subtle", true, "In Key" },
    SettingsCase { "moderateStart", makeParams ({ { "intensity", "33.5" } }), 33.5, "moderate", true, "In Key" },
    SettingsCase { "moderateEdge", makeParams ({ { "intensity", 66 } }), 66.0, "moderate", true, "In Key" },
    SettingsCase { "strongStart", makeParams ({ { "intensity", 66.01 } }), 66.01, "strong", true, "In Key" },
    SettingsCase { "words", makeParams ({ { "intensity", "much" } }), 0.0, "subtle", true, "In Key" },
    SettingsCase { "tooMuch", makeParams ({ { "intensity", 400 } }), 100.0, "strong", true, "In Key" },
    SettingsCase { "negative", makeParams ({ { "intensity", -30 } }), 0.0, "subtle", true, "In Key" },
    SettingsCase { "infinite", makeParams ({ { "intensity", inf } }), 50.0, "moderate", true, "In Key" },
    SettingsCase { "boolIntensity", makeParams ({ { "intensity", true } }), 50.0, "moderate", true, "In Key" },
    SettingsCase { "rhythmFree", makeParams ({ { "rhythm", "Free" } }), 50.0, "moderate", false, "In Key" },
    SettingsCase { "rhythmLowerCase", makeParams ({ { "rhythm", "preserve" } }), 50.0, "moderate", false, "In Key" },
    SettingsCase { "rhythmBool", makeParams ({ { "rhythm", true } }), 50.0, "moderate", true, "In Key" },
    SettingsCase { "tonalityFree", makeParams ({ { "tonality", "Free" } }), 50.0, "moderate", true, "Free" },
    SettingsCase { "tonalityBool", makeParams ({ { "tonality", false } }), 50.0, "moderate", true, "In Key" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (VariationYSettingsChords, SuppliedChordsAreReadWithTheirTempoAndBrokenOnesLeftOut)
{
    enableDebugLogging();

    juce::Array<juce::var> chords;
    chords.add (makeParams ({ { "root", 2 }, { "type", "Minor" }, { "startTime", 0.0 }, { "endTime", 2.0 } }));
    // This chord ends before it starts, and the next entry is no object at all; both are dropped
    // without affecting the valid one.
    chords.add (makeParams ({ { "root", 7 }, { "type", "Major" }, { "startTime", 3.0 }, { "endTime", 1.0 } }));
    chords.add (juce::var ("not a chord"));

    const auto settings = MelodyVariationYAlgorithm::readSettings (makeParams ({ { "precomputedChords", chords }, { "chordTempo", "90" } }));
    ASSERT_EQ (settings.precomputedChords.size(), 1u);
    EXPECT_EQ (settings.precomputedChords[0].root, 2);
    EXPECT_EQ (settings.precomputedChords[0].type, "Minor");
    EXPECT_DOUBLE_EQ (settings.chordTempo, 90.0);
    EXPECT_TRUE (logContains ("MelodyVarY: Loaded 1 precomputed chord segments"));

    // An empty list still counts as supplied: it is logged, and the missing tempo becomes 120.
    const auto empty = MelodyVariationYAlgorithm::readSettings (makeParams ({ { "precomputedChords", juce::Array<juce::var>() } }));
    EXPECT_TRUE (empty.precomputedChords.empty());
    EXPECT_DOUBLE_EQ (empty.chordTempo, 120.0);
    EXPECT_TRUE (logContains ("MelodyVarY: Loaded 0 precomputed chord segments"));

    // Without a chord list the tempo is not taken over, so the 90 given here leaves the value at
    // 0.
    EXPECT_DOUBLE_EQ (MelodyVariationYAlgorithm::readSettings (makeParams ({ { "chordTempo", 90 } })).chordTempo, 0.0);
}

struct StrategyCase
{
    int contentType;
    bool shortChords;
    bool longChords;
    int chords;
    const char* label;
    double r;
    const char* strategy;
};

TEST (VariationYStrategy, IsChosenByContentChordsLabelAndDraw)
{
    // The draw limits are exclusive below: 0.33 already means development and 0.5 no longer means
    // mixed continuation. For short chords the strategy also depends on the label and on the
    // number of chords; long chords go to the contour-aware one, and chord content with neither
    // flag falls back to the progression.
    for (const auto& c : { StrategyCase { Types::melodyContent, false, false, 0, "strong", 0.2, "melodic_answer" },
                           StrategyCase { Types::melodyContent, false, false, 0, "strong", 0.33, "melodic_development" },
                           StrategyCase { Types::mixedContent, true, false, 2, "subtle", 0.49, "mixed_continuation" },
                           StrategyCase { Types::mixedContent, true, false, 2, "subtle", 0.5, "melodic_development" },
                           StrategyCase { Types::chordContent, true, false, 3, "subtle", 0.9, "sustained_chords" },
                           StrategyCase { Types::chordContent, true, false, 2, "moderate", 0.1, "chord_continuation" },
                           StrategyCase { Types::chordContent, true, false, 1, "strong", 0.1, "chord_progression" },
                           StrategyCase { Types::chordContent, false, true, 4, "subtle", 0.1, "chord_contour_aware" },
                           StrategyCase { Types::chordContent, false, false, 0, "subtle", 0.1, "chord_progression" } })
    {
        Types::AnalysisResult analysis;
        analysis.contentType = c.contentType;
        analysis.shortChords = c.shortChords;
        analysis.longChords = c.longChords;
        // The entries stay default-constructed, as this test varies only how many chords there
        // are.
        analysis.chords.resize ((size_t) c.chords);
        EXPECT_EQ (MelodyVariationYAlgorithm::chooseStrategy (analysis, c.label, c.r), juce::String (c.strategy));
    }
}

TEST (VariationYDrums, APreservedRhythmKeepsEveryHitAndAFreeOneDropsAboutHalfAtStrong)
{
    std::vector<NoteEvent> hits;
    // Pitches cycle through 36, 38 and 40, so a hit that was dropped or moved to another index
    // would show up in the pitch comparison below.
    for (int i = 0; i < 400; ++i)
        hits.push_back ({ 36 + (i % 3) * 2, i * 120, 60, 100, 9 });

    MidiAlgorithms::RandomGenerator random (13);
    const auto kept = MelodyVariationYAlgorithm::humaniseDrums (hits, "strong", true, random);
    ASSERT_EQ (kept.size(), hits.size());

    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ (kept[i].startTick, hits[i].startTick);
        EXPECT_EQ (kept[i].pitch, hits[i].pitch);
        EXPECT_NEAR (kept[i].velocity, 100, 15);
    }

    const auto thinned = MelodyVariationYAlgorithm::humaniseDrums (hits, "strong", false, random);
    // The tolerance accepts 168 to 232 of the 400 hits. The fixed seed makes the outcome the same
    // on each run, provided the preserved pass above still comes first, because both passes share
    // one generator.
    EXPECT_NEAR ((double) thinned.size() / (double) hits.size(), 0.5, 0.08);

    for (const auto& n : thinned)
        EXPECT_GE (n.startTick, 0);
}

TEST (VariationYRun, ADrumTrackIsHumanisedAndAMelodyVaried)
{
    juce::MidiMessageSequence drums;
    for (int i = 0; i < 16; ++i)
    {
        // JUCE counts channels from 1, so 10 is the General MIDI drum channel; the hits built
        // directly in the test above carry 9.
        drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), i * 480);
        drums.addEvent (juce::MidiMessage::noteOff (10, 36), i * 480 + 100);
    }

    const auto input = writeTracks ({ drums, makeSequence (eightBarMelody()) }, "band.mid");
    MelodyVariationYAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({ { "intensity", 100 } }), 3);

    ASSERT_EQ (results.size(), 3u);
    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        // The part before the first underscore is ignored; only the intensity label after it is
        // checked, and 100 reads as "strong".
        EXPECT_EQ (result.variantLabel.fromFirstOccurrenceOf ("_", false, false), "strong");
        // No rhythm is given, so it defaults to preserved and all 16 hits must remain.
        EXPECT_EQ (notesOfTrack (result.outputFile, 0).size(), 16u);
        EXPECT_EQ (notesOfTrack (result.outputFile, 1).size(), melodyNotes().size());
    }
}

TEST (VariationYRun, InKeyPullsEveryNoteIntoTheTracksScale)
{
    // Chromatic chord moves would leave the key; "In Key" brings every note back into it.
    const auto input = writeTracks ({ makeSequence ({ { 60, 0, 4, 90 }, { 64, 0, 4, 90 }, { 67, 0, 4, 90 },
                                                      { 65, 4, 4, 90 }, { 69, 4, 4, 90 }, { 72, 4, 4, 90 },
                                                      { 67, 8, 4, 90 }, { 71, 8, 4, 90 }, { 74, 8, 4, 90 },
                                                      { 60, 12, 4, 90 }, { 64, 12, 4, 90 }, { 67, 12, 4, 90 } }) },
                                    "chords.mid");
    MelodyVariationYAlgorithm algorithm;

    // Each run gets new seeds, so four runs of three variants give twelve chances for a move to
    // leave the key.
    for (int attempt = 0; attempt < 4; ++attempt)
        for (const auto& result : run (algorithm, input, makeParams ({ { "intensity", 100 } }), 3))
        {
            ASSERT_TRUE (result.success);
            // The classes 1, 3, 6, 8 and 10 are the black keys, the tones missing from C major.
            // The input uses white keys only, so a black key could only come from the variation.
            for (const auto& n : notesOfTrack (result.outputFile, 0))
                EXPECT_TRUE (n.pitch % 12 != 1 && n.pitch % 12 != 3 && n.pitch % 12 != 6 && n.pitch % 12 != 8 && n.pitch % 12 != 10)
                    << n.pitch;
        }
}

TEST (VariationYRun, InKeyNeverSoundsOneKeyTwiceAtOnce)
{
    // Close chords of semitone clusters: snapping pulls neighbours onto one key.
    std::vector<FixtureNote> clusters;
    for (int bar = 0; bar < 4; ++bar)
        for (const auto pitch : { 60, 61, 62, 63, 64 })
            clusters.push_back ({ pitch + bar * 2, bar * 4.0, 4.0, 90 });

    const auto input = writeTracks ({ makeSequence (clusters) }, "clusters.mid");
    MelodyVariationYAlgorithm algorithm;

    for (const auto& result : run (algorithm, input, makeParams ({ { "intensity", 10 } }), 3))
    {
        ASSERT_TRUE (result.success);
        const auto notes = notesOfTrack (result.outputFile, 0);
        std::set<std::pair<int, int>> seen;

        // The second member of the result is false when the pair is already in the set, so two
        // notes on one key at the same tick fail here.
        for (const auto& n : notes)
            EXPECT_TRUE (seen.insert ({ n.startTick, n.pitch }).second) << n.pitch << "@" << n.startTick;
    }
}

TEST (VariationYRun, ATempoOnlyTrackComesBackConvertedWithoutADraw)
{
    juce::MidiMessageSequence tempo;
    // 600000 microseconds a quarter are 0.6 seconds, or 100 BPM. That differs from the MIDI
    // default of 120, so a lost tempo event cannot go unnoticed.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);

    const auto input = writeTracks ({ tempo }, "tempo.mid");
    MelodyVariationYAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({}), 1);

    ASSERT_TRUE (results[0].success);
    const auto written = readMidiFile (results[0].outputFile);
    ASSERT_EQ (written.getNumTracks(), 1);
    juce::MidiMessageSequence tempos;
    written.findAllTempoEvents (tempos);
    // Exactly one event is expected, so a default tempo written beside the original would fail as
    // well.
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_NEAR (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.6, 1e-9);
}

TEST (VariationYRun, EachVariantLogsItsSeedAndItsOutput)
{
    MelodyVariationYAlgorithm algorithm;
    const auto results = run (algorithm, melodyInput ("y.mid"), makeParams ({ { "intensity", 20 }, { "rhythm", "Loose" } }), 2);

    ASSERT_EQ (results.size(), 2u);
    // The rhythm is logged as the text that was passed in. The check stops at "seed=" because the
    // number changes from run to run.
    EXPECT_TRUE (logContains ("VariationY: y.mid intensity=20 rhythm=Loose tonality=In Key [1/2] seed="));
    EXPECT_TRUE (logContains ("VariationY: y.mid intensity=20 rhythm=Loose tonality=In Key [2/2] seed="));
    EXPECT_TRUE (logContains ("VariationY output: " + juce::File (results[1].outputFile).getFileName() + " events="));
}

TEST (VariationYRun, EveryVariantsSeedCarriesTheTagAndItsOwnGoldenRatioStep)
{
    MelodyVariationYAlgorithm algorithm;
    ASSERT_EQ (run (algorithm, melodyInput ("y.mid"), makeParams ({}), 3).size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        const auto marker = "[" + juce::String (i + 1) + "/3] seed=";
        // The log is joined into one text, and the part between the marker and the end of that
        // line is cut out. The number must follow the marker directly, since the integer parser
        // reads only leading digits.
        const auto line = logMessages().joinIntoString ("\n").fromFirstOccurrenceOf (marker, false, false).upToFirstOccurrenceOf ("\n", false, false);
        const auto seed = (juce::uint64) line.getLargeIntValue();

        // Without its step every seed is the clock's 16 bits under the tag's hash byte (214 for
        // "MelodyVariationY"), so variants drawn in one millisecond still differ.
        const auto base = seed ^ MidiAlgorithms::variantSeed32 (0, (juce::uint64) i);
        // XOR with the same step a second time removes it, which leaves the base. Any base from
        // 214 * 65536 = 14024704 to 14090239 passes, whatever the clock put into the low 16 bits.
        EXPECT_EQ (base >> 16, 214u) << line;
    }
}

TEST (VariationYRun, ConcurrentRunsKeepTheirOwnSuppliedChords)
{
    // With supplied chords a monophonic melody is chord content, whose chord variation leaves
    // a line without simultaneous notes as it is; without them the melody is varied. A run that
    // saw another run's chords (or lost its own) would tell.
    MelodyVariationYAlgorithm algorithm;
    const auto input = melodyInput();
    const auto withChords = makeParams ({ { "intensity", 90 }, { "precomputedChords", makeChords ({ { 0.0, 0.4 }, { 2.0, 2.4 } }) } });
    const auto withoutChords = makeParams ({ { "intensity", 90 } });
    const auto source = describe (melodyNotes());

    // Each thread writes to its own element, so the arrays need no lock.
    std::vector<BaseAlgorithm::Result> chorded[8], plain[8];
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
    {
        // The index is captured by value because the loop changes it while threads are running;
        // everything else is captured by reference and outlives them, as they are joined below.
        threads.emplace_back ([&, i] { chorded[i] = run (algorithm, input, withChords, 2); });
        threads.emplace_back ([&, i] { plain[i] = run (algorithm, input, withoutChords, 2); });
    }

    // All threads must have finished before the results are read and before the captured locals go
    // out of scope.
    for (auto& thread : threads)
        thread.join();

    int plainChanged = 0;
    for (int i = 0; i < 8; ++i)
        for (size_t v = 0; v < 2; ++v)
        {
            ASSERT_TRUE (chorded[i][v].success && plain[i][v].success);
            // The notes are read from track 1, since track 0 of the melody file holds the tempo.
            EXPECT_EQ (describe (notesOfTrack (chorded[i][v].outputFile, 1)), source);
            plainChanged += describe (notesOfTrack (plain[i][v].outputFile, 1)) != source ? 1 : 0;
        }

    // Eight runs of two variants give 16 plain results. More than half must differ from the
    // source, which leaves room for a draw that happens to change nothing.
    EXPECT_GT (plainChanged, 8);
}
} // namespace
