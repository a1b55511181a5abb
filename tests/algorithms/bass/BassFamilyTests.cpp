/*
 * Runs four bass algorithms through one set of checks, so that they treat output failures, time
 * formats and parallel use alike. A single member table feeds both the shared contract suite and
 * the local fixture, and a new entry in it joins both. The local tests write small MIDI inputs,
 * run an algorithm made by the member's factory and read the written files back. The last test
 * stands apart and checks the file writer directly.
 */
#include "BassTestSupport.h"
#include "../AlgorithmFamilyContract.h"

#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace orvantis::test;
using namespace orvantis::test::bass;

namespace
{
std::vector<AlgorithmFamilyMember> family()
{
    // Wrapped in a lambda so that the input is made when a test asks for it, not while the test
    // list is being registered.
    const auto input = [] { return chordProgressionInput(); };
    return {
        { "shrinkexpand", [] { return std::make_unique<ShrinkExpandAlgorithm>(); }, input, {}, "Failed to create output file", 1 },
        { "bassfromchord", [] { return std::make_unique<BassFromChordAlgorithm>(); }, input, {}, "Failed to create output file", 1 },
        { "chordmelodyshuffle", [] { return std::make_unique<ChordMelodyShuffleAlgorithm>(); }, input, {}, "Failed to write output file", 1 },
        { "acidbass", [] { return std::make_unique<AcidBassAlgorithm>(); }, input, {}, "Failed to create output file", 1 },
    };
}

INSTANTIATE_TEST_SUITE_P (Bass, AlgorithmFamily, ::testing::ValuesIn (family()), nameOf);

class BassFamily : public ::testing::TestWithParam<AlgorithmFamilyMember> {};

TEST_P (BassFamily, AnOutputFolderThatCannotHoldFilesFailsTheVariant)
{
    const auto algorithm = GetParam().make();
    const auto results = runIntoABlockedFolder (*algorithm, chordProgressionInput(), 1);

    // A failed variant still has to yield a result carrying its error; an empty list would hide
    // the failure from the caller.
    ASSERT_EQ (results.size(), 1u);
    EXPECT_FALSE (results[0].success);
    EXPECT_EQ (results[0].errorMessage, juce::String (GetParam().openFailure));
}

TEST_P (BassFamily, ACoarseResolutionIsRescaledTo480)
{
    juce::MidiMessageSequence notes;
    for (int chord = 0; chord < 4; ++chord)
        for (auto pitch : { 48, 52, 55 })
        {
            // At 2 ticks per beat, 8 ticks make one bar, so the four chords cover four bars.
            // Rescaling to 480 multiplies positions by 240, which turns 8 into 1920.
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch + chord * 2, (juce::uint8) 100), chord * 8);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch + chord * 2), chord * 8 + 8);
        }

    const auto input = writeTracks ({ notes }, "coarse.mid", 2);
    const auto algorithm = GetParam().make();
    const auto results = run (*algorithm, input, makeParams ({ { "expansionFactor", "2x" } }), 1, 8);

    ASSERT_EQ (results.size(), 1u);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (timeFormatOf (results[0].outputFile), 480);

    // A generous ceiling of 32 bars: the four input bars stretched to twice their length would end
    // at 8 * 1920 = 15360, well below 61440.
    for (const auto& n : notesOfTrack (results[0].outputFile, 0))
        EXPECT_LE (n.startTick + n.durationTicks, 2 * 16 * 1920);
}

TEST_P (BassFamily, ATimecodeFileIsReadAt480AndDoesNotHang)
{
    juce::MidiMessageSequence notes;
    for (int chord = 0; chord < 4; ++chord)
        for (auto pitch : { 48, 52, 55 })
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), chord * 1920);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), chord * 1920 + 1920);
        }

    // A negative time format in a MIDI header means timecode frames instead of ticks per beat, so
    // it cannot serve as a beat length. The positions above are already laid out at 480 per beat,
    // 1920 to the bar.
    const auto input = writeTracks ({ notes }, "timecode.mid", -1);
    const auto algorithm = GetParam().make();
    const auto results = run (*algorithm, input, makeParams ({}), 1, 8);

    ASSERT_EQ (results.size(), 1u);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (timeFormatOf (results[0].outputFile), 480);
}

