/*
 * Exercises both directions of the file exchange with the algorithms: a recorded buffer becomes a
 * temporary MIDI file, and a result file becomes a buffer positioned in samples, which can then be
 * cut to the loop length. Small helpers turn files and buffers into plain vectors of positions and
 * bytes, so that a whole outcome is compared at once. On writing, ticks are seconds * tempo / 60 *
 * 480; on loading, the file's own ticks per quarter note apply. Two parameterised suites run the
 * tables of unusable files and of trimming cases.
 */
#include "core/engines/AlgorithmMidiFiles.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Timing = AlgorithmMidiFiles::Timing;

// The recording tempo comes first. Swapped arguments would still compile, but would change which
// tempo wins in the tests of precedence.
Timing timing (double recordingTempo, double hostTempo, double sampleRate = 44100.0)
{
    Timing t;
    t.recordingTempo = recordingTempo;
    t.hostTempo = hostTempo;
    t.sampleRate = sampleRate;
    return t;
}

juce::MidiBuffer halfSecondNote()
{
    // 22050 samples are half a second at the 44100 Hz that timing() uses by default. At 120 BPM
    // this is one beat, so the note-off lands on tick 480.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 22050);
    return midi;
}

std::vector<juce::uint8> bytesOf (const juce::String& path)
{
    juce::MemoryBlock data;
    // A file that cannot be read leaves the block empty, so the caller compares against an empty
    // vector and fails there.
    juce::File (path).loadFileAsData (data);
    const auto* begin = static_cast<const juce::uint8*> (data.getData());
    return { begin, begin + data.getSize() };
}

/** The note track of a written input file, as (tick, raw bytes) pairs. */
std::vector<std::pair<int, std::vector<juce::uint8>>> noteTrackOf (const juce::MidiFile& file)
{
    std::vector<std::pair<int, std::vector<juce::uint8>>> events;
    // Track 0 holds the tempo, so the notes are looked for in track 1. The end-of-track event is
    // part of the list and adds one to the counts in the tests.
    for (const auto* holder : *file.getTrack (1))
    {
        const auto* raw = holder->message.getRawData();
        // JUCE keeps timestamps as doubles; rounding gives integers that can be compared exactly.
        events.push_back ({ juce::roundToInt (holder->message.getTimeStamp()),
                            { raw, raw + holder->message.getRawDataSize() } });
    }
    return events;
}

std::vector<std::pair<int, std::vector<int>>> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, std::vector<int>>> events;
    for (const auto metadata : buffer)
        events.push_back ({ metadata.samplePosition, std::vector<int> (metadata.data, metadata.data + metadata.numBytes) });
    return events;
}

