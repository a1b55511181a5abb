/*
 * Checks what is read out of a MIDI buffer before it is described to a language model: note range,
 * length, key and the fixed musical defaults. Buffers are built by hand, so the expected seconds
 * follow from sample positions divided by the sample rate. The key is an estimate from the notes
 * that sound, and the phrases are chosen so that one answer is clear.
 */
#include "ai/MusicAnalyzer.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (MusicAnalyzerTest, EmptyBufferHasNoNotesAndNoLength)
{
    const auto metadata = MusicAnalyzer::extractMetadata ({}, 44100.0, 0.0);
    // Without notes the range stays inverted, lowest above highest, which is how a caller can tell
    // that nothing was played. The key falls back to C Major, and the tempo comes back as given,
    // even 0.
    EXPECT_EQ (metadata.lowestNote, 127);
    EXPECT_EQ (metadata.highestNote, 0);
    EXPECT_EQ (metadata.lengthSeconds, 0.0);
    EXPECT_EQ (metadata.key, "C Major");
    EXPECT_EQ (metadata.timeSignature, "4/4");
    EXPECT_EQ (metadata.ticksPerQuarter, 480);
    EXPECT_EQ (metadata.bpm, 0.0);
}

TEST (MusicAnalyzerTest, RangeLengthAndKeyOfAPhrase)
{
    enableDebugLogging();
    juce::MidiBuffer buffer;
    for (const auto pitch : { 60, 64, 67 })
    {
        buffer.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), 0);
        buffer.addEvent (juce::MidiMessage::noteOff (1, pitch), 88200);
    }
    buffer.addEvent (juce::MidiMessage::noteOn (1, 20, (juce::uint8) 0), 100); // silent: neither range nor key

    auto metadata = MusicAnalyzer::extractMetadata (buffer, 44100.0, 128.0);
    EXPECT_EQ (metadata.lowestNote, 60);
    EXPECT_EQ (metadata.highestNote, 67);
    // The last event is at 88200, and 88200 / 44100 is 2 seconds. The tempo of 128 plays no part
    // in this.
    EXPECT_DOUBLE_EQ (metadata.lengthSeconds, 2.0);
    EXPECT_EQ (metadata.bpm, 128.0);
    EXPECT_EQ (metadata.key, "C Major");
    // Three notes are little to judge a key by, so the estimate is used but logged as uncertain.
    EXPECT_TRUE (logContains ("MusicAnalyzer: low-confidence key estimate (correlation="));
    EXPECT_TRUE (logContains (" beats)"));

    // The length runs to the last event of any kind: a controller at 132300 makes it 3 seconds.
    buffer.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 132300);
    metadata = MusicAnalyzer::extractMetadata (buffer, 44100.0, 128.0);
    EXPECT_DOUBLE_EQ (metadata.lengthSeconds, 3.0);
    // A sample rate of 0 gives length 0 instead of a division by zero.
    EXPECT_EQ (MusicAnalyzer::extractMetadata (buffer, 0.0, 128.0).lengthSeconds, 0.0);
}

TEST (MusicAnalyzerTest, MinorKeyIsNamedWithSharps)
{
    juce::MidiBuffer buffer;
    int sample = 0;
    // These notes belong to C major as well as to A minor, so the scale alone can't decide. A is
    // heard five times, C and E four times each and the others once, which tips the estimate to A
    // minor.
    for (const auto pitch : { 57, 60, 64, 57, 60, 64, 69, 72, 76, 57, 59, 60, 62, 64, 65, 67, 69 })
    {
        buffer.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), sample);
        buffer.addEvent (juce::MidiMessage::noteOff (1, pitch), sample + 1000);
        sample += 2000;
    }

    EXPECT_EQ (MusicAnalyzer::extractMetadata (buffer, 44100.0, 120.0).key, "A Minor");
    EXPECT_EQ (MusicAnalyzer::noteName (1), "C#");
    EXPECT_EQ (MusicAnalyzer::noteName (10), "A#");
    // Numbers outside 0 to 11 wrap around the octave, so -1 is the B below C.
    EXPECT_EQ (MusicAnalyzer::noteName (-1), "B");
}
