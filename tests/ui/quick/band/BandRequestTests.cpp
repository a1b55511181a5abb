/*
 * Tests the parts of band generation that need no window: turning choices and a loop into request
 * parameters, reading stored choices, and cutting a track's input out of the take again. Times are
 * in seconds and a bar has four beats, so bars are seconds * tempo / 240. The last test mirrors
 * the request tests: the loop bounds that a request writes into its parameters are what the input
 * is later cut by.
 */
#include "BandTestSupport.h"
#include "core/engines/BandTrackRegeneration.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/quick/BandChoiceStore.h"
#include "ui/quick/BandRequest.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Sets the roll's own tempo to 120, which takes precedence over the tempos passed to the build
// call; a test that needs those has to reset it to zero.
AlgorithmInput loopOf (double start, double end, std::vector<AlgorithmInput::Chord> chords = {})
{
    AlgorithmInput input;
    input.hasPianoRoll = true;
    input.loopStart = start;
    input.loopEnd = end;
    input.tempo = 120.0;
    input.chords = std::move (chords);
    return input;
}

// Works on its own copy, so the caller's choices remain a loop and can be used for both
// structures.
BandRequest::Choices songOf (BandRequest::Choices choices)
{
    choices.structure = 1;
    return choices;
}
} // namespace

TEST (BandRequest, TheParametersCarryTheChoicesTheLoopAndItsBarsInTheirTypes)
{
    BandRequest::Choices choices;
    choices.genre = "Trap";
    choices.energy = "High";
    choices.bassPattern = "Roots";

    const auto loop = BandRequest::build (choices, loopOf (0.0, 8.0), 120.0, 90.0);
    const auto& p = loop.parameters;
    const juce::StringArray keys { "inputType", "genre",        "chordTempo",  "numBars",        "structure",   "loopDurationSeconds",
                                   "energy",    "chordPattern", "bassPattern", "inputLoopStart", "inputLoopEnd" };
    juce::StringArray written;
    for (const auto& property : p.getDynamicObject()->getProperties())
        written.add (property.name.toString());
    // The comparison covers the order as well as the names, so a new or moved parameter has to be
    // entered in the list above.
    EXPECT_EQ (written, keys) << "no \"precomputedChords\" without chords, no \"variationCount\"";

    EXPECT_EQ (p["inputType"].toString(), "Chords");
    EXPECT_EQ (p["genre"].toString(), "Trap");
    // A juce::var keeps the type it was given, and a cast would hide a wrong one, so the type is
    // checked apart from the value.
    EXPECT_TRUE (p["numBars"].isInt());
    EXPECT_EQ ((int) p["numBars"], 4);
    EXPECT_TRUE (p["loopDurationSeconds"].isDouble());
    EXPECT_DOUBLE_EQ ((double) p["loopDurationSeconds"], 8.0);
    EXPECT_TRUE (p["chordTempo"].isDouble());
    EXPECT_DOUBLE_EQ ((double) p["chordTempo"], 120.0) << "the roll's tempo first";
    EXPECT_EQ (p["structure"].toString(), "Loop");
    EXPECT_EQ (p["bassPattern"].toString(), "Roots");
    EXPECT_EQ (loop.getRunningStatus(), "Generating 4-bar arrangement...");

    const auto song = BandRequest::build (songOf (choices), loopOf (0.0, 8.0), 120.0, 90.0);
    // A song keeps the loop's four bars in "numBars"; the factor of ten appears in the duration
    // and in the total.
    EXPECT_EQ ((int) song.parameters["numBars"], 4);
    EXPECT_DOUBLE_EQ ((double) song.parameters["loopDurationSeconds"], 80.0);
    EXPECT_EQ (song.getTotalBars(), 40);
    EXPECT_EQ (song.getRunningStatus(), "Generating 40-bar arrangement (10 sub-phases)...");
}

