/*
 * Runs the arranger with the "Song" structure and checks the five full-length tracks that it joins
 * from ten phases. ScriptedSong swaps the generators for fixed notes, so a start tick tells which
 * phase wrote a note; the last test runs the real generators. The proof comes from the result
 * files, the log lines and the recorded sub-runs. Scripted runs use the seed 0, so a recorded seed
 * shows just its phase and part.
 */
#include "BandTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/ScriptedAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using Part = ArrangerAlgorithm::Part;

// The bytes are the em dash in UTF-8. They go through CharPointer_UTF8 because a juce::String
// built from a plain char pointer expects ASCII.
const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

/** A song arranger whose sub-algorithms write one note each; the theme is the pitches 60 and 61. */
struct ScriptedSong : RecordingArranger
{
    ScriptedSong()
    {
        // One note at beat 0 marks the tick where a phase begins, so the starts in a finished
        // track list the phases that used the part.
        for (auto part : { Part::bass, Part::chords, Part::melody, Part::drums })
            scripts[part] = writes ({ 0.0 });

        // The theme needs two different pitches: mirroring a single note around itself would leave
        // it unchanged and prove nothing.
        scripts[Part::riff] = [] (const juce::File& source, const juce::File& outputDir, const Parameters&)
        {
            return std::vector<Result> { ScriptedAlgorithm::writeResult (source, outputDir, "Scripted", "1",
                                                                         { { 60, 0.0, 0.5, 90 }, { 61, 1.0, 0.5, 90 } }) };
        };
    }
};

juce::var songParams (std::initializer_list<std::pair<const char*, juce::var>> extra = {})
{
    auto values = makeParams ({ { "structure", "Song" } });
    for (const auto& [key, value] : extra)
        values.getDynamicObject()->setProperty (key, value);
    return values;
}

std::vector<int> startsOf (const juce::String& path)
{
    std::vector<int> starts;
    for (const auto& note : notesIn (path))
        starts.push_back (note.startTick);
    return starts;
}

TEST (ArrangerSong, TenPhasesOfFourBarsMakeAFortyBarSong)
{
    ScriptedSong arranger;
    const auto results = run (arranger, chordProgressionInput(), songParams ({ { "numBars", 4 } }), 1, 0);

    ASSERT_EQ (results.size(), 5u);
    const juce::StringArray labels { "Original", "Melody", "Bass", "Motif", "Drums" };

    for (size_t t = 0; t < results.size(); ++t)
    {
        EXPECT_EQ (results[t].variantLabel, labels[(int) t]);
        ASSERT_TRUE (results[t].success);
        EXPECT_TRUE (juce::File (results[t].outputFile).getFileName().startsWith ("chords_Band_" + labels[(int) t] + "_"));
        // Ten phases of 4 * 1920 ticks make 76800; a track has to end there even when its last
        // note stops earlier, as the motif's does.
        EXPECT_EQ (readMidiFile (juce::File (results[t].outputFile)).getTrack (0)->getEndTime(), 76800.0);
    }

    const int offsets[] = { 0, 7680, 15360, 23040, 30720, 38400, 46080, 53760, 61440, 69120 };
    const char* names[] = { "Intro A", "Intro B", "Build A", "Build B", "Drop A", "Drop B", "Break A", "Break B", "Drop2 A", "Drop2 B" };
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (logContains ("Arranger Song: " + juce::String (names[i]) + " (offset=" + juce::String (offsets[i]) + " ticks)"));

    EXPECT_TRUE (logContains ("Arranger Song: Complete " + dash + " 5/5 tracks, 76800 total ticks (40 bars)"));
    EXPECT_TRUE (logContains ("Arranger Song: motif theme generated (2 notes, avgPitch=60)"));

    // Each generated phase adds its one note at the phase start; the sub-runs' files are gone.
    EXPECT_EQ (startsOf (results[4].outputFile), (std::vector<int> (std::begin (offsets), std::end (offsets))));
    // The melody starts in Build A and pauses in Break A, hence no 0, 7680 or 46080 in the list.
    EXPECT_EQ (startsOf (results[1].outputFile), (std::vector<int> { 15360, 23040, 30720, 38400, 53760, 61440, 69120 }));
    EXPECT_EQ (fileNamesIn (outputFolder()).size(), 5);
}

