/*
 * Checks how a note list in a text answer becomes NoteEvents, passes the optional clean-up stages
 * and ends as a MIDI buffer. The parsing tests feed raw answer text; the stage tests mostly start
 * from a config with the stages off and switch on the one under test, so its effect shows alone.
 * Later tests run the chain through MidiProcessor, with a config and without one. The braces of a
 * NoteEvent hold pitch, start, duration and velocity, with times in ticks, 480 to the quarter
 * note.
 */
#include "ai/MidiPostProcessor.h"
#include "ai/MidiProcessor.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The starting point of the stage tests. The grid, pitch limits, key and length keep their
// defaults, so a test sets just the values its stage reads.
PostProcessConfig allOff()
{
    PostProcessConfig config;
    config.quantize = config.clampPitch = config.enforceKey = false;
    config.limitPolyphony = config.clampDuration = config.trimToLength = false;
    return config;
}

// Takes the notes by value so that a test can pass a braced list and the list can be moved into
// the processor.
std::vector<NoteEvent> run (std::vector<NoteEvent> notes, const PostProcessConfig& config)
{
    return MidiPostProcessor::process (std::move (notes), config);
}

// Keeps the order of the notes, so comparing the result also checks the order in which a stage
// returns them.
std::vector<int> pitchesOf (const std::vector<NoteEvent>& notes)
{
    std::vector<int> pitches;
    for (const auto& n : notes)
        pitches.push_back (n.pitch);
    return pitches;
}
} // namespace

TEST (AnswerParsingTest, FencesCommentsAndWhiteSpaceAreTolerated)
{
    // A fence is accepted at the start of the answer, but the word before it here makes the whole
    // answer unreadable, although a good list follows.
    const auto fenced =
        MidiPostProcessor::jsonToNoteEvents ("Sure!\n```json\n[[60, 0, 480, 100], // root\n [64, 480, 480, 90] // third\n]\n```");
    EXPECT_TRUE (fenced.empty()) << "text before the fence is no note list";

    // White space around the fence is allowed, and remarks may follow an element or fill a line of
    // their own.
    const auto notes =
        MidiPostProcessor::jsonToNoteEvents ("  ```json\n[[60, 0, 480, 100], // root\n// a remark\n [64, 480, 480, 90] // third\n]\n```  ");
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].pitch, 64);
    EXPECT_EQ (notes[1].startTick, 480);

    // The remark ends with the text, not with a line break, so removing it must not depend on
    // finding one.
    const auto one = MidiPostProcessor::jsonToNoteEvents ("[[60, 0, 480, 100]] // the only note");
    ASSERT_EQ (one.size(), 1u);

    // Spaces inside a number are dropped before reading: "6 0" is 60 and "48 0" is 480.
    const auto spaced = MidiPostProcessor::jsonToNoteEvents ("[[6 0, 0, 48 0, 100]]");
    ASSERT_EQ (spaced.size(), 1u);
    EXPECT_EQ (spaced[0].pitch, 60);
    EXPECT_EQ (spaced[0].durationTicks, 480);
}

TEST (AnswerParsingTest, GarbageGivesNoNotes)
{
    // The second answer holds a good list inside an object. It still gives nothing, because the
    // outermost value has to be the list.
    for (const auto* answer : { "I cannot help with that.", R"({"notes": [[60,0,480,100]]})", "", "[[[[", "```\n```", "null" })
        EXPECT_TRUE (MidiPostProcessor::jsonToNoteEvents (answer).empty()) << answer;

    // An unreadable answer ends early on both paths, with and without a config, so the summary
    // line of the post-processing is not logged.
    EXPECT_TRUE (MidiProcessor::jsonToMidiWithPostProcess ("no notes at all", 44100.0, 120.0, nullptr).isEmpty());
    PostProcessConfig config;
    EXPECT_TRUE (MidiProcessor::jsonToMidiWithPostProcess ("no notes at all", 44100.0, 120.0, &config).isEmpty());
    EXPECT_FALSE (logContains ("Post-process:"));
}

// Answers whose numbers once reached the framework's reader and overflowed it: a "!" it takes for
// a digit, a space after the minus, a '"' inside single quotes that hid the number after it.
TEST (AnswerParsingTest, NumbersTheReaderWouldOverflowOnMakeTheAnswerNoNoteList)
{
    // Each answer also holds a well-formed note, yet the result is empty: one unreadable number
    // rejects the whole answer, not just its element. 99999999999999999999 is above the largest
    // 64-bit integer, 9223372036854775807. Both entry points are tried, since both take raw answer
    // text.
    for (const auto* answer :
         { "[[60, 0, 480, 100], [62, 480, 480, -!147967293571421823]]", "[[60, 0, 480, 100], [62, 480, 480, - 99999999999999999999]]",
           R"([['say "hi', 0, 480, 100], [62, 480, 480, 99999999999999999999], ['"', 0, 480, 100]])" })
    {
        EXPECT_TRUE (MidiPostProcessor::jsonToNoteEvents (answer).empty()) << answer;
        EXPECT_TRUE (MidiProcessor::jsonToMidi (answer, 44100.0, 120.0).isEmpty()) << answer;
    }
}

