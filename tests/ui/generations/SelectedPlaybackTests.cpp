/*
 * Checks how ticked generations become a playback plan: one MIDI stream per output, with each loop
 * repeated to fill the longest loop's window and converted to the target sample rate. loopOf()
 * builds the input, slotOf() answers the receiver lookup, and the tests read the plan's events by
 * sample position.
 */
#include "ui/generations/SelectedPlayback.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Each pair is the note-on and note-off position in samples at the generation's own rate, not the
// target rate. All notes share key 60 and the result is already ticked.
Generation loopOf (double loopSeconds, double rate, std::initializer_list<std::pair<int, int>> notes, const juce::String& uuid = {})
{
    Generation g;
    g.id = Generation::makeId();
    g.sampleRateHz = rate;
    g.loopStartTime = 0.0;
    g.loopEndTime = loopSeconds;
    g.isSelectedForPlay = true;
    g.targetReceiverUuid = uuid;
    for (const auto& [on, off] : notes)
    {
        g.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), on);
        g.midi.addEvent (juce::MidiMessage::noteOff (1, 60), off);
    }
    return g;
}

// "a" maps to the higher slot, so ascending order differs from list order. An unknown receiver
// gives -1, the number of the own output.
int slotOf (const juce::String& uuid)
{
    static const std::map<juce::String, int> slots { { "a", 3 }, { "b", 1 } };
    const auto it = slots.find (uuid);
    return it != slots.end() ? it->second : -1;
}
} // namespace

TEST (SelectedPlayback, StreamsGoToTheOwnOutputFirstThenReceiverSlotsAscending)
{
    // The receiver "gone" has no slot and falls back to the own output, joining the second
    // generation there, so four generations make three streams: -1, 1 and 3.
    juce::Array<Generation> list { loopOf (1.0, 44100, { { 0, 100 } }, "a"), loopOf (1.0, 44100, { { 0, 100 } }),
                                   loopOf (1.0, 44100, { { 0, 100 } }, "b"), loopOf (1.0, 44100, { { 0, 100 } }, "gone") };
    auto plan = SelectedPlayback::build (list, true, slotOf, 44100.0);
    ASSERT_TRUE (plan.valid);
    ASSERT_EQ (plan.streams.size(), 3u);
    EXPECT_EQ (plan.streams[0].second, -1);
    EXPECT_EQ (plan.streams[1].second, 1);
    EXPECT_EQ (plan.streams[2].second, 3);
    EXPECT_EQ (plan.selectedCount, 4);

    plan = SelectedPlayback::build (list, false, slotOf, 44100.0);
    ASSERT_EQ (plan.streams.size(), 1u) << "routing off: everything on the own output";
}

TEST (SelectedPlayback, NothingTickedOrNoLoopPlaysNothing)
{
    auto g = loopOf (1.0, 44100, { { 0, 100 } });
    g.isSelectedForPlay = false;
    EXPECT_FALSE (SelectedPlayback::build ({ g }, false, slotOf, 44100.0).valid);

    Generation empty;
    empty.isSelectedForPlay = true;
    EXPECT_FALSE (SelectedPlayback::build ({ empty }, false, slotOf, 44100.0).valid);
}

TEST (SelectedPlayback, TheWindowIsTheLongestLoopAndTheTempoTheFirstGenerations)
{
    auto a = loopOf (2.0, 44100, { { 0, 100 } });
    // A tempo of 0 on the first generation becomes 120; it does not borrow the 90 of the second.
    a.generationTempo = 0.0;
    auto b = loopOf (3.0, 44100, { { 0, 100 } });
    b.generationTempo = 90.0;
    const auto plan = SelectedPlayback::build ({ a, b }, false, slotOf, 44100.0);
    EXPECT_DOUBLE_EQ (plan.windowSeconds, 3.0);
    EXPECT_DOUBLE_EQ (plan.tempo, 120.0);
}

TEST (SelectedPlayback, NoNoteOnLandsOnTheNextTilesFirstSample)
{
    // At 96 kHz a note-on half a target sample before the loop end rounds onto it at 44.1 kHz.
    auto shortLoop = loopOf (0.5, 96000, { { 47999, 48000 } });
    // 47999 * 44100 / 96000 is 22049.54, which rounds to 22050, the second tile's first sample.
    // The longer loop forces that second tile, and its controller event keeps it from being empty
    // without adding notes.
    auto longLoop = loopOf (1.0, 44100, {});
    longLoop.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    const auto plan = SelectedPlayback::build ({ shortLoop, longLoop }, false, slotOf, 44100.0);
    ASSERT_TRUE (plan.valid);

    for (const auto metadata : plan.streams[0].first)
        if (metadata.getMessage().isNoteOn())
        {
            EXPECT_NE (metadata.samplePosition % 22050, 0) << "note-on at " << metadata.samplePosition;
        }
}

TEST (SelectedPlayback, NotesStillHeldAtTheWindowsEndAreClosed)
{
    // The note starts in the last tile and ends after the window.
    auto g = loopOf (1.0, 44100, { { 10000, 60000 } });
    // Tiles are 39690 samples, so the second tile's note starts at 49690, and its end at 99690
    // lies past the window's 66150. It must be closed at 66149, the last sample.
    g.loopEndTime = 0.9;
    auto longer = loopOf (1.5, 44100, {});
    longer.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    const auto plan = SelectedPlayback::build ({ g, longer }, false, slotOf, 44100.0);
    ASSERT_TRUE (plan.valid);

    int held = 0, lastOff = -1;
    for (const auto metadata : plan.streams[0].first)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            ++held;
        else if (m.isNoteOff())
        {
            // Clamping at 0 stops a surplus note-off from cancelling out a note that is left
            // hanging later.
            held = juce::jmax (0, held - 1);
            lastOff = metadata.samplePosition;
        }
    }

    EXPECT_EQ (held, 0);
    EXPECT_EQ (lastOff, (int) std::llround (1.5 * 44100.0) - 1);
}

TEST (SelectedPlayback, ATooShortLoopIsSkippedWhileTheOthersPlay)
{
    // If the 0.049 s loop were played, it would repeat about twenty times in the one-second
    // window, so a count of 1 shows it was left out.
    auto tiny = loopOf (0.049, 44100, { { 0, 100 } });
    auto fine = loopOf (1.0, 44100, { { 0, 100 } });
    const auto plan = SelectedPlayback::build ({ tiny, fine }, false, slotOf, 44100.0);
    ASSERT_TRUE (plan.valid);
    int noteOns = 0;
    for (const auto metadata : plan.streams[0].first)
        noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;
    EXPECT_EQ (noteOns, 1);
}