TEST (BandRequest, BarsRoundToTheNearestWithTiesToEvenAndAreAtLeastOne)
{
    struct Case
    {
        double seconds, tempo;
        int bars;
    };
    // Five seconds are 2.5 bars and become 2, seven are 3.5 and become 4. One second is half a
    // bar, which rounds to 0 and is raised to 1, as is a tempo of zero or less. Very long loops
    // are capped so that the bars times the song phases still fit an int, and a product that
    // overflows to infinity falls back to one bar.
    for (const auto& c :
         { Case { 8.0, 120.0, 4 }, Case { 0.9, 120.0, 1 }, Case { 1.0, 120.0, 1 }, Case { 5.0, 120.0, 2 }, Case { 7.0, 120.0, 4 },
           Case { 3.0, 120.0, 2 }, Case { 8.0, 0.0, 1 }, Case { 8.0, -5.0, 1 },
           Case { 1.0e12, 120.0, (int) (std::numeric_limits<int>::max() / BandRequest::songPhases) }, Case { 1.0e300, 1.0e300, 1 } })
        EXPECT_EQ (BandRequest::barsIn (c.seconds, c.tempo), c.bars) << c.seconds << " s at " << c.tempo;
}

TEST (BandRequest, ChordsAreClippedToTheLoopAndTheChordTempoFollowsTheOneRule)
{
    // The loop runs from 2 to 6. The first chord is cut to 2 to 3 and then shifted to 0 to 1, and
    // the second moves from 3 to 1. The third begins exactly at the loop end, and of the last only
    // 0.00005 seconds lie inside.
    auto input =
        loopOf (2.0, 6.0, { { 0, "Major", 1.0, 3.0 }, { 9, "Minor", 3.0, 5.0 }, { 5, "Major", 6.0, 8.0 }, { 7, "Dom7", 5.99995, 7.0 } });
    input.tempo = 0.0;
    const auto request = BandRequest::build ({}, input, 100.0, 90.0);

    const auto* chords = request.parameters["precomputedChords"].getArray();
    ASSERT_NE (chords, nullptr);
    ASSERT_EQ (chords->size(), 2) << "a chord outside the loop, and a sliver, are left out";
    EXPECT_TRUE ((*chords)[0]["root"].isInt());
    EXPECT_DOUBLE_EQ ((double) (*chords)[0]["startTime"], 0.0) << "a chord from before the loop starts with it";
    EXPECT_DOUBLE_EQ ((double) (*chords)[0]["endTime"], 1.0);
    EXPECT_EQ ((*chords)[1]["type"].toString(), "Minor");
    EXPECT_DOUBLE_EQ ((double) (*chords)[1]["startTime"], 1.0);
    EXPECT_DOUBLE_EQ ((double) request.parameters["chordTempo"], 100.0) << "no roll tempo: the recording's";
    EXPECT_DOUBLE_EQ ((double) request.parameters["inputLoopStart"], 2.0);
    EXPECT_DOUBLE_EQ ((double) request.parameters["inputLoopEnd"], 6.0);

    // With no usable tempo from the roll or either argument, 120 is the last resort.
    EXPECT_DOUBLE_EQ ((double) BandRequest::build ({}, input, 0.0, 0.0).parameters["chordTempo"], 120.0);
}

TEST (BandRequest, OnlyALoopWithALengthCanBeArranged)
{
    EXPECT_TRUE (loopOf (1.0, 1.5).hasUsableLoop());
    // Covers a loop of no length, a reversed one, an end that is not a number, for which ordinary
    // comparisons are false, and an input that was never filled.
    for (const auto& input :
         { loopOf (1.0, 1.0), loopOf (2.0, 1.0), loopOf (0.0, std::numeric_limits<double>::quiet_NaN()), AlgorithmInput {} })
        EXPECT_FALSE (input.hasUsableLoop());
}