juce::File writeBytes (const juce::String& name, const std::vector<juce::uint8>& bytes)
{
    auto file = orvantis::test::home().getChildFile (name);
    if (bytes.empty())
        file.create(); // replaceWithData would delete it
    else
        file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace

//==============================================================================
TEST (AlgorithmInputFile, HalfSecondNoteAtOneHundredTwentyIsTheSixtyThreeByteFile)
{
    // The 2 second loop is 1920 ticks at 120 BPM, well past the note-off at 480, so the loop
    // length decides where the track ends. Comparing raw bytes also catches changes that a parsed
    // file would hide, such as an extra meta event or another encoding of the same times.
    const auto path = AlgorithmMidiFiles::createTempMidiFile (halfSecondNote(), 2.0, timing (120.0, 120.0));
    ASSERT_TRUE (path.isNotEmpty());

    const std::vector<juce::uint8> expected {
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x01, 0xE0,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x13,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60,
        0x00, 0xFF, 0x2F, 0x00,
        0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0E,
        0x00, 0x90, 0x3C, 0x64,
        0x83, 0x60, 0x80, 0x3C, 0x00,
        0x8B, 0x20, 0xFF, 0x2F, 0x00,
    };

    EXPECT_EQ (bytesOf (path), expected);
    EXPECT_TRUE (orvantis::test::logContains ("Temp MIDI written: 63 bytes"));
}

TEST (AlgorithmInputFile, WithoutALoopTheTrackEndsAtItsLastEvent)
{
    // A loop length of 0 means that there is no loop. The end of the track then falls on the same
    // tick as the note-off instead of at a later loop end.
    const auto file = AlgorithmMidiFiles::buildInputFile (halfSecondNote(), 0.0, timing (120.0, 120.0));
    const auto track = noteTrackOf (file);

    ASSERT_EQ (track.size(), 3u);
    EXPECT_EQ (track[2].first, 480);
    EXPECT_TRUE (file.getTrack (1)->getEventPointer (2)->message.isEndOfTrackMetaEvent());
}

TEST (AlgorithmInputFile, TempoIsTheRecordingTempoElseTheHostTempoElseOneHundredTwenty)
{
    struct Case { double recording, host; std::vector<juce::uint8> tempoBytes; int noteOffTick; };
    // The note-off tick shows that the chosen tempo also drives the conversion of times: half a
    // second is 0.75 beats at 90 BPM, so tick 360, and 400 at 100 BPM. A negative tempo and NaN
    // both count as missing. NaN needs care, because a check such as tempo <= 0 is false for it.
    const Case cases[] = {
        { 0.0, 90.0, { 0x0A, 0x2C, 0x2A }, 360 },
        { 0.0, 0.0, { 0x07, 0xA1, 0x20 }, 480 },
        { 100.0, 90.0, { 0x09, 0x27, 0xC0 }, 400 },
        { -1.0, std::nan (""), { 0x07, 0xA1, 0x20 }, 480 },
    };

    for (const auto& c : cases)
    {
        const auto file = AlgorithmMidiFiles::buildInputFile (halfSecondNote(), 0.0, timing (c.recording, c.host));
        const auto& tempo = file.getTrack (0)->getEventPointer (0)->message;
        ASSERT_TRUE (tempo.isTempoMetaEvent());

        const auto* raw = tempo.getRawData();
        // The first three bytes of a tempo event are its status, type and length; the tempo value
        // follows in the next three.
        EXPECT_EQ (std::vector<juce::uint8> (raw + 3, raw + 6), c.tempoBytes) << c.recording << " / " << c.host;
        EXPECT_EQ (noteTrackOf (file)[1].first, c.noteOffTick);
    }
}

TEST (AlgorithmInputFile, OnlyNoteEventsAreWrittenButTheLastEventSetsTheEnd)
{
    auto midi = halfSecondNote();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 100);
    // One second at 120 BPM is 960 ticks. The bend itself is left out of the file, yet the track
    // may not end before it, or the phrase would come out shorter than it was recorded.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 44100);

    const auto track = noteTrackOf (AlgorithmMidiFiles::buildInputFile (midi, 0.0, timing (120.0, 120.0)));

    ASSERT_EQ (track.size(), 3u);
    EXPECT_EQ (track[0].second[0], 0x90);
    EXPECT_EQ (track[1].second[0], 0x80);
    EXPECT_EQ (track[2].first, 960); // the pitch bend's tick
}

TEST (AlgorithmInputFile, EmptyPhraseGivesAnEndOfTrackAtTheLoopLength)
{
    // An empty buffer still produces a valid note track with one event, its end. The loop length
    // alone places it: 2 seconds at 120 BPM are 4 * 480 = 1920 ticks.
    const auto withLoop = noteTrackOf (AlgorithmMidiFiles::buildInputFile ({}, 2.0, timing (120.0, 120.0)));
    ASSERT_EQ (withLoop.size(), 1u);
    EXPECT_EQ (withLoop[0].first, 1920);

    const auto withoutLoop = noteTrackOf (AlgorithmMidiFiles::buildInputFile ({}, 0.0, timing (120.0, 120.0)));
    ASSERT_EQ (withoutLoop.size(), 1u);
    EXPECT_EQ (withoutLoop[0].first, 0);
}

