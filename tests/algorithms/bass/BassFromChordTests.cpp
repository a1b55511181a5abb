/*
 * Tests the chord-to-bass algorithm from its parameters to the files it writes. Settings are first
 * read from loosely typed values into checked numbers and chord spans; the spans then gather notes
 * into chord groups, and a full run turns these into one labelled file per variant. The early
 * tests call the reading and grouping steps directly, while the later ones run everything and read
 * the tracks back. Note events count channels from 0, whereas the JUCE messages used to build
 * inputs count from 1. Fixed seeds keep the runs repeatable.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::bass;

namespace
{
juce::StringArray labelsOf (const std::vector<BaseAlgorithm::Result>& results)
{
    juce::StringArray labels;
    for (const auto& result : results)
        labels.add (result.variantLabel);
    return labels;
}

struct StyleCase
{
    const char* name;
    // A void value means that the parameter is left out altogether, which is not the same as
    // passing an empty text.
    juce::var pattern;
    int variants;
    juce::StringArray labels;
};

// Prints the case name in failure messages; it must share a namespace with StyleCase for
// GoogleTest to find it.
void PrintTo (const StyleCase& c, std::ostream* os)
{
    *os << c.name;
}

class BassFromChordStyles : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P (BassFromChordStyles, LabelsEveryVariantByItsStyle)
{
    const auto& c = GetParam();
    BassFromChordAlgorithm algorithm;
    const auto values = c.pattern.isVoid() ? makeParams ({}) : makeParams ({ { "pattern", c.pattern } });
    const auto results = run (algorithm, chordProgressionInput(), values, c.variants, 42);

    EXPECT_EQ (labelsOf (results), c.labels);

    for (const auto& result : results)
    {
        EXPECT_TRUE (result.success) << result.errorMessage;
        // The name is built from the input's base name, the algorithm and the label, so a Walking
        // run on chords.mid starts with "chords_BassFromChord_Walking_".
        EXPECT_TRUE (juce::File (result.outputFile).getFileName().startsWith ("chords_BassFromChord_" + result.variantLabel + "_"));
    }
}

// Style names are matched with their case, and an unknown one falls back to Root instead of
// failing. Plain "Rolling" switches between eighths and sixteenths by variant index, so three
// variants give 8th, 16th, 8th. Zero variants give an empty result list.
INSTANTIATE_TEST_SUITE_P (Patterns, BassFromChordStyles,
                          ::testing::Values (StyleCase { "Absent", juce::var(), 3, { "Root", "Root", "Root" } },
                                             StyleCase { "Root", "Root", 1, { "Root" } },
                                             StyleCase { "LowerCaseIsNotRecognised", "walking", 1, { "Root" } },
                                             StyleCase { "Walking", "Walking", 1, { "Walking" } },
                                             StyleCase { "Lowest", "Lowest", 1, { "Lowest" } },
                                             StyleCase { "RollingAlternates", "Rolling", 3, { "Roll-8th", "Roll-16th", "Roll-8th" } },
                                             StyleCase { "Rolling16th", "Rolling 16th", 3, { "Roll-16th", "Roll-16th", "Roll-16th" } },
                                             StyleCase { "Tamrix", "Tamrix Style", 1, { "Tamrix" } },
                                             StyleCase { "PitchBender", "Pitch Bender", 2, { "PitchBend", "PitchBend" } },
                                             StyleCase { "NoVariants", "Walking", 0, {} }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BassFromChordSettings, ReadsNumbersAndTextsAndClampsWhatIsOutOfRange)
{
    // Density arrives as a percentage and is stored as a fraction, so 75 becomes 0.75 whether it
    // is a number or a text. A text without digits reads as 0, and -40 and 400 are held to 0.0 and
    // 1.0. Infinity is not clamped to 1.0 but replaced by the default of 0.5.
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "density", 75 } })).density, 0.75);
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "density", "75" } })).density, 0.75);
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "density", "lots" } })).density, 0.0);
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "density", -40 } })).density, 0.0);
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "density", 400 } })).density, 1.0);
    EXPECT_DOUBLE_EQ (
        BassFromChordAlgorithm::readSettings (makeParams ({ { "density", std::numeric_limits<double>::infinity() } })).density, 0.5);
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({})).density, 0.5);

    // Reading the number skips leading blanks and stops at the first other character, so " 2nd"
    // gives 2.
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "octave", " 2nd" } })).octave, 2);
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "octave", -3 } })).octave, 0);
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({})).octave, 1);

    // As text, only the lower-case spelling switches the option on; "True" counts as off.
    EXPECT_FALSE (BassFromChordAlgorithm::readSettings (makeParams ({ { "octaveEnabled", "True" } })).octaveEnabled);
    EXPECT_TRUE (BassFromChordAlgorithm::readSettings (makeParams ({ { "octaveEnabled", "true" } })).octaveEnabled);
    EXPECT_TRUE (BassFromChordAlgorithm::readSettings (makeParams ({ { "octaveEnabled", true } })).octaveEnabled);
    EXPECT_FALSE (BassFromChordAlgorithm::readSettings (makeParams ({ { "octaveEnabled", false } })).octaveEnabled);

    // -1 means that no slide density was set. Negative input ends up there as well, so -7 does not
    // become 0, while 700 is capped at 100.
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({})).slideDensity, -1);
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "slideDensity", "40" } })).slideDensity, 40);
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "slideDensity", -7 } })).slideDensity, -1);
    EXPECT_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "slideDensity", 700 } })).slideDensity, 100);
}

TEST (BassFromChordSettings, SuppliedChordsAreCheckedOrderedAndFreedOfOverlaps)
{
    juce::Array<juce::var> chords;
    // Two of the six entries survive. The one from -1.0 has its start raised to 0.0 and sorts
    // first. The one from 2.0 overlaps it and is cut to begin at 2.5, where the first ends. The
    // others are dropped: a start that is not a number, a span without length, a missing start and
    // a plain text.
    chords.add (makeParams ({ { "startTime", 2.0 }, { "endTime", 4.0 } }));
    chords.add (makeParams ({ { "startTime", -1.0 }, { "endTime", 2.5 } }));
    chords.add (makeParams ({ { "startTime", std::nan ("") }, { "endTime", 3.0 } }));
    chords.add (makeParams ({ { "startTime", 5.0 }, { "endTime", 5.0 } }));
    chords.add (makeParams ({ { "endTime", 9.0 } }));
    chords.add ("not a chord");

    const auto settings = BassFromChordAlgorithm::readSettings (makeParams ({ { "precomputedChords", chords }, { "chordTempo", 90 } }));

    ASSERT_EQ (settings.boundaries.size(), 2u);
    EXPECT_DOUBLE_EQ (settings.boundaries[0].start, 0.0);
    EXPECT_DOUBLE_EQ (settings.boundaries[0].end, 2.5);
    EXPECT_DOUBLE_EQ (settings.boundaries[1].start, 2.5);
    EXPECT_DOUBLE_EQ (settings.boundaries[1].end, 4.0);
    EXPECT_DOUBLE_EQ (settings.chordTempo, 90.0);
}

TEST (BassFromChordSettings, ChordTempoDefaultsTo120OnlyWithSuppliedChords)
{
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "precomputedChords", makeChords ({ { 0, 2 } }) } })).chordTempo,
                      120.0);
    // Without supplied chords the tempo has nothing to convert, so even an explicit 90 is ignored
    // and the value stays 0.
    EXPECT_DOUBLE_EQ (BassFromChordAlgorithm::readSettings (makeParams ({ { "chordTempo", 90 } })).chordTempo, 0.0);
}

TEST (BassFromChordGroups, SuppliedSpansCatchTheNotesStartingInsideThem)
{
    const std::vector<MidiAlgorithms::NoteEvent> notes { note (48, 0, 960), note (52, 10, 960), note (53, 960, 960), note (55, 5000, 10) };
    // With a tempo of 0.0 the conversion works as at 120 beats a minute, 960 ticks a second, so
    // the spans become 0 to 480, 480 to 1440 and 2880 to 3840. The third catches no note and gives
    // no group, and the note at 5000 lies outside them all.
    const auto groups = BassFromChordAlgorithm::groupsFromBoundaries (notes, { { 0.0, 0.5 }, { 0.5, 1.5 }, { 3.0, 4.0 } }, 0.0, 480);

    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].startTick, 0);
    EXPECT_EQ (groups[0].endTick, 480);
    EXPECT_EQ (groups[0].notes.size(), 2u);
    // The note's full length counts, even though it runs past the end of the span at 480.
    EXPECT_EQ (groups[0].longestDuration, 960);
    EXPECT_EQ (groups[0].rootHint, -1);
    EXPECT_EQ (groups[1].startTick, 480);
    EXPECT_EQ (groups[1].notes.size(), 1u);
}

TEST (BassFromChordRun, TheSameSeedGivesTheSameFilesAndEachVariantItsOwnGenerator)
{
    BassFromChordAlgorithm algorithm;
    const auto input = chordProgressionInput();
    const auto values = makeParams ({ { "pattern", "Tamrix Style" }, { "density", 70 } });
    const auto first = run (algorithm, input, values, 3, 0x1234);
    const auto second = run (algorithm, input, values, 3, 0x1234);

    ASSERT_EQ (first.size(), 3u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ (eventsOf (first[i].outputFile), eventsOf (second[i].outputFile));

    // Seeds the generator as the run does for its second variant: the run's seed combined by XOR
    // with a constant for that index. Calling processVariant directly then gives the same notes,
    // which shows that the variant does not depend on draws made by the first one. A change to
    // this derivation changes what existing seeds produce.
    MidiAlgorithms::RandomGenerator secondVariant (0x1234 ^ 0x3C6EF372FE94F82Aull);
    const auto direct =
        algorithm.processVariant (input, outputFolder(), "Tamrix", secondVariant, BassFromChordAlgorithm::readSettings (values));
    EXPECT_EQ (eventsOf (direct.outputFile), eventsOf (first[1].outputFile));
}

TEST (BassFromChordRun, TheBassLineStaysUnderTheChordsAndInsideTheLoop)
{
    BassFromChordAlgorithm algorithm;

    for (auto pattern : { "Root", "Walking", "Lowest", "Rolling 8th", "Rolling 16th", "Tamrix Style", "Pitch Bender" })
    {
        const auto results = run (algorithm, chordProgressionInput(), makeParams ({ { "pattern", pattern }, { "density", 80 } }), 1, 77);
        ASSERT_TRUE (results[0].success) << pattern << ": " << results[0].errorMessage;

        // For this input the notes are on track 1, in the output as in the source.
        const auto notes = notesOfTrack (results[0].outputFile, 1);
        ASSERT_FALSE (notes.empty()) << pattern;
        // Starts at the top of the MIDI range so that the first note replaces it; the check for an
        // empty list above makes sure there is one.
        auto lowest = 127;

        for (const auto& n : notes)
        {
            EXPECT_GE (n.startTick, 0) << pattern;
            EXPECT_LT (n.startTick, 4 * 1920) << pattern;
            // The end may touch the loop end at 7680 but not pass it, or a note would hang over
            // into the next repeat.
            EXPECT_LE (n.startTick + n.durationTicks, 4 * 1920) << pattern;
            EXPECT_GE (n.velocity, 40) << pattern;
            EXPECT_EQ (n.channel, 0) << pattern;
            lowest = juce::jmin (lowest, n.pitch);
        }

        // Octave 1 puts the line's lowest note into 36-47; a random octave may take it down to 28.
        EXPECT_GE (lowest, 28) << pattern;
        EXPECT_LE (lowest, 47) << pattern;
    }
}

TEST (BassFromChordRun, SpansThatCatchNoNotesFallBackToChordDetection)
{
    BassFromChordAlgorithm algorithm;
    // The four bars last 8 seconds at the default 120, so a span from 30 to 40 seconds catches
    // nothing and the run has to find the chords itself.
    const auto values = makeParams ({ { "precomputedChords", makeChords ({ { 30.0, 40.0 } }) } });
    const auto results = run (algorithm, chordProgressionInput(), values, 1, 9);

    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_FALSE (notesOfTrack (results[0].outputFile, 1).empty());
}

TEST (BassFromChordRun, ASingleNoteTrackIsCopiedAndTheRunSucceeds)
{
    BassFromChordAlgorithm algorithm;
    const auto input = writeInput ({ { 60, 0.0, 2.0, 100, 1 } }, "single.mid");
    const auto results = run (algorithm, input, makeParams ({}), 1, 5);

    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    const auto notes = notesOfTrack (results[0].outputFile, 1);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 60);
    // Two beats at 480 ticks are 960, so the lone note keeps its pitch and length instead of being
    // turned into a bass line.
    EXPECT_EQ (notes[0].durationTicks, 960);
}

TEST (BassFromChordRun, ADrumTrackPassesThroughBesideTheBassTrack)
{
    juce::MidiMessageSequence drums;
    for (int beat = 0; beat < 8; ++beat)
    {
        drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), beat * 480);
        drums.addEvent (juce::MidiMessage::noteOff (10, 36), beat * 480 + 100);
    }

    const auto chords = makeSequence (fourBarChordProgression());
    // The chords become track 0 and the drums track 1, which decides the indices read back below.
    const auto input = writeTracks ({ chords, drums }, "band.mid");

    BassFromChordAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({ { "pattern", "Walking" } }), 1, 3);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;

    const auto before = notesOfTrack (input, 1);
    const auto after = notesOfTrack (results[0].outputFile, 1);
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].pitch, before[i].pitch);
        EXPECT_EQ (after[i].startTick, before[i].startTick);
        // Channel 10, the General MIDI drum channel, is 9 when counted from 0.
        EXPECT_EQ (after[i].channel, 9);
    }

    const auto bass = notesOfTrack (results[0].outputFile, 0);
    // Four bars of chords should leave at least one bass note per bar on average.
    EXPECT_GE (bass.size(), 4u);
    for (const auto& n : bass)
        EXPECT_EQ (n.channel, 0);
}

TEST (BassFromChordRun, PitchBenderWritesItsBends)
{
    BassFromChordAlgorithm algorithm;
    const auto results = run (algorithm, chordProgressionInput(), makeParams ({ { "pattern", "Pitch Bender" } }), 1, 8);
    ASSERT_TRUE (results[0].success);

    const auto midi = readMidiFile (results[0].outputFile);
    int bends = 0;
    for (const auto* holder : *midi.getTrack (1))
        bends += holder->message.isPitchWheel() ? 1 : 0;

    // Two pitch-wheel messages are expected for each note on the track, so adding or dropping one
    // per note breaks this count.
    EXPECT_EQ (bends, 2 * countNoteOns (*midi.getTrack (1)));
}
} // namespace
