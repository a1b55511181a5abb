/*
 * Checks that MIDI survives being written as base64 text and read back, and how decoding treats
 * damaged input. Timed records carry seconds, so both directions need a sample rate; sample
 * records carry whole positions and need none. Round trips feed the encoder's output straight to
 * the decoder, while the damage tests write records by hand and encode them with base64Of. Text
 * that is not base64 makes a decode return false; a damaged list still returns true with its good
 * records.
 */
#include "core/processor/MidiRecordCodec.h"

#include <gtest/gtest.h>

namespace
{
juce::String base64Of (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertToBase64 (out, bytes.getData(), bytes.getSize());
    return out.toString();
}

juce::MemoryBlock bytesOf (const juce::String& base64)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    juce::Base64::convertFromBase64 (out, base64);
    return bytes;
}

std::vector<int> positionsOf (const juce::MidiBuffer& buffer)
{
    std::vector<int> positions;
    for (const auto metadata : buffer)
        positions.push_back (metadata.samplePosition);
    return positions;
}
} // namespace

TEST (MidiRecordCodec, TimedRecordsHoldSecondsSizeAndBytesLittleEndian)
{
    juce::MidiBuffer take;
    take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 22050);

    const auto bytes = bytesOf (MidiRecordCodec::encodeTimedRecords (take, 44100.0));
    ASSERT_EQ (bytes.getSize(), 8u + 4u + 3u);

    // The stream reads the block in place and takes numbers as little-endian, so these reads check
    // the byte order too.
    juce::MemoryInputStream in (bytes, false);
    EXPECT_DOUBLE_EQ (in.readDouble(), 0.5);
    EXPECT_EQ (in.readInt(), 3);
    // Where char is signed, 0x90 reads as -112 and would not equal 144 without the cast.
    EXPECT_EQ ((juce::uint8) in.readByte(), 0x90);
    EXPECT_EQ (in.readByte(), 60);
    EXPECT_EQ (in.readByte(), 100);
}

TEST (MidiRecordCodec, TakePositionsRoundTripExactlyAtOneRate)
{
    juce::MidiBuffer take;
    // Going to seconds and back can land just under the whole sample, where truncating would lose
    // one; exact equality guards the rounding.
    for (int position : { 0, 1, 15, 14999, 44099, 123457, 9876543 })
        take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);

    for (double rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
    {
        juce::MidiBuffer back;
        ASSERT_TRUE (MidiRecordCodec::decodeTimedRecords (MidiRecordCodec::encodeTimedRecords (take, rate), rate, back));
        EXPECT_EQ (positionsOf (back), positionsOf (take)) << rate;
    }
}

TEST (MidiRecordCodec, TakeWrittenAtOneRateKeepsItsSecondsAtAnother)
{
    juce::MidiBuffer take;
    take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 48000);
    take.addEvent (juce::MidiMessage::noteOff (1, 60), 96000);

    juce::MidiBuffer back;
    // 48000 samples at 48 kHz are 1 s, which is sample 44100 at 44.1 kHz; 96000 are 2 s, so 88200.
    ASSERT_TRUE (MidiRecordCodec::decodeTimedRecords (MidiRecordCodec::encodeTimedRecords (take, 48000.0), 44100.0, back));
    EXPECT_EQ (positionsOf (back), (std::vector<int> { 44100, 88200 }));
}

TEST (MidiRecordCodec, SampleRecordsRoundTripEveryEvent)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 7, 100), 100);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 200);
    midi.addEvent (juce::MidiMessage::noteOff (3, 64), 300);

    juce::MidiBuffer back;
    ASSERT_TRUE (MidiRecordCodec::decodeSampleRecords (MidiRecordCodec::encodeSampleRecords (midi), back));
    // The loop below steps a second iterator with no end check, so the counts must match first.
    ASSERT_EQ (back.getNumEvents(), 4);

    auto a = midi.begin();
    for (const auto metadata : back)
    {
        EXPECT_EQ (metadata.samplePosition, (*a).samplePosition);
        EXPECT_TRUE (metadata.getMessage().getRawDataSize() == (*a).numBytes
                     && std::memcmp (metadata.data, (*a).data, (size_t) metadata.numBytes) == 0);
        ++a;
    }
}

