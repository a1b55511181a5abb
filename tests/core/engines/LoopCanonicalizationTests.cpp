/*
 * Checks canonicalizeLoopForPlayback, which cuts a region given in seconds out of a MIDI buffer,
 * converts it to the target sample rate and repeats it until a window is filled. The tests build a
 * source buffer, pass it with rates, bounds, window length and a cap on repeats, then read the
 * result's success flag, error text, counters and events. Refused arguments come from one
 * parameter table. The other tests pin single rules about the loop end, the window end and event
 * order, mostly at 48000 Hz, where two seconds are 96000 samples.
 */
#include "core/engines/LoopCanonicalization.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using orvantis::canonicalizeLoopForPlayback;

// Takes (pitch, on, off) triples in source samples, all on channel 1. addEvent sorts by position
// and puts an event behind those already there, so listing touching notes in playing order leaves
// the note-off ahead of the next note-on.
juce::MidiBuffer notes (std::initializer_list<std::tuple<int, int, int>> pitchOnOff)
{
    juce::MidiBuffer buffer;
    for (const auto& [pitch, on, off] : pitchOnOff)
    {
        buffer.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), on);
        buffer.addEvent (juce::MidiMessage::noteOff (1, pitch), off);
    }
    return buffer;
}

// Copies the events out in buffer order so that tests can index them, which the buffer's own
// iterator does not offer.
std::vector<std::pair<int, juce::MidiMessage>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto metadata : buffer)
        events.emplace_back (metadata.samplePosition, metadata.getMessage());
    return events;
}

// NaN makes a comparison such as rate <= 0 false, so a range check written that way lets it
// through; that is why it needs rows of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct RejectionCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    double sourceRate, targetRate, loopStart, loopEnd, window;
    const char* error;
};

class LoopCanonicalizationRejects : public ::testing::TestWithParam<RejectionCase> {};
} // namespace