TEST (ArrangerSong, TheThemePlaysInTheIntroAndTheBreaksMirroredInTheSecondBreak)
{
    ScriptedSong arranger;
    const auto results = run (arranger, chordProgressionInput(), songParams ({ { "numBars", 4 } }), 1, 0);
    const auto motif = notesIn (results[3].outputFile);

    ASSERT_EQ (motif.size(), 6u);
    EXPECT_EQ (motif[0].startTick, 0);
    EXPECT_EQ (motif[2].startTick, 46080);
    EXPECT_EQ (motif[4].startTick, 53760);
    // The mirror axis is the average pitch 60, cut down from 60.5: 60 stays at 60, and 61 becomes
    // 2 * 60 - 61 = 59.
    EXPECT_EQ (motif[4].pitch, 60);
    EXPECT_EQ (motif[5].pitch, 59);
    EXPECT_EQ (arranger.callsOf (Part::riff).size(), 1u);
    EXPECT_EQ (arranger.callsOf (Part::riff)[0].seed, 400u);
}

TEST (ArrangerSong, PhasesAskForScaledDensitiesAndTheBreaksPresets)
{
    ScriptedSong arranger;
    const auto spans = juce::var (juce::Array<juce::var> { makeParams ({ { "startTime", 0.0 }, { "endTime", 2.0 } }) });
    run (arranger, chordProgressionInput(), songParams ({ { "energy", "High" }, { "numBars", 2 }, { "precomputedChords", spans } }), 1, 0);

    const auto drums = arranger.callsOf (Part::drums);
    ASSERT_EQ (drums.size(), 10u);
    // One drum density for each phase in order; entries 6 and 7 are the breaks, where density 0
    // goes with a preset that names one instrument.
    const int densities[] = { 25, 44, 62, 75, 100, 100, 0, 0, 100, 100 };
    for (size_t i = 0; i < drums.size(); ++i)
    {
        EXPECT_EQ (drums[i].values["drumDensity"], juce::var (densities[i])) << i;
        // With a run seed of 0, phase i gives its drums 1000 * i + 500, so phase 3 asks with 3500.
        EXPECT_EQ (drums[i].seed, (juce::uint64) (1000 * i + 500));
        EXPECT_EQ (drums[i].values["numBars"], juce::var (2));
    }
    EXPECT_EQ (drums[6].values["drumPreset"].toString(), "Snare only");
    EXPECT_EQ (drums[7].values["drumPreset"].toString(), "Clap only");

    const auto bass = arranger.callsOf (Part::bass);
    ASSERT_EQ (bass.size(), 9u);
    EXPECT_EQ (bass[0].values["pattern"].toString(), "Root");
    EXPECT_EQ (bass[3].values["pattern"].toString(), "Rolling 8th");
    EXPECT_EQ (bass[0].values["density"], juce::var (19));
    EXPECT_EQ (bass[0].source.getFileName(), "chords.mid");
    EXPECT_EQ (bass[0].values["chordTempo"], juce::var (120.0));
    EXPECT_EQ (arranger.callsOf (Part::melody)[0].values["chordTempo"], juce::var (120.0));
}