TEST (AlgorithmInputFile, NoteStruckAgainBeforeItsNoteOffGetsOneAtTheSecondStrike)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The second strike comes after a quarter of a second, which is tick 240 at 120 BPM, while the
    // first is still held.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 11025);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 22050);

    const auto track = noteTrackOf (AlgorithmMidiFiles::buildInputFile (midi, 0.0, timing (120.0, 120.0)));

    ASSERT_EQ (track.size(), 5u);
    // The added note-off has to stand before the new note-on at the same tick. In the other order
    // it would end the new note at once. The five events are strike, added note-off, strike,
    // note-off and end of track.
    EXPECT_EQ (track[1], (std::pair<int, std::vector<juce::uint8>> { 240, { 0x80, 60, 0 } }));
    EXPECT_EQ (track[2].first, 240);
    EXPECT_EQ (track[2].second[0], 0x90);
}

TEST (AlgorithmInputFile, LivesInThePrivateFolderUnderAFreshName)
{
    // Both calls get the same buffer and timing, so nothing but the generated name can keep the
    // two files apart.
    const auto first = juce::File (AlgorithmMidiFiles::createTempMidiFile (halfSecondNote(), 0.0, timing (120.0, 120.0)));
    const auto second = juce::File (AlgorithmMidiFiles::createTempMidiFile (halfSecondNote(), 0.0, timing (120.0, 120.0)));

    EXPECT_NE (first, second);
    EXPECT_TRUE (orvantis::platform::isPrivateFolder (first.getParentDirectory()));
    EXPECT_TRUE (first.getParentDirectory().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));

    const auto name = first.getFileName();
    EXPECT_TRUE (name.startsWith ("orvantis_input_"));
    EXPECT_TRUE (name.endsWith (".mid"));

    // Dropping ".mid" and splitting at the underscores gives "orvantis", "input", a run of digits
    // and eight lowercase hex digits. A further underscore in the prefix would shift these
    // indices.
    const auto parts = juce::StringArray::fromTokens (name.dropLastCharacters (4), "_", "");
    ASSERT_EQ (parts.size(), 4);
    EXPECT_TRUE (parts[2].containsOnly ("0123456789"));
    EXPECT_EQ (parts[3].length(), 8);
    EXPECT_TRUE (parts[3].containsOnly ("0123456789abcdef"));
}

//==============================================================================
TEST (AlgorithmResultFile, TicksBecomeSamplesAtTheGivenTempoAndRate)
{
    const auto file = orvantis::test::home().getChildFile ("result.mid");
    ASSERT_TRUE (orvantis::test::writeMidiFile (file, { { 60, 1.0, 1.0 } }, 120.0, 480));

    // The note starts at beat 1 and lasts one beat. At 120 BPM and 48000 Hz a beat is 24000
    // samples, so the events fall on 24000 and 48000. A tempo of 0 must give the same positions,
    // since loading falls back to 120.
    for (const auto bpm : { 120.0, 0.0 })
    {
        const auto midi = AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), bpm, 48000.0);
        const auto events = eventsOf (midi);
        ASSERT_EQ (events.size(), 2u);
        EXPECT_EQ (events[0].first, 24000);
        EXPECT_EQ (events[1].first, 48000);
    }

    // These calls pin how the log prints a tempo: without trailing zeros, so 97.5 and 120 stay
    // short, and 400 / 3 appears as 133.333. The sample rate of 0 must not keep the line from
    // being written.
    AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), 97.5, 0.0);
    EXPECT_TRUE (orvantis::test::logContains ("loadMidiFileToBuffer: ppq=480 tempo=97.5 notes=1 duration="));
    AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), 400.0 / 3.0, 44100.0);
    EXPECT_TRUE (orvantis::test::logContains ("loadMidiFileToBuffer: ppq=480 tempo=133.333 notes=1 duration="));
    AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), 120.0, 44100.0);
    EXPECT_TRUE (orvantis::test::logContains ("loadMidiFileToBuffer: ppq=480 tempo=120 notes=1 duration=0.50s"));
}