TEST (AnswerParsingTest, ElementsOfOtherLengthsAndTypes)
{
    // An element needs at least four values: the three-value one is dropped, while the fifth value
    // of the next is ignored. Elements that are no lists are skipped without ending the reading.
    // Numbers may come as text, and fractions are cut, not rounded: "10.5" gives 10 and 480.9
    // gives 480.
    const auto notes = MidiPostProcessor::jsonToNoteEvents (R"([[60, 0, 480], [61, 0, 480, 100, 5], "x", 7, ["62", "10.5", 480.9, 99]])");
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 61);
    EXPECT_EQ (notes[1].pitch, 62);
    EXPECT_EQ (notes[1].startTick, 10);
    EXPECT_EQ (notes[1].durationTicks, 480);
}

TEST (PostProcessTest, QuantizeRoundsStartsAndDurationsToTheGrid)
{
    auto config = allOff();
    config.quantize = true;

    // The grid is 120 ticks. Starts go to the nearest step with halves going up: 50 to 0, 60 to
    // 120, 179 to 120. The duration 200 becomes 240, and 30, which would round to 0, is held at
    // one step so the note survives. The last two notes end up with the same pitch and start, and
    // both stay.
    const auto notes = run ({ { 60, 50, 30, 100 }, { 60, 60, 200, 100 }, { 60, 179, 120, 100 } }, config);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].startTick, 0);
    EXPECT_EQ (notes[0].durationTicks, 120);
    EXPECT_EQ (notes[1].startTick, 120);
    EXPECT_EQ (notes[1].durationTicks, 240);
    EXPECT_EQ (notes[2].startTick, 120);
}

TEST (PostProcessTest, PitchClampFoldsByOctaves)
{
    auto config = allOff();
    config.clampPitch = true;
    config.minPitch = 36;
    config.maxPitch = 84;
    // Whole octaves keep the pitch class: 20 goes over 32 to 44, and 100 over 88 to 76. -1000000
    // is 8 above a multiple of 12, so it lands on 36 + 8 = 44.
    EXPECT_EQ (pitchesOf (run ({ { 20, 0, 10, 1 }, { 100, 0, 10, 1 }, { -1000000, 0, 10, 1 } }, config)),
               (std::vector<int> { 44, 76, 44 }));

    // A range narrower than an octave may have no place for a pitch class. 50 fits as 62, but 70
    // could only be 58 or 70, so it ends at the lower limit, 60.
    config.minPitch = 60;
    config.maxPitch = 64;
    EXPECT_EQ (pitchesOf (run ({ { 50, 0, 10, 1 }, { 70, 0, 10, 1 } }, config)), (std::vector<int> { 62, 60 }));
}

TEST (PostProcessTest, KeySnapMovesForeignNotesToTheScale)
{
    auto config = allOff();
    config.enforceKey = true;

    config.key = "C Major";
    // 61 and 66 lie midway between two scale notes and go down here, while 71 belongs to C major
    // and stays.
    EXPECT_EQ (pitchesOf (run ({ { 61, 0, 10, 1 }, { 66, 0, 10, 1 }, { 71, 0, 10, 1 } }, config)), (std::vector<int> { 60, 65, 71 }));

    config.key = "C Minor";
    // In C minor, 71 lies midway between 70 and 72 and goes up to the root, whereas 64 goes down
    // to 63. Both fit a tie won by the note that comes first in the scale counted from C.
    EXPECT_EQ (pitchesOf (run ({ { 71, 0, 10, 1 }, { 64, 0, 10, 1 } }, config)), (std::vector<int> { 72, 63 }));

    // Roots are semitones above C. "Am" gives the root A but is not taken as minor; the
    // spelled-out word is, whatever the case of its first letter.
    EXPECT_EQ (MidiPostProcessor::keyRoot ("F# Minor"), 6);
    EXPECT_EQ (MidiPostProcessor::keyRoot ("Bb Major"), 10);
    EXPECT_EQ (MidiPostProcessor::keyRoot ("Am"), 9);
    EXPECT_FALSE (MidiPostProcessor::isMinorKey ("Am"));
    EXPECT_TRUE (MidiPostProcessor::isMinorKey ("A minor"));

    config.key = "C Minor";
    // 131 is a B, which snaps up to 132 in this key. That is limited to 127, a G, which also
    // belongs to C minor.
    EXPECT_EQ (pitchesOf (run ({ { 131, 0, 10, 1 } }, config)), (std::vector<int> { 127 })) << "stays inside 0 to 127";
}