TEST_P (LoopCanonicalizationRejects, BadArgumentsWithTheirReason)
{
    const auto& c = GetParam();
    // The source note and the cap of 64 are the same in each row, so the row's five numbers alone
    // decide which error comes back.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 60, 0, 100 } }), c.sourceRate, c.targetRate, c.loopStart, c.loopEnd, c.window, 64);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.error, juce::String (c.error));
    EXPECT_TRUE (result.midi.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (
    Table, LoopCanonicalizationRejects,
    ::testing::Values (
        RejectionCase { "ZeroSourceRate", 0.0, 48000.0, 0.0, 2.0, 7.0, "invalid sourceSampleRate" },
        RejectionCase { "NanSourceRate", notANumber, 48000.0, 0.0, 2.0, 7.0, "invalid sourceSampleRate" },
        RejectionCase { "InfiniteTargetRate", 44100.0, infinity, 0.0, 2.0, 7.0, "invalid targetSampleRate" },
        RejectionCase { "NegativeTargetRate", 44100.0, -1.0, 0.0, 2.0, 7.0, "invalid targetSampleRate" },
        RejectionCase { "NanLoopStart", 44100.0, 48000.0, notANumber, 2.0, 7.0, "non-finite loop bounds" },
        RejectionCase { "InfiniteLoopEnd", 44100.0, 48000.0, 0.0, infinity, 7.0, "non-finite loop bounds" },
        RejectionCase { "LoopOf40Ms", 48000.0, 48000.0, 1.0, 1.04, 7.0, "loop too short to tile" },
        RejectionCase { "ReversedLoop", 48000.0, 48000.0, 2.0, 1.0, 7.0, "loop too short to tile" },
        RejectionCase { "ZeroWindow", 48000.0, 48000.0, 0.0, 2.0, 0.0, "invalid windowSeconds" },
        RejectionCase { "NanWindow", 48000.0, 48000.0, 0.0, 2.0, notANumber, "invalid windowSeconds" },
        RejectionCase { "WindowBeyondSamplePositions", 48000.0, 48000.0, 0.0, 2.0, 1.0e6, "invalid windowSeconds" },
        RejectionCase { "WindowBelowOneSample", 48000.0, 48000.0, 0.0, 2.0, 1.0e-6, "computed zero samples" }),
    [] (const ::testing::TestParamInfo<RejectionCase>& info) { return std::string (info.param.name); });

TEST (LoopCanonicalization, TwoSecondLoopInASevenSecondWindowTilesFourPassesAndCutsTheLast)
{
    // The window is 7 * 48000 = 336000 samples and 336000 / 96000 = 3.5, so the repeats are
    // rounded up to 4.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 60, 0, 48000 }, { 62, 48000, 95000 } }), 48000.0, 48000.0, 0.0, 2.0, 7.0, 64);

    ASSERT_TRUE (result.success) << result.error;
    EXPECT_EQ (result.loopSamples, 96000);
    EXPECT_EQ (result.windowSamples, 336000);
    EXPECT_EQ (result.repeats, 4);

    std::vector<int> noteOnTimes;
    for (const auto& [time, message] : eventsOf (result.midi))
    {
        EXPECT_LT (time, 336000);
        if (message.isNoteOn())
            noteOnTimes.push_back (time);
    }

    EXPECT_EQ (noteOnTimes, (std::vector<int> { 0, 48000, 96000, 144000, 192000, 240000, 288000 }));
    // The fourth pass starts at 288000 and adds just that note-on: its next events fall on 288000
    // + 48000 = 336000, and the window end is exclusive. That makes 12 + 1 = 13.
    EXPECT_EQ (result.eventsCopied, 4 * 3 + 2 - 1); // three passes whole, the fourth up to 336000
    // Both notes end inside the loop, so no pass needs closing. The note left open by the window
    // cut is not counted here.
    EXPECT_EQ (result.boundaryNoteOffs, 0);
}

TEST (LoopCanonicalization, TooManyRepeatsFailsWithTheNumbersFilledIn)
{
    // A loop of 0.1 s is long enough to pass the length check, so the cap decides: 336000 / 4800 =
    // 70 repeats against 64.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 60, 0, 100 } }), 48000.0, 48000.0, 0.0, 0.1, 7.0, 64);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.error, "repeats exceed cap");
    EXPECT_EQ (result.loopSamples, 4800);
    EXPECT_EQ (result.windowSamples, 336000);
    EXPECT_EQ (result.repeats, 70);
}

TEST (LoopCanonicalization, NoteHeldOverTheLoopEndIsClosedOneSampleBeforeEachLaterPass)
{
    // The note-off at 150000 lies beyond the loop of 96000, so the region holds a lone note-on.
    // Three passes give three note-ons plus closings at 95999 and 191999, five events; the last
    // pass stays open at the window end.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 60, 0, 150000 } }), 48000.0, 48000.0, 0.0, 2.0, 6.0, 64);

    ASSERT_TRUE (result.success);
    const auto events = eventsOf (result.midi);
    ASSERT_EQ (events.size(), 5u);

    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[0].first, 0);
    for (int pass = 1; pass < 3; ++pass)
    {
        const auto& off = events[(size_t) (2 * pass - 1)];
        const auto& on = events[(size_t) (2 * pass)];
        EXPECT_TRUE (off.second.isNoteOff());
        EXPECT_EQ (off.first, pass * 96000 - 1);
        EXPECT_EQ (off.second.getVelocity(), 0);
        EXPECT_TRUE (on.second.isNoteOn());
        EXPECT_EQ (on.first, pass * 96000);
    }
    EXPECT_EQ (result.boundaryNoteOffs, 2);
}

TEST (LoopCanonicalization, NoteOffComesBeforeANoteOnAtTheSameInstant)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 24000); // written before the note-off
    // At 24000 the source now reads note-on, controller, note-off. Played in that order the
    // note-off would silence the note just struck, so the result must read note-off, controller,
    // note-on.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 24000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 24000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 40000);

    const auto result = canonicalizeLoopForPlayback (midi, 48000.0, 48000.0, 0.0, 1.0, 1.0, 64);
    ASSERT_TRUE (result.success);

    const auto events = eventsOf (result.midi);
    ASSERT_EQ (events.size(), 5u);
    EXPECT_TRUE (events[1].second.isNoteOff());
    EXPECT_TRUE (events[2].second.isController());
    EXPECT_TRUE (events[3].second.isNoteOn());
    EXPECT_EQ (events[3].first, 24000);
}