TEST (MidiRecordCodec, EmptyBufferIsAnEmptyText)
{
    EXPECT_TRUE (MidiRecordCodec::encodeSampleRecords ({}).isEmpty());

    juce::MidiBuffer back;
    // This old event shows that a successful decode replaces the buffer's contents, even for empty
    // text.
    back.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1), 0);
    ASSERT_TRUE (MidiRecordCodec::decodeSampleRecords ({}, back));
    EXPECT_TRUE (back.isEmpty());
}

TEST (MidiRecordCodec, InvalidBase64LeavesTheResultUntouched)
{
    juce::MidiBuffer back;
    // This event must outlive both failed decodes: the buffer may not be cleared before the text
    // proves valid.
    back.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1), 7);

    EXPECT_FALSE (MidiRecordCodec::decodeSampleRecords ("not*base64!", back));
    EXPECT_FALSE (MidiRecordCodec::decodeTimedRecords ("%%%%", 44100.0, back));
    EXPECT_EQ (back.getNumEvents(), 1);
}

TEST (MidiRecordCodec, OverlongRecordIsSkippedAndTheListGoesOn)
{
    juce::MemoryBlock bytes;
    {
        // The inner scope ends the stream before the block is read, because its destructor trims
        // the block to the bytes written.
        juce::MemoryOutputStream out (bytes, false);
        out.writeInt (10);
        out.writeInt (3);
        out.writeByte ((char) 0x90); out.writeByte (60); out.writeByte (100);

        // A system-exclusive message of 300 bytes: beyond what the reader takes.
        out.writeInt (20);
        out.writeInt (300);
        out.writeByte ((char) 0xf0);
        // One start byte, 298 data bytes and one end byte make the 300 announced. With any other
        // count the reader would look for the next header in the wrong place and miss the record
        // at 30.
        for (int i = 0; i < 298; ++i)
            out.writeByte (1);
        out.writeByte ((char) 0xf7);

        out.writeInt (30);
        out.writeInt (3);
        out.writeByte ((char) 0x80); out.writeByte (60); out.writeByte (0);
    }

    juce::MidiBuffer back;
    ASSERT_TRUE (MidiRecordCodec::decodeSampleRecords (base64Of (bytes), back));
    EXPECT_EQ (positionsOf (back), (std::vector<int> { 10, 30 }));
}

TEST (MidiRecordCodec, ZeroSizeOrCutShortRecordEndsTheList)
{
    struct Case { const char* label; int secondSize; int bytesAfterSecondHeader; };
    // The last two cases announce more than is left: 3 bytes against 2, and 100000 against 3.
    const Case cases[] = {
        { "size 0", 0, 3 },
        { "negative size", -5, 3 },
        { "cut short", 3, 2 },
        { "size larger than the rest", 100000, 3 },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        {
            juce::MemoryOutputStream out (bytes, false);
            out.writeInt (10);
            out.writeInt (3);
            out.writeByte ((char) 0x90); out.writeByte (60); out.writeByte (100);
            out.writeInt (20);
            out.writeInt (c.secondSize);
            for (int i = 0; i < c.bytesAfterSecondHeader; ++i)
                out.writeByte ((char) 0x80);
        }

        juce::MidiBuffer back;
        ASSERT_TRUE (MidiRecordCodec::decodeSampleRecords (base64Of (bytes), back)) << c.label;
        EXPECT_EQ (positionsOf (back), (std::vector<int> { 10 })) << c.label;
    }
}

TEST (MidiRecordCodec, TimedRecordWithBrokenTimeIsDropped)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        for (double seconds : { std::numeric_limits<double>::quiet_NaN(), -3.0, 1.0, 1.0e300 })
        {
            out.writeDouble (seconds);
            out.writeInt (3);
            out.writeByte ((char) 0x90); out.writeByte (60); out.writeByte (100);
        }
    }

    juce::MidiBuffer back;
    ASSERT_TRUE (MidiRecordCodec::decodeTimedRecords (base64Of (bytes), 1000.0, back));
    // Four records give three events. At 1000 Hz, 1.0 s is sample 1000, and 1.0e300 s, far beyond
    // an int, is held at the largest one. The NaN and -3.0 s records together leave a single
    // event, at sample 0.
    EXPECT_EQ (positionsOf (back), (std::vector<int> { 0, 1000, std::numeric_limits<int>::max() }));
}
