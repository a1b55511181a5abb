/*
 * Runs the arranger in its loop form and checks the results, the requests sent to the
 * sub-algorithms, and the log. Most tests use a scripted arranger that records the calls, so
 * seeds, parameters and source files can be read back after the run; the last two use the real
 * generators. A full run gives five results in a fixed order: the copied input, then a melody or
 * chords, bass, motif and drums. The tests index into that order, so results[1] is the part made
 * from the input and results[3] is the motif. Later parts may read the files of earlier ones,
 * which is why failures are tried part by part.
 */
#include "BandTestSupport.h"

#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using Part = ArrangerAlgorithm::Part;

// Keeps the order of the results, so one comparison checks both which tracks exist and where they
// stand.
juce::StringArray labelsOf (const std::vector<BaseAlgorithm::Result>& results)
{
    juce::StringArray labels;
    for (const auto& result : results)
        labels.add (result.variantLabel);
    return labels;
}

/** An arranger whose every sub-algorithm writes one note. */
struct ScriptedLoop : RecordingArranger
{
    ScriptedLoop()
    {
        // A test replaces single entries of this table before calling run. The parts it leaves
        // alone go on succeeding, so a failed result can be traced to the replaced one.
        for (auto part : { Part::bass, Part::motifExtractor, Part::riff, Part::chords, Part::melody, Part::drums })
            scripts[part] = writes ({ 0.0 });
    }
};

// With no parameters the arranger falls back to chord input, genre House and medium energy, hence
// the melody density of 50. Parts get fixed seed offsets from the base seed, here 0: melody 100,
// bass 300, motif 400 and drums 500.
TEST (ArrangerLoop, AnEmptyParameterObjectArrangesAChordInputAsAHouseLoop)
{
    ScriptedLoop arranger;
    const auto results = run (arranger, chordProgressionInput(), makeParams ({}), 1, 0);

    EXPECT_EQ (labelsOf (results), (juce::StringArray { "Original", "Melody", "Bass", "Motif", "Drums" }));
    for (const auto& result : results)
        EXPECT_TRUE (result.success) << result.variantLabel;

    const auto melody = arranger.callsOf (Part::melody);
    ASSERT_EQ (melody.size(), 1u);
    EXPECT_EQ (melody[0].seed, 100u);
    EXPECT_EQ (melody[0].values["density"], juce::var (50));
    EXPECT_EQ (melody[0].values["lowNote"], juce::var (60));
    EXPECT_FALSE (melody[0].values.hasProperty ("precomputedChords"));

    const auto bass = arranger.callsOf (Part::bass);
    ASSERT_EQ (bass.size(), 1u);
    EXPECT_EQ (bass[0].seed, 300u);
    EXPECT_EQ (bass[0].values["pattern"].toString(), "Rolling 8th");
    // For chord input the bass reads the input file itself, as it already holds the harmony.
    EXPECT_EQ (bass[0].source.getFileName(), "chords.mid");

    EXPECT_EQ (arranger.callsOf (Part::riff)[0].seed, 400u);
    EXPECT_EQ (arranger.callsOf (Part::drums)[0].seed, 500u);
    EXPECT_EQ (arranger.callsOf (Part::drums)[0].values["genre"].toString(), "House");
    // Chord input needs no chord generator, and the motif extractor stays unused as long as the
    // riff succeeds.
    EXPECT_TRUE (arranger.callsOf (Part::chords).empty());
    EXPECT_TRUE (arranger.callsOf (Part::motifExtractor).empty());
}

// The input type is matched with its case: "chords" is not "Chords", so the input is treated as a
// melody and gets a chord track. With base seed 1000 the chord generator receives 1200, an offset
// of 200.
TEST (ArrangerLoop, AMelodyInputGetsChordsAndABassFromThem)
{
    ScriptedLoop arranger;
    const auto spans = juce::var (juce::Array<juce::var> { makeParams ({ { "startTime", 0.0 }, { "endTime", 2.0 } }) });
    const auto results = run (arranger, melodyInput(),
                              makeParams ({ { "inputType", "chords" },
                                            { "genre", "TRAP" },
                                            { "chordPattern", "Block" },
                                            { "energy", "High" },
                                            { "precomputedChords", spans } }),
                              1, 1000);

    EXPECT_EQ (labelsOf (results), (juce::StringArray { "Original", "Chords", "Bass", "Motif", "Drums" }));

    const auto chords = arranger.callsOf (Part::chords);
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_EQ (chords[0].seed, 1200u);
    EXPECT_EQ (chords[0].values["rhythmPattern"].toString(), "Block Chords");
    EXPECT_EQ (chords[0].values["complexity"].toString(), "triads");
    EXPECT_EQ (chords[0].values["harmonicVariation"].toString(), "Standard");

    const auto bass = arranger.callsOf (Part::bass);
    ASSERT_EQ (bass.size(), 1u);
    // The bass follows the chord file just generated, not the melody. The supplied spans are
    // therefore passed neither to the bass nor to the chord generator, as the two last checks
    // show.
    EXPECT_EQ (bass[0].source.getFullPathName(), results[1].outputFile);
    EXPECT_EQ (bass[0].values["pattern"].toString(), "Root");
    EXPECT_EQ (bass[0].values["density"], juce::var (75));
    EXPECT_FALSE (bass[0].values.hasProperty ("precomputedChords"));
    EXPECT_FALSE (chords[0].values.hasProperty ("precomputedChords"));
}