TEST_P (BassFamily, ConcurrentRunsOnOneObjectKeepTheirOwnSettings)
{
    const auto algorithm = GetParam().make();
    const auto input = chordProgressionInput();

    // Each run's settings differ in every parameter these algorithms read.
    const auto first = makeParams ({ { "expansionFactor", "0.5x" }, { "pattern", "Walking" }, { "depth", 0 }, { "melodySource", "Chords" }, { "accentPattern", "None" } });
    const auto second = makeParams ({ { "expansionFactor", "3x" }, { "pattern", "Rolling 16th" }, { "depth", 100 }, { "melodySource", "Patterns" }, { "noteDensity", 90 } });

    // The reference comes from the same object before a thread starts, so a later difference
    // points to state shared between runs.
    const auto expectedFirst = run (*algorithm, input, first, 2, 21);

    // One slot per thread, each written by a single thread and read only after the joins, so no
    // lock is needed.
    std::vector<BaseAlgorithm::Result> concurrentFirst[8], concurrentSecond[8];
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
    {
        // The index is captured by value because the loop changes it while the threads are
        // running.
        threads.emplace_back ([&, i] { concurrentFirst[i] = run (*algorithm, input, first, 2, 21); });
        threads.emplace_back ([&, i] { concurrentSecond[i] = run (*algorithm, input, second, 2, 22); });
    }

    // Join before the first assertion: an ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the process.
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ (concurrentFirst[i].size(), expectedFirst.size());

        for (size_t v = 0; v < expectedFirst.size(); ++v)
        {
            ASSERT_TRUE (concurrentFirst[i][v].success) << concurrentFirst[i][v].errorMessage;
            // The second settings are there to disturb the first, so these runs only have to
            // succeed; their notes are not compared.
            ASSERT_TRUE (concurrentSecond[i][v].success) << concurrentSecond[i][v].errorMessage;
            EXPECT_EQ (concurrentFirst[i][v].variantLabel, expectedFirst[v].variantLabel);

            // The shuffle draws its seeds from the clock; its depth-0 run must still be a copy.
            if (juce::String (GetParam().id) == "chordmelodyshuffle")
                EXPECT_EQ (eventsOf (concurrentFirst[i][v].outputFile), eventsOf (input));
            else
                EXPECT_EQ (eventsOf (concurrentFirst[i][v].outputFile), eventsOf (expectedFirst[v].outputFile));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Algorithms, BassFamily, ::testing::ValuesIn (family()), nameOf);

TEST (BassMidiFileWriting, ReplacesWhatTheTargetHeldInsteadOfAppending)
{
    const auto target = home().getChildFile ("result.mid");
    // Leaves 24000 bytes in place, far more than the one-note file needs. A JUCE file output
    // stream starts at the end of an existing file, so the old content has to be removed before
    // writing.
    target.replaceWithText (juce::String::repeatedString ("stale bytes ", 2000));

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (makeSequence ({ { 60, 0.0, 1.0, 100, 1 } }));

    // The writer returns an error text, and an empty one means success.
    EXPECT_TRUE (AlgorithmFileIO::write (midi, target, "Failed to create output file").isEmpty());

    juce::MemoryOutputStream expected;
    midi.writeTo (expected, 1);
    // The same MIDI data written to memory gives the exact size to expect, so leftover bytes
    // before or after it would show.
    EXPECT_EQ (target.getSize(), (juce::int64) expected.getDataSize());
    EXPECT_EQ (countNoteOns (*readMidiFile (target).getTrack (0)), 1);
}
} // namespace