TEST (BandChoiceStore, AHandEditedValueIsUsedOnlyWhenItNamesAChip)
{
    clearBandChoices();
    struct Case
    {
        juce::var stored;
        std::optional<int> read;
    };
    // With four chips the valid indices are 0 to 3. A whole number counts whatever numeric type it
    // was parsed as, so 3.0 is accepted, while 2.5 is refused instead of being cut to 2. Text and
    // booleans are refused although a juce::var would convert them.
    const Case cases[] = { { 2, 2 },
                           { 3.0, 3 },
                           { (juce::int64) 1, 1 },
                           { 4, std::nullopt },
                           { -1, std::nullopt },
                           { 2.5, std::nullopt },
                           { "2", std::nullopt },
                           { true, std::nullopt },
                           { 1.0e30, std::nullopt },
                           { juce::var (juce::Array<juce::var> { 1 }), std::nullopt } };
    for (const auto& c : cases)
    {
        // Writes a plain index first, so the "arranger" object exists for the raw write below and
        // nothing remains of the previous case.
        SettingsManager::getInstance()->setAlgorithmIntParam ("arranger", "genre", 0);
        {
            auto& settings = *SettingsManager::getInstance();
            const juce::ScopedLock lock (settings.getLock());
            settings.getConfigData()["algorithms"]["arranger"].getDynamicObject()->setProperty ("genre", c.stored);
        }
        EXPECT_EQ (BandChoiceStore::read ("genre", 4), c.read) << c.stored.toString();
    }
    clearBandChoices();
    EXPECT_EQ (BandChoiceStore::read ("genre", 4), std::nullopt);
}

TEST (BandTrackInput, TheArrangementsInputIsCutAgainFromTheTakeByItsLoop)
{
    // Four notes a second apart, each 0.5 s; the third is held over the loop end.
    juce::MidiBuffer take;
    for (int i = 0; i < 4; ++i)
    {
        take.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 44100);
        // The third note ends at 88200 + 66150 = 154350, well past the loop end at 132300.
        take.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 44100 + (i == 2 ? 66150 : 22050));
    }
    take.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 50000);

    auto parameters = juce::var (new juce::DynamicObject());
    parameters.getDynamicObject()->setProperty (BandTrackRegeneration::loopStartKey, 1.0);
    parameters.getDynamicObject()->setProperty (BandTrackRegeneration::loopEndKey, 3.0);

    // Positions are counted from the loop start at sample 44100. The third note's end would be at
    // 110250 and is pulled in to the loop's length of 88200. The fourth note starts exactly at the
    // loop end and is left out, and so is the controller, though it lies inside the loop.
    const auto cut = BandTrackRegeneration::inputFromTake (take, 44100.0, parameters);
    juce::StringArray events;
    for (const auto m : cut)
        events.add (juce::String (m.samplePosition) + (m.getMessage().isNoteOn() ? " on " : " off ")
                    + juce::String (m.getMessage().getNoteNumber()));
    EXPECT_EQ (events, (juce::StringArray { "0 on 61", "22050 off 61", "44100 on 62", "88200 off 62" }));
    EXPECT_DOUBLE_EQ (BandTrackRegeneration::inputSecondsOf (parameters, cut, 44100.0), 2.0);

    // A stored duration above zero wins over the region, whose length is only 3 - 1 = 2 seconds.
    parameters.getDynamicObject()->setProperty ("loopDurationSeconds", 20.0);
    EXPECT_DOUBLE_EQ (BandTrackRegeneration::inputSecondsOf (parameters, cut, 44100.0), 20.0) << "a song's input is ten loops long";

    // Without a region (a project from before it was kept), or with one that makes no sense, the
    // whole take is the input and its last event gives the length.
    for (const auto& region : { std::pair<juce::var, juce::var> { {}, {} }, { 3.0, 1.0 }, { "a", 2.0 }, { -1.0, 2.0 } })
    {
        auto stored = juce::var (new juce::DynamicObject());
        // The first pair stands for missing keys, so they are not written at all, which is
        // different from storing an empty value.
        if (! region.first.isVoid())
        {
            stored.getDynamicObject()->setProperty (BandTrackRegeneration::loopStartKey, region.first);
            stored.getDynamicObject()->setProperty (BandTrackRegeneration::loopEndKey, region.second);
        }
        // Zero is not accepted as a length, so the last event decides: 154350 / 44100 = 3.5
        // seconds. The uncut input also keeps the controller event.
        stored.getDynamicObject()->setProperty ("loopDurationSeconds", 0.0);
        const auto whole = BandTrackRegeneration::inputFromTake (take, 44100.0, stored);
        EXPECT_EQ (whole.getNumEvents(), take.getNumEvents());
        EXPECT_DOUBLE_EQ (BandTrackRegeneration::inputSecondsOf (stored, whole, 44100.0), 154350.0 / 44100.0);
    }
}
