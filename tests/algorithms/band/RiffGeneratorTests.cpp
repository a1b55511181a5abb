/*
 * Checks how short riffs are built from the chord tones of each bar and a preset. The path under
 * test has two steps: detectChordTones reduces notes to a few pitches per bar, and buildRiff turns
 * these and a preset into notes. The first tests call the steps directly with hand-made tones. The
 * later ones go through run and compare the written file with the result of the same two steps, so
 * a change to either step moves both sides, and only the worked examples pin the actual notes.
 */
#include "BandTestSupport.h"

#include "algorithms/band/RiffGeneratorAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using Riff = RiffGeneratorAlgorithm;

// A note reduced to the four values a riff is compared by. The channel is left out on purpose of
// the comparison, so notes from a file and from buildRiff compare equal whatever their channels.
struct Played
{
    int pitch, start, duration, velocity;

    bool operator== (const Played& other) const
    {
        return pitch == other.pitch && start == other.start && duration == other.duration && velocity == other.velocity;
    }
};

// GoogleTest finds this function by its name and argument type and uses it to print a mismatch.
// Without it a failed comparison would show raw bytes.
void PrintTo (const Played& p, std::ostream* os)
{
    *os << "{" << p.pitch << " @" << p.start << " x" << p.duration << " v" << p.velocity << "}";
}

std::vector<Played> played (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    std::vector<Played> result;
    for (const auto& n : notes)
        result.push_back ({ n.pitch, n.startTick, n.durationTicks, n.velocity });
    return result;
}

// Returns a reference into the preset list, so getPresets must hand out storage that outlives the
// call.
const Riff::VariantPreset& preset (int index)
{
    return Riff::getPresets()[(size_t) index];
}

TEST (RiffGenerator, PresetOnePlaysItsWorkedExample)
{
    // Form "AA_B": bars 0 and 1 are A, bar 2 silent, bar 3 B.
    const Riff::ChordTones tones { { 0, { 48, 55, 60, 64 } } };
    const auto notes = played (Riff::buildRiff (tones, preset (1), 4, 480));

    // Bars of A take tones 0 and 1, so 48 and 55. The bar of B plays the rising shape 0 1 2
    // mirrored over four tones, which is 3 2 1, so 64, 60 and 55. Tones are given for bar 0 only,
    // and later bars go on using them.
    const std::vector<Played> expected { { 48, 240, 120, 82 },        { 55, 720, 120, 88 },        { 48, 1920 + 240, 120, 82 },
                                         { 55, 1920 + 720, 120, 88 }, { 64, 5760 + 240, 120, 82 }, { 60, 5760 + 720, 120, 88 },
                                         { 55, 5760 + 1200, 120, 94 } };
    EXPECT_EQ (notes, expected);
}

// Names a preset by index, a bar counted from 0, and the pitches that bar should play in order.
struct BarCase
{
    int preset;
    int bar;
    std::vector<int> pitches;
};

class RiffBarTones : public ::testing::TestWithParam<BarCase>
{
};

TEST_P (RiffBarTones, ABarWithFewTonesRepeatsTheTopOne)
{
    // With two tones an index past the end is held at 1 before any mirroring. The shape 0 1 2
    // becomes 0 1 1 and then, mirrored, 1 0 0, which is 57 50 50. Mirroring over a list padded to
    // four would give 57 three times instead.
    const Riff::ChordTones tones { { 0, { 50, 57 } } };
    const auto& c = GetParam();
    std::vector<int> pitches;

    // The riff is built to end with the wanted bar, so a lower limit on the start tick is enough
    // to pick out that bar.
    for (const auto& note : Riff::buildRiff (tones, preset (c.preset), c.bar + 1, 480))
        if (note.startTick >= c.bar * 1920)
            pitches.push_back (note.pitch);

    EXPECT_EQ (pitches, c.pitches);
}

INSTANTIATE_TEST_SUITE_P (Bars, RiffBarTones,
                          ::testing::Values (BarCase { 3, 0, { 57, 57, 50 } }, // A bar, three notes descending
                                             BarCase { 1, 3, { 57, 50, 50 } }, // B bar, ascending 50 57 57 mirrored
                                             BarCase { 0, 2, { 57, 57 } },     // B bar of "A_BA", arch 0 0 mirrored
                                             BarCase { 2, 1, {} }));           // silent bar of "A_B_"

TEST (RiffGenerator, ChordTonesAreTheFourLongestPitchesOfEachBar)
{
    // Bar 0 has five pitches, and 71 with 100 ticks is the shortest, so it drops out. The note at
    // 4000 belongs to bar 4000 / 1920 = 2.
    const std::vector<MidiAlgorithms::NoteEvent> notes { { 60, 0, 900, 90, 0 },   { 64, 0, 800, 90, 0 },    { 67, 0, 700, 90, 0 },
                                                         { 71, 100, 100, 90, 0 }, { 48, 200, 1200, 90, 0 }, { 62, 4000, 10, 90, 0 } };
    const auto tones = Riff::detectChordTones (notes, 1920);

    // Bar 1 has no onset and gets no entry, so the map holds the keys 0 and 2. The tones come back
    // sorted by pitch, not by length, because the riff shapes index them from low to high.
    ASSERT_EQ (tones.size(), 2u);
    EXPECT_EQ (tones.at (0), (std::vector<int> { 48, 60, 64, 67 }));
    EXPECT_EQ (tones.at (2), (std::vector<int> { 62 }));
}