// Spans given without a tempo are passed on with 120 as chordTempo, so that their times in seconds
// can be related to beats. Melody and bass both receive them, while numBars reaches riff and
// drums.
TEST (ArrangerLoop, SuppliedChordSpansGoToTheMelodyAndTheBassWithADefaultTempo)
{
    ScriptedLoop arranger;
    const auto spans = juce::var (juce::Array<juce::var> { makeParams ({ { "startTime", 0.0 }, { "endTime", 2.0 } }) });
    run (arranger, chordProgressionInput(), makeParams ({ { "precomputedChords", spans }, { "numBars", 4 } }), 1, 0);

    for (auto part : { Part::melody, Part::bass })
    {
        const auto calls = arranger.callsOf (part);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].values["chordTempo"], juce::var (120.0));
        EXPECT_TRUE (calls[0].values["precomputedChords"].isArray());
    }

    EXPECT_EQ (arranger.callsOf (Part::riff)[0].values["numBars"], juce::var (4));
    EXPECT_EQ (arranger.callsOf (Part::drums)[0].values["numBars"], juce::var (4));
}

// The bass depends on the chord file, so without one it gets its own error and its generator is
// not called. Motif and drums do not depend on it and still succeed. The chord result carries the
// arranger's text, not the generator's "chord trouble".
TEST (ArrangerLoop, AFailedChordGeneratorLeavesTheBassWithoutChords)
{
    ScriptedLoop arranger;
    arranger.scripts[Part::chords] = RecordingArranger::fails ("chord trouble");
    const auto results = run (arranger, melodyInput(), makeParams ({ { "inputType", "Melody" } }), 1, 0);

    ASSERT_EQ (results.size(), 5u);
    EXPECT_EQ (results[1].errorMessage, "Failed to generate chords");
    EXPECT_EQ (results[1].variantLabel, "Chords");
    EXPECT_EQ (results[2].errorMessage, "No chord data available for bass");
    EXPECT_TRUE (results[3].success);
    EXPECT_TRUE (results[4].success);
    EXPECT_TRUE (arranger.callsOf (Part::bass).empty());
}

// Three runs on one arranger, with failures adding up: first the riff fails, then the extractor
// too, then the melody as well. The recorded calls also add up over the runs, so the extractor's
// single call is checked before the second run starts.
TEST (ArrangerLoop, TheMotifFallsBackToTheExtractorAndFailsQuietlyWithoutAMelody)
{
    ScriptedLoop arranger;
    arranger.scripts[Part::riff] = RecordingArranger::fails ("no riff");
    auto results = run (arranger, chordProgressionInput(), makeParams ({ { "loopDurationSeconds", 8.0 } }), 1, 0);

    ASSERT_TRUE (results[3].success);
    const auto extractor = arranger.callsOf (Part::motifExtractor);
    ASSERT_EQ (extractor.size(), 1u);
    // The extractor works on the generated melody, not on the chord input, and takes over the
    // motif's seed of 400.
    EXPECT_EQ (extractor[0].source.getFullPathName(), results[1].outputFile);
    EXPECT_EQ (extractor[0].values["arrangement"].toString(), "CallResponse");
    EXPECT_EQ (extractor[0].values["loopDurationSeconds"], juce::var (8.0));
    EXPECT_EQ (extractor[0].seed, 400u);

    arranger.scripts[Part::motifExtractor] = RecordingArranger::fails ("no motif");
    EXPECT_EQ (run (arranger, chordProgressionInput(), makeParams ({}), 1, 0)[3].errorMessage,
               "Both RiffGenerator and MotifExtractor failed");

    // With no melody there is nothing to extract from, and the motif result keeps an empty error
    // instead of the text about both generators failing.
    arranger.scripts[Part::melody] = RecordingArranger::fails ("no melody");
    results = run (arranger, chordProgressionInput(), makeParams ({}), 1, 0);
    EXPECT_FALSE (results[3].success);
    EXPECT_TRUE (results[3].errorMessage.isEmpty());
    EXPECT_EQ (results[3].variantLabel, "Motif");
}

