/*
 * Checks the helpers other tests rely on: the redirected user folders, writing and reading back a
 * MIDI fixture, and a loopback port that stays closed. A failure here makes results elsewhere
 * doubtful, since those tests assume this ground holds.
 */
#include "helpers/ClosedPort.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (TestHarness, EveryFolderAUserHasLiesInsideTheFreshHome)
{
    const auto homeFolder = home();
    ASSERT_TRUE (homeFolder.isDirectory());

    // isAChildOf() is false for the folder itself, so the home location needs the equality check.
    for (auto location : { juce::File::userHomeDirectory, juce::File::userApplicationDataDirectory, juce::File::tempDirectory })
        EXPECT_TRUE (juce::File::getSpecialLocation (location).isAChildOf (homeFolder)
                     || juce::File::getSpecialLocation (location) == homeFolder)
            << juce::File::getSpecialLocation (location).getFullPathName();
}

TEST (TestHarness, MidiFixtureRoundTripsThroughAFile)
{
    const auto file = home().getChildFile ("fixture.mid");
    ASSERT_TRUE (writeMidiFile (file, fourBarChordProgression()));

    const auto midi = readMidiFile (file);
    // The notes are read from the second track, index 1, where four chords of four notes make 16
    // note-ons.
    ASSERT_EQ (midi.getNumTracks(), 2);
    EXPECT_EQ (countNoteOns (*midi.getTrack (1)), 16);
}

TEST (TestHarness, TheClosedPortRefusesConnectionsAndNoListenerCanTakeIt)
{
    const auto port = closedLoopbackPort();
    ASSERT_GT (port, 0);
    EXPECT_EQ (closedLoopbackPort(), port) << "one port for the whole process";

    juce::StreamingSocket client;
    EXPECT_FALSE (client.connect ("127.0.0.1", port, 2000));

    // A server of a test process beside this one, asking for that very port, is turned away.
    juce::StreamingSocket listener;
    EXPECT_FALSE (listener.createListener (port, "127.0.0.1"));
}