TEST (AlgorithmResultFile, NotesOfAllTracksComeBackInSampleOrder)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    // The later note sits in the earlier track, so appending track after track would give the
    // wrong order. At 120 BPM note 72 starts at sample 44100, after note 48 has ended at 22050.
    midiFile.addTrack (orvantis::test::makeSequence ({ { 72, 2.0, 1.0 } }));
    midiFile.addTrack (orvantis::test::makeSequence ({ { 48, 0.0, 1.0 } }));

    const auto file = orvantis::test::home().getChildFile ("two-tracks.mid");
    {
        // The inner scope destroys the stream, which flushes it, before the file is read back.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midiFile.writeTo (out));
    }

    const auto events = eventsOf (AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), 120.0, 44100.0));
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].second[1], 48);
    EXPECT_EQ (events[1].second[1], 48);
    EXPECT_EQ (events[2].second[1], 72);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE (events[i - 1].first, events[i].first);
}

// Simultaneous events of several tracks come back in the order that a sorted insertion of each
// event, track after track, gives (JUCE's own MidiBuffer::addEvent): earlier tracks first, and
// within a track the file's order, so loading keeps that order however the tracks overlap.
TEST (AlgorithmResultFile, SimultaneousEventsOfOverlappingTracksKeepTheTrackByTrackInsertionOrder)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (96);
    for (int voice = 0; voice < 3; ++voice)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < 40; ++i)
        {
            // The remainder is taken before the multiplication, so starts are multiples of 24
            // ticks from 0 to 864. For example, strike 20 of voice 0 gives 40 % 37 = 3 and strike
            // 1 of voice 1 gives 3 as well, so both start at tick 72.
            const auto start = (i * (voice + 2)) % 37 * 24; // overlapping, often on the same tick
            track.addEvent (juce::MidiMessage::noteOn (1 + voice, 40 + i % 5 + voice * 12, (juce::uint8) (10 + i)), start);
            track.addEvent (juce::MidiMessage::noteOff (1 + voice, 40 + i % 5 + voice * 12), start + 24 * (1 + i % 3));
        }
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 48); // not a note: never loaded
        midiFile.addTrack (track);
    }

    const auto file = orvantis::test::home().getChildFile ("overlapping-tracks.mid");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midiFile.writeTo (out, 1));
    }

    // The expectation is built from the file as read from disk, because the order of events at one
    // tick is the order found there, not the order of the addEvent calls above.
    juce::MidiFile reread;
    {
        juce::FileInputStream in (file);
        // With false, JUCE adds no note-offs of its own for notes struck again while held, which
        // would change the number of events.
        ASSERT_TRUE (reread.readFrom (in, false));
    }

    juce::MidiBuffer expected;
    // This is 229.6875 samples per tick. Tick 24 falls on 5512.5 and is cut to 5512, so rounding
    // in the loader would show up as a difference of one sample.
    const auto samplesPerTick = 60.0 / 120.0 * 44100.0 / 96;
    for (int t = 0; t < reread.getNumTracks(); ++t)
        for (const auto* holder : *reread.getTrack (t))
            if (holder->message.isNoteOnOrOff())
                expected.addEvent (holder->message, (int) std::trunc (samplesPerTick * holder->message.getTimeStamp()));

    const auto loaded = AlgorithmMidiFiles::loadMidiFileToBuffer (file.getFullPathName(), 120.0, 44100.0);
    // Three voices with 40 note-ons and 40 note-offs each make 240 events. The check makes sure
    // that the comparison below is not between two buffers that both lack notes.
    ASSERT_EQ (expected.getNumEvents(), 240);
    EXPECT_EQ (eventsOf (loaded), eventsOf (expected));
}