TEST (ArrangerLoop, AFailedDrumResultKeepsItsOwnText)
{
    ScriptedLoop arranger;
    arranger.scripts[Part::drums] = RecordingArranger::fails ("drum trouble");
    const auto results = run (arranger, chordProgressionInput(), makeParams ({}), 1, 0);

    EXPECT_EQ (results[4].variantLabel, "Drums");
    EXPECT_EQ (results[4].errorMessage, "drum trouble");
    EXPECT_FALSE (logContains ("Arranger: Drums generated"));
    // The copied original counts as a track, so a drum failure leaves 4 of 5. The non-ASCII
    // character is given as explicit UTF-8 bytes because a juce::String made from a plain char
    // pointer expects ASCII.
    EXPECT_TRUE (logContains ("Arranger: Complete " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")) + " 4/5 tracks, energy=Mid"));
}

// The copy comes first, so when it fails no sub-algorithm is called, no file is left, and a single
// result is returned even though more variations were requested.
TEST (ArrangerLoop, AnInputThatCannotBeCopiedEndsTheRunWithOneResult)
{
    ScriptedLoop arranger;
    const auto results = run (arranger, home().getChildFile ("missing.mid"), makeParams ({}), 3, 0);

    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].variantLabel, "Original");
    EXPECT_EQ (results[0].errorMessage, "Failed to copy source file");
    EXPECT_TRUE (arranger.calls.empty());
    EXPECT_TRUE (fileNamesIn (outputFolder()).isEmpty());
}

// An exception discards the results collected so far: the original and the melody come before the
// bass, yet one failed result is all that is returned. Regenerating a single track turns the
// exception into the same message.
TEST (ArrangerLoop, AThrowingSubAlgorithmGivesAFailedResultNotACrash)
{
    ScriptedLoop arranger;
    arranger.scripts[Part::bass] = [] (const juce::File&, const juce::File&,
                                       const BaseAlgorithm::Parameters&) -> std::vector<BaseAlgorithm::Result>
    { throw std::runtime_error ("bass exploded"); };

    const auto results = run (arranger, chordProgressionInput(), makeParams ({}), 1, 0);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_FALSE (results[0].success);
    EXPECT_EQ (results[0].errorMessage, "Exception: bass exploded");

    EXPECT_EQ (arranger.processSingleTrack (chordProgressionInput(), outputFolder(), {}, "Bass").errorMessage, "Exception: bass exploded");
}

TEST (ArrangerLoop, TheRealGeneratorsArrangeAMelodyLoop)
{
    ArrangerAlgorithm arranger;
    const auto results = run (arranger, melodyInput(), makeParams ({ { "inputType", "Melody" }, { "genre", "House" } }), 1, 77);

    ASSERT_EQ (results.size(), 5u);
    EXPECT_EQ (labelsOf (results), (juce::StringArray { "Original", "Chords", "Bass", "Motif", "Drums" }));

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.variantLabel << ": " << result.errorMessage;
        EXPECT_FALSE (notesIn (result.outputFile).empty()) << result.variantLabel;
    }

    // The generator's tag in the file name shows that the track came from the chord generator.
    EXPECT_TRUE (juce::File (results[1].outputFile).getFileName().contains ("_ChordGen_"));
}

TEST (ArrangerLoop, TheRealGeneratorsArrangeAChordLoop)
{
    // Switched on before the run, because the settings line checked at the end is logged while
    // arranging.
    enableDebugLogging();
    ArrangerAlgorithm arranger;
    const auto input = chordProgressionInput();
    // Asking for three variations still gives one arrangement of five tracks.
    const auto results = run (arranger, input, makeParams ({ { "genre", "Techno" }, { "variationCount", 3 } }), 3, 0);

    ASSERT_EQ (results.size(), 5u);
    EXPECT_EQ (labelsOf (results), (juce::StringArray { "Original", "Melody", "Bass", "Motif", "Drums" }));

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.variantLabel << ": " << result.errorMessage;
        EXPECT_FALSE (notesIn (result.outputFile).empty()) << result.variantLabel;
    }

    EXPECT_TRUE (juce::File (results[1].outputFile).getFileName().contains ("_Chord2Mel_"));

    EXPECT_TRUE (juce::File (results[0].outputFile).hasIdenticalContentTo (input));
    EXPECT_TRUE (juce::File (results[3].outputFile).getFileName().contains ("_Riff_"));
    // The line logs the settings after defaults and patterns are resolved, including a chord
    // pattern that goes unused with chord input.
    EXPECT_TRUE (logContains ("Arranger: inputType=Chords genre=Techno energy=Mid chords=Sustained 1 bar bass=Rolling 8th"));
}
} // namespace