TEST (PostProcessTest, PolyphonyKeepsTheLowestVoicesOfEachStart)
{
    // The limit counts notes that start together, not notes that sound together: the note at tick
    // 5 is kept while 60 and 64 are still held. The result is ordered by start and then by pitch.
    const auto kept =
        MidiPostProcessor::limitPolyphony ({ { 72, 0, 10, 1 }, { 60, 0, 10, 1 }, { 67, 0, 10, 1 }, { 64, 0, 10, 1 }, { 50, 5, 10, 1 } }, 2);
    EXPECT_EQ (pitchesOf (kept), (std::vector<int> { 60, 64, 50 }));
    // Zero voices removes everything, while a negative limit means no limit.
    EXPECT_TRUE (MidiPostProcessor::limitPolyphony ({ { 60, 0, 10, 1 } }, 0).empty());
    EXPECT_EQ (MidiPostProcessor::limitPolyphony ({ { 60, 0, 10, 1 }, { 61, 0, 10, 1 } }, -1).size(), 2u);
}

TEST (PostProcessTest, MinimumDurationUsesTheGrid)
{
    auto config = allOff();
    config.clampDuration = true;
    // Quantizing is off, yet the 10 ticks grow to one grid step of 120.
    EXPECT_EQ (run ({ { 60, 0, 10, 1 } }, config)[0].durationTicks, 120);
}

TEST (PostProcessTest, TrimCutsToTheLengthAndHoldsTheLatestNoteToTheEnd)
{
    auto config = allOff();
    config.trimToLength = true;
    config.targetLengthTicks = 1920;

    // A note starting exactly at the length is already outside and goes. The other would end at
    // 1800 + 480 = 2280 and is cut to 1920 - 1800 = 120 ticks.
    const auto cut = run ({ { 60, 1920, 100, 1 }, { 62, 1800, 480, 1 } }, config);
    ASSERT_EQ (cut.size(), 1u);
    EXPECT_EQ (cut[0].durationTicks, 120);

    // The latest end is 1440 (the first note); the last note of the list ends at 960.
    const auto held = run ({ { 60, 960, 480, 1 }, { 64, 0, 960, 1 } }, config);
    ASSERT_EQ (held.size(), 2u);
    EXPECT_EQ (held[0].startTick + held[0].durationTicks, 1920) << "the note that ends latest reaches the end";
    EXPECT_EQ (held[1].durationTicks, 960) << "an arbitrary note is left alone";
}

TEST (PostProcessTest, ValidityFilterRemovesWhatCannotBePlayed)
{
    // This filter works with the six stages off. It drops a duration of 0, the pitches 128 and -3,
    // and the start -10. Velocity is no ground for removal.
    const auto notes = run ({ { 60, 0, 0, 1 }, { 128, 0, 10, 1 }, { -3, 0, 10, 1 }, { 61, -10, 10, 1 }, { 62, 0, 10, 300 } }, allOff());
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 62);
    EXPECT_EQ (notes[0].velocity, 300) << "velocities pass the stages unchanged";
}

TEST (PostProcessTest, AnswerBecomesCleanMidiAndTheLogSaysHowMany)
{
    PostProcessConfig config;
    config.key = "C Major";
    config.targetLengthTicks = 1920;

    // 61 moves to 60. 200 shares its pitch class with 80, a G#, which C major turns into the G at
    // 79. The third note starts after tick 1920 and is dropped, which gives the logged 3 -> 2.
    const auto buffer = MidiProcessor::jsonToMidiWithPostProcess (
        "```json\n[[61, 5, 400, 100], [200, 480, 480, 90], [64, 2000, 480, 80]]\n```", 44100.0, 120.0, &config);

    std::vector<int> pitches;
    int lastOff = 0;
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOn())
            pitches.push_back (m.getNoteNumber());
        else
            lastOff = std::max (lastOff, meta.samplePosition);
    }

    EXPECT_EQ (pitches, (std::vector<int> { 60, 79 }));
    // The second note would end at tick 960 and is held to 1920. At 120 BPM that is two seconds,
    // or 88200 samples at 44100 Hz.
    EXPECT_EQ (lastOff, 88200) << "the phrase lasts its four beats";
    EXPECT_TRUE (logContains ("Post-process: 3 -> 2 notes, key=C Major"));
}

TEST (PostProcessTest, NullConfigConvertsTheAnswerAsItIs)
{
    const juce::String answer ("[[61, 5, 400, 100]]");
    const auto plain = MidiProcessor::jsonToMidi (answer, 44100.0, 120.0);
    const auto viaNull = MidiProcessor::jsonToMidiWithPostProcess (answer, 44100.0, 120.0, nullptr);
    // The descriptions hold the event counts, the sample range and the first notes, which is
    // enough to tell two one-note buffers apart. An applied config could have shown here as a
    // changed pitch or start.
    EXPECT_EQ (MidiProcessor::describeBuffer (plain), MidiProcessor::describeBuffer (viaNull));
}

TEST (PostProcessTest, TogglesSwitchTheSixStages)
{
    // Quantize is not touched here and has to come out switched on, so a toggle left alone does
    // not disable its stage.
    PostProcessToggles toggles;
    toggles.enforceKey = false;
    toggles.trimToLength = false;
    PostProcessConfig config;
    config.withToggles (toggles);
    EXPECT_TRUE (config.quantize);
    EXPECT_FALSE (config.enforceKey);
    EXPECT_FALSE (config.trimToLength);
}