// One file that must be refused. With `write` set and no bytes the file exists with length zero;
// with `write` clear it is missing, and the two must give different reasons.
struct BadFileCase
{
    const char* name;
    std::vector<juce::uint8> bytes; // empty name: the file is not written at all
    bool write;
    const char* reason;
};

class AlgorithmResultFileRejects : public ::testing::TestWithParam<BadFileCase> {};

TEST_P (AlgorithmResultFileRejects, UnusableFilesFailWithAReason)
{
    const auto& c = GetParam();
    auto file = orvantis::test::home().getChildFile (juce::String (c.name) + ".mid");
    if (c.write)
        file = writeBytes (file.getFileName(), c.bytes);

    // The tempo and the sample rate are ordinary values, so the file is the only cause of failure.
    const auto result = AlgorithmMidiFiles::loadMidiFile (file.getFullPathName(), 120.0, 44100.0);

    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.midi.isEmpty());
    EXPECT_TRUE (result.error.contains (c.reason)) << result.error;
    // The full path in the message tells a reader of the log which result was refused.
    EXPECT_TRUE (result.error.contains (file.getFullPathName()));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P (
    Table, AlgorithmResultFileRejects,
    ::testing::Values (
        BadFileCase { "Missing", {}, false, "not found" },
        BadFileCase { "Empty", {}, true, "empty" },
        BadFileCase { "NotMidi", { 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E' }, true, "not a standard MIDI file" },
        BadFileCase { "TruncatedTrack", { 0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0,
                                          0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 0x20, 0x00, 0x90 }, true, "not a standard MIDI file" },
        BadFileCase { "ZeroDivision", { 0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x00,
                                        0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 8, 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }, true, "time format 0" },
        BadFileCase { "Smpte", { 0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28,
                                 0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 8, 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }, true, "ticks per quarter note" }),
    [] (const ::testing::TestParamInfo<BadFileCase>& info) { return std::string (info.param.name); });

TEST (AlgorithmResultFile, FolderOrRelativePathIsNotAFile)
{
    EXPECT_FALSE (AlgorithmMidiFiles::loadMidiFile (orvantis::test::home().getFullPathName(), 120.0, 44100.0).ok);
    // A relative path would depend on the working directory of the process, so it is refused
    // rather than resolved.
    EXPECT_FALSE (AlgorithmMidiFiles::loadMidiFile ("relative/result.mid", 120.0, 44100.0).ok);
    EXPECT_FALSE (AlgorithmMidiFiles::loadMidiFile ({}, 120.0, 44100.0).ok);
}

TEST (AlgorithmResultFile, FileWithoutNotesLoadsEmpty)
{
    const auto file = orvantis::test::home().getChildFile ("silent.mid");
    ASSERT_TRUE (orvantis::test::writeMidiFile (file, {}));

    // A file without notes is a success, while a refused file also leaves an empty buffer. A
    // caller has to look at `ok` to tell the two apart.
    const auto result = AlgorithmMidiFiles::loadMidiFile (file.getFullPathName(), 120.0, 44100.0);
    EXPECT_TRUE (result.ok);
    EXPECT_TRUE (result.midi.isEmpty());
    EXPECT_TRUE (orvantis::test::logContains ("notes=0"));
}

//==============================================================================
struct TrimCase
{
    const char* name;
    // Pairs of sample position and raw message bytes, in the same form as eventsOf() returns, so
    // that the tables compare directly.
    std::vector<std::pair<int, std::vector<int>>> input;
    // Zero or a negative value means no limit, and the buffer comes back unchanged.
    int maxSamples;
    std::vector<std::pair<int, std::vector<int>>> expected;
};

class TrimToDuration : public ::testing::TestWithParam<TrimCase> {};

TEST_P (TrimToDuration, CutsAtTheLoopEndAndClosesTheNotes)
{
    const auto& c = GetParam();
    juce::MidiBuffer input;
    for (const auto& [position, bytes] : c.input)
    {
        std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
        input.addEvent (raw.data(), (int) raw.size(), position);
    }

    const auto trimmed = AlgorithmMidiFiles::trimMidiBufferToDuration (input, c.maxSamples);
    EXPECT_EQ (eventsOf (trimmed), c.expected);
    // Trimming twice must give the same as trimming once. The note-offs added by the first pass
    // sit exactly on the limit, so the second pass has to keep them and add no others.
    EXPECT_EQ (eventsOf (AlgorithmMidiFiles::trimMidiBufferToDuration (trimmed, c.maxSamples)), c.expected);
}

// A note-on must lie before the limit, while note-offs and other messages may lie on it. Strikes
// are counted: in OverlappingStrikes two strikes and one note-off leave one note open, which is
// closed at 200. A note-on with velocity 0 acts as a note-off and is dropped when nothing is
// sounding. Notes left open are closed with velocity 0, by channel and then by pitch, whatever
// order they began in.
INSTANTIATE_TEST_SUITE_P (
    Table, TrimToDuration,
    ::testing::Values (
        TrimCase { "NoteOverTheEnd", { { 100, { 0x90, 60, 100 } }, { 300, { 0x80, 60, 64 } } }, 200,
                   { { 100, { 0x90, 60, 100 } }, { 200, { 0x80, 60, 0 } } } },
        TrimCase { "NoteOnAtTheEnd", { { 200, { 0x90, 60, 100 } }, { 300, { 0x80, 60, 0 } } }, 200, {} },
        TrimCase { "NoteOffAtTheEndStays", { { 0, { 0x91, 62, 100 } }, { 200, { 0x81, 62, 0 } } }, 200,
                   { { 0, { 0x91, 62, 100 } }, { 200, { 0x81, 62, 0 } } } },
        TrimCase { "OverlappingStrikes",
                   { { 10, { 0x90, 60, 100 } }, { 20, { 0x90, 60, 100 } }, { 30, { 0x80, 60, 0 } }, { 300, { 0x80, 60, 0 } } }, 200,
                   { { 10, { 0x90, 60, 100 } }, { 20, { 0x90, 60, 100 } }, { 30, { 0x80, 60, 0 } }, { 200, { 0x80, 60, 0 } } } },
        TrimCase { "OrphanNoteOffIsDropped", { { 50, { 0x80, 60, 0 } }, { 60, { 0x90, 61, 0 } } }, 200, {} },
        TrimCase { "OtherMessagesUpToTheEnd", { { 0, { 0xB0, 7, 100 } }, { 200, { 0xB0, 7, 90 } }, { 201, { 0xB0, 7, 80 } } }, 200,
                   { { 0, { 0xB0, 7, 100 } }, { 200, { 0xB0, 7, 90 } } } },
        TrimCase { "ClosesChannelsInOrder", { { 0, { 0x92, 40, 1 } }, { 1, { 0x90, 50, 1 } }, { 2, { 0x90, 45, 1 } } }, 100,
                   { { 0, { 0x92, 40, 1 } }, { 1, { 0x90, 50, 1 } }, { 2, { 0x90, 45, 1 } },
                     { 100, { 0x80, 45, 0 } }, { 100, { 0x80, 50, 0 } }, { 100, { 0x82, 40, 0 } } } },
        TrimCase { "ZeroKeepsEverything", { { 100, { 0x90, 60, 100 } }, { 300, { 0x80, 60, 64 } } }, 0,
                   { { 100, { 0x90, 60, 100 } }, { 300, { 0x80, 60, 64 } } } },
        TrimCase { "NegativeKeepsEverything", { { 500, { 0x90, 60, 100 } } }, -5, { { 500, { 0x90, 60, 100 } } } }),
    [] (const ::testing::TestParamInfo<TrimCase>& info) { return std::string (info.param.name); });