TEST (LoopCanonicalization, ConvertsTheSourceRateToTheTargetRate)
{
    // Times keep their seconds: 44100 is 1.0 s and becomes 48000, 66150 is 1.5 s and becomes
    // 72000.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 60, 44100, 66150 } }), 44100.0, 48000.0, 0.0, 2.0, 2.0, 64);

    ASSERT_TRUE (result.success);
    const auto events = eventsOf (result.midi);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, 48000);
    EXPECT_EQ (events[1].first, 72000);
}

TEST (LoopCanonicalization, NoteOnOnTheLoopEndIsLeftOutAndANoteOffThereStays)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 48000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 96000);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 96000);

    // The region runs from 24000 to 96000, so times move back by 24000: the note-on lands on 24000
    // and the note-off on 72000, which is also the loop length and the window length.
    const auto result = canonicalizeLoopForPlayback (midi, 48000.0, 48000.0, 0.5, 2.0, 1.5, 64);

    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.loopSamples, 72000);

    const auto events = eventsOf (result.midi);
    ASSERT_EQ (events.size(), 1u); // the note-off at L lies at the window end and is cut
    EXPECT_EQ (events[0].first, 24000);

    // With a window of 144000 the first pass's note-off at 72000 survives, the second pass strikes
    // at 96000, and its note-off at 144000 is cut.
    const auto longer = canonicalizeLoopForPlayback (midi, 48000.0, 48000.0, 0.5, 2.0, 3.0, 64);
    const auto tiled = eventsOf (longer.midi);
    ASSERT_EQ (tiled.size(), 3u); // the second pass's note-off lies at the window end
    EXPECT_TRUE (tiled[1].second.isNoteOff());
    EXPECT_EQ (tiled[1].first, 72000);
    EXPECT_EQ (tiled[1].second.getNoteNumber(), 60);
    for (const auto& [time, message] : tiled)
        EXPECT_NE (message.getNoteNumber(), 64);
}

TEST (LoopCanonicalization, EventsOutsideTheRegionAreLeftOut)
{
    // The region is 48000 to 96000. Pitch 50 is over before it and pitch 70 starts after it; pitch
    // 60 moves to 2000 and 12000.
    const auto result = canonicalizeLoopForPlayback (notes ({ { 50, 0, 1000 }, { 60, 50000, 60000 }, { 70, 200000, 201000 } }),
                                                     48000.0, 48000.0, 1.0, 2.0, 1.0, 64);
    ASSERT_TRUE (result.success);

    const auto events = eventsOf (result.midi);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, 2000);
    EXPECT_EQ (events[1].first, 12000);
    EXPECT_EQ (events[0].second.getNoteNumber(), 60);
}

TEST (LoopCanonicalization, RegionWithoutEventsSucceedsEmpty)
{
    // An empty source is not an error: the repeats are still worked out, four passes of one second
    // in a window of four.
    const auto result = canonicalizeLoopForPlayback ({}, 48000.0, 48000.0, 0.0, 1.0, 4.0, 64);

    EXPECT_TRUE (result.success);
    EXPECT_TRUE (result.midi.isEmpty());
    EXPECT_EQ (result.repeats, 4);
    EXPECT_EQ (result.eventsCopied, 0);
}