TEST (RiffGenerator, BarsBeforeTheFirstOnsetUseTheFirstSoundingBar)
{
    // Tones exist for bar 2 only, while the riff covers bars 0 and 1. With no earlier bar to take
    // tones from, the search has to go forward.
    const Riff::ChordTones tones { { 2, { 40, 47 } } };
    const auto notes = Riff::buildRiff (tones, preset (3), 2, 480); // "AAB_": bars 0 and 1 are A

    ASSERT_FALSE (notes.empty());
    for (const auto& note : notes)
        EXPECT_TRUE (note.pitch == 40 || note.pitch == 47);
}

TEST (RiffGenerator, ARunOfSeveralUsesThePresetsInOrderAndNumbersTheResults)
{
    const auto input = chordProgressionInput();
    Riff riff;

    EXPECT_TRUE (run (riff, input, makeParams ({}), 0).empty());

    // Seven riffs are asked for but the run stops at five, one for each preset tried below, so no
    // preset is used twice.
    const auto results = run (riff, input, makeParams ({}), 7, 12345);
    ASSERT_EQ (results.size(), 5u);

    for (int i = 0; i < 5; ++i)
    {
        const auto& result = results[(size_t) i];
        ASSERT_TRUE (result.success) << result.errorMessage;
        EXPECT_EQ (result.variantLabel, "Riff" + juce::String (i + 1));
        EXPECT_TRUE (juce::File (result.outputFile).getFileName().contains ("_Riff_" + juce::String (i + 1) + "_"));

        const auto tones = Riff::detectChordTones (notesIn (input.getFullPathName()), 1920);
        // The seed must not influence a run of several: result i has to equal preset i over the
        // four bars of the input.
        EXPECT_EQ (played (notesIn (result.outputFile)), played (Riff::buildRiff (tones, preset (i), 4, 480)));
    }
}

TEST (RiffGenerator, ASingleRiffTakesTheSamePresetForTheSameSeed)
{
    const auto input = chordProgressionInput();
    Riff riff;
    const auto first = run (riff, input, makeParams ({}), 1, 424242);
    const auto second = run (riff, input, makeParams ({}), 1, 424242);

    ASSERT_TRUE (first[0].success && second[0].success);
    // The label counts results and does not name the preset, so a single riff is Riff1 whichever
    // preset the seed picked.
    EXPECT_EQ (first[0].variantLabel, "Riff1");
    EXPECT_EQ (played (notesIn (first[0].outputFile)), played (notesIn (second[0].outputFile)));
}

TEST (RiffGenerator, TheRiffSpansUntilTheLastNoteEnds)
{
    // A long first note that rings into bar 3, and a short note that starts later but ends sooner.
    const auto input = writeInput ({ { 48, 0.0, 11.0, 90 }, { 55, 4.0, 1.0, 90 } }, "long.mid");
    Riff riff;
    // The long note ends at beat 11, which is 2.75 bars and rounds up to 3. Going by the note that
    // starts last would end at beat 5 and give only 2 bars.
    const auto results = run (riff, input, makeParams ({}), 2, 9);

    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (readMidiFile (juce::File (results[0].outputFile)).getTrack (0)->getEndTime(), 3 * 1920.0);
}

TEST (RiffGenerator, AGivenBarCountCutsOrExtendsTheRiff)
{
    const auto input = chordProgressionInput();
    Riff riff;

    // The input has four bars, so 2 cuts and 6 extends, while 1000 is held at 256 bars. Only the
    // first element spells out the pair type, because the type of the list is deduced from it.
    for (const auto& [bars, end] : { std::pair<int, double> { 2, 3840.0 }, { 6, 11520.0 }, { 1000, 256 * 1920.0 } })
    {
        const auto results = run (riff, input, makeParams ({ { "numBars", bars } }), 1, 5);
        ASSERT_TRUE (results[0].success);
        EXPECT_EQ (readMidiFile (juce::File (results[0].outputFile)).getTrack (0)->getEndTime(), end) << bars;
    }
}

TEST (RiffGenerator, FailuresAreReportedPerVariant)
{
    Riff riff;
    const auto empty = writeTracks ({ juce::MidiMessageSequence() }, "empty.mid");

    // A failed run still returns one result per requested variant, with its label, so callers can
    // match failures to requests by position.
    const auto missing = run (riff, home().getChildFile ("missing.mid"), makeParams ({}), 2, 1);
    ASSERT_EQ (missing.size(), 2u);
    EXPECT_EQ (missing[1].errorMessage, "Failed to open source file");
    EXPECT_EQ (missing[1].variantLabel, "Riff2");
    EXPECT_EQ (run (riff, empty, makeParams ({}), 1, 1)[0].errorMessage, "No note events in MIDI file");
}
} // namespace