TEST (ArrangerSong, AMelodyInputBuildsTheBassOnChordsThatNoTrackKeeps)
{
    ScriptedSong arranger;
    const auto results = run (arranger, melodyInput(), songParams ({ { "inputType", "Melody" }, { "numBars", 4 } }), 1, 0);

    EXPECT_EQ (results[1].variantLabel, "Chords");
    const auto chords = arranger.callsOf (Part::chords);
    ASSERT_EQ (chords.size(), 9u); // seven counterpart phases and the two bass-only phases
    EXPECT_EQ (chords[0].values["rhythmPattern"].toString(), "Sustained 1 bar");
    // Seed 1200 is 1000 * 1 + 200: the first chord run belongs to phase 1, Intro B, which has a
    // bass but no counterpart.
    EXPECT_EQ (chords[0].seed, 1200u);
    // Nine chord runs but seven notes in the track: the chords made for the two bass-only phases
    // serve the bass and are then dropped.
    EXPECT_EQ (startsOf (results[1].outputFile).size(), 7u);
    EXPECT_EQ (arranger.callsOf (Part::bass).size(), 9u);
    EXPECT_EQ (fileNamesIn (outputFolder()).size(), 5);
}

TEST (ArrangerSong, WithoutABarCountTheSongTakesTheLoopsOwnLength)
{
    ScriptedSong arranger;
    const auto results = run (arranger, chordProgressionInput(), songParams(), 1, 0);

    ASSERT_EQ (results.size(), 5u);
    EXPECT_EQ (readMidiFile (juce::File (results[0].outputFile)).getTrack (0)->getEndTime(), 76800.0);
    EXPECT_TRUE (logContains ("Arranger Song: Complete " + dash + " 5/5 tracks, 76800 total ticks (40 bars)"));
}

TEST (ArrangerSong, ABarCountIsKeptWithinTwoHundredFiftySixBarsAPhase)
{
    ScriptedSong arranger;
    run (arranger, chordProgressionInput(), songParams ({ { "numBars", 1000000 } }), 1, 0);
    // The count of a million is cut to 256 bars a phase, so phase 9 starts at 9 * 256 * 1920 =
    // 4423680 and the song ends at 4915200.
    EXPECT_TRUE (logContains ("Arranger Song: Drop2 B (offset=" + juce::String (9 * 256 * 1920) + " ticks)"));
    EXPECT_TRUE (logContains ("Arranger Song: Complete " + dash + " 5/5 tracks, 4915200 total ticks (2560 bars)"));

    ScriptedSong negative;
    run (negative, chordProgressionInput(), songParams ({ { "numBars", -3 } }), 1, 0);
    // A negative count isn't raised to one bar; it counts as absent, and the loop's own four bars
    // apply.
    EXPECT_TRUE (logContains ("76800 total ticks (40 bars)"));
}

TEST (ArrangerSong, WithoutAThemeTheMotifPhasesMakeRiffsOfTheirOwn)
{
    ScriptedSong arranger;
    arranger.scripts[Part::riff] = RecordingArranger::fails ("no riff");
    run (arranger, chordProgressionInput(), songParams ({ { "numBars", 1 } }), 1, 0);

    const auto riffs = arranger.callsOf (Part::riff);
    // The failed theme run comes first, then one riff each for Intro A, Break A and Break B; their
    // seeds 400, 6400 and 7400 are 1000 * phase + 400.
    ASSERT_EQ (riffs.size(), 4u);
    EXPECT_EQ (riffs[1].seed, 400u);
    EXPECT_EQ (riffs[2].seed, 6400u);
    EXPECT_EQ (riffs[3].seed, 7400u);
    EXPECT_TRUE (logContains ("Arranger Song: motif pre-generation failed - falling back to per-phase riff"));
}

TEST (ArrangerSong, TheRealGeneratorsBuildEveryTrackThatNeedsNoHarmony)
{
    ArrangerAlgorithm arranger;
    const auto results = run (arranger, chordProgressionInput(), songParams ({ { "numBars", 4 }, { "genre", "HipHop" } }), 1, 0x5eed);

    ASSERT_EQ (results.size(), 5u);
    for (const auto& result : results)
        EXPECT_TRUE (result.success) << result.variantLabel;

    // Track 1, the melody, is only held to success above, since it may come out empty without
    // harmony.
    for (int track : { 0, 2, 3, 4 })
        EXPECT_FALSE (notesIn (results[(size_t) track].outputFile).empty()) << track;

    EXPECT_EQ (fileNamesIn (outputFolder()).size(), 5);
}
} // namespace
