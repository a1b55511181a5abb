/*
 * Turns MIDI buffers into Base64 text and back, through a packed list of binary records. Each
 * record holds a time, a byte count and the message bytes; the time is either seconds as a double
 * or a sample position as an int. Both decoders walk the list with the same bounds-checked reader
 * and build a separate buffer, which replaces the caller's result at the end. Text that fails to
 * decode as Base64 leaves that result untouched.
 */
#include "core/processor/MidiRecordCodec.h"

#include "algorithms/toolkit/MidiByteRules.h"

#include <cmath>
#include <limits>

namespace
{
/** Walks a record list. A record whose size lies above the reader's limit is stepped over, so one
    long system-exclusive message costs only itself; a size of 0 or less, or a record cut short
    by the end of the data, ends the list. */
class RecordReader
{
public:
    // Keeps a pointer to the caller's bytes without copying them, so they must outlive the reader
    // and every message pointer it hands out.
    RecordReader (const void* data, size_t numBytes) : bytes (static_cast<const juce::uint8*> (data)), size (numBytes) {}

    bool atEnd() const { return position >= size; }

    double readDouble()
    {
        // `position` never passes `size`, so this unsigned subtraction cannot wrap. On a short
        // read the reader jumps to the end; the size read next is then 0, and the payload step
        // ends the list.
        if (size - position < 8)
        {
            position = size;
            return 0.0;
        }

        double value = 0.0;
        // The bits are read as a little-endian integer and copied into the double, which avoids an
        // unaligned or type-punned read.
        auto bits = juce::ByteOrder::littleEndianInt64 (bytes + position);
        std::memcpy (&value, &bits, sizeof (value));
        position += 8;
        return value;
    }

    int readInt()
    {
        if (size - position < 4)
        {
            position = size;
            return 0;
        }

        auto value = (int) juce::ByteOrder::littleEndianInt (bytes + position);
        position += 4;
        return value;
    }

    enum class Payload { message, skipped, end };

    /** Reads the payload of a record whose size field held `messageSize`. */
    Payload readPayload (int messageSize, const juce::uint8*& message)
    {
        if (messageSize < 1 || (size_t) messageSize > size - position)
        {
            position = size;
            return Payload::end;
        }

        message = bytes + position;
        // Advanced before the message is judged, so a skipped record still leaves the reader at
        // the start of the next one.
        position += (size_t) messageSize;
        // A record whose bytes are no complete MIDI message (a data byte of 0x80 or more, a
        // missing or extra byte) is stepped over like an oversized one: it would reach the
        // playback engines' note tables and the algorithms' input files.
        if (messageSize > MidiRecordCodec::maxMessageBytes || ! MidiByteRules::isWellFormed (message, messageSize))
            return Payload::skipped;

        return Payload::message;
    }

private:
    const juce::uint8* bytes;
    size_t size;
    size_t position = 0;
};

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out (bytes, false);
    return juce::Base64::convertFromBase64 (out, text);
}

juce::String encodeBase64 (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertToBase64 (out, bytes.getData(), bytes.getSize());
    return out.toString();
}

// Turns seconds into a sample index held within 0 and the largest int: negative or non-finite
// products give 0, and the limit is tested before the cast because converting an out-of-range
// double is undefined.
int samplePositionFor (double seconds, double sampleRate)
{
    const auto position = std::round (seconds * sampleRate);
    if (! std::isfinite (position) || position <= 0.0)
        return 0;

    return position >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) position;
}
} // namespace

juce::String MidiRecordCodec::encodeTimedRecords (const juce::MidiBuffer& take, double sampleRate)
{
    juce::MemoryBlock bytes;
    {
        // The inner scope destroys the stream before the block is encoded, since JUCE trims the
        // block to the bytes written only on flush or destruction.
        juce::MemoryOutputStream out (bytes, false);
        for (const auto metadata : take)
        {
            out.writeDouble (sampleRate > 0.0 ? metadata.samplePosition / sampleRate : 0.0);
            out.writeInt (metadata.numBytes);
            out.write (metadata.data, (size_t) metadata.numBytes);
        }
    }
    return encodeBase64 (bytes);
}

bool MidiRecordCodec::decodeTimedRecords (const juce::String& base64, double sampleRate, juce::MidiBuffer& result)
{
    juce::MemoryBlock bytes;
    if (! decodeBase64 (base64, bytes))
        return false;

    juce::MidiBuffer decoded;
    RecordReader reader (bytes.getData(), bytes.getSize());

    while (! reader.atEnd())
    {
        const auto seconds = reader.readDouble();
        const auto messageSize = reader.readInt();
        const juce::uint8* message = nullptr;
        const auto payload = reader.readPayload (messageSize, message);

        if (payload == RecordReader::Payload::end)
            break;

        // A record with a non-finite time is dropped rather than placed at 0, and reading goes on
        // with the next.
        if (payload == RecordReader::Payload::message && std::isfinite (seconds))
            decoded.addEvent (message, messageSize, samplePositionFor (seconds, sampleRate));
    }

    // Reached also when the list broke off early, so the records before the break are kept and the
    // call still succeeds.
    result.swapWith (decoded);
    return true;
}

// Positions are stored as they are, with no rate beside them, so the reader of the text must
// already know the rate. A three-byte message takes 4 + 4 + 3 = 11 bytes before Base64.
juce::String MidiRecordCodec::encodeSampleRecords (const juce::MidiBuffer& midi)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, false);
        for (const auto metadata : midi)
        {
            out.writeInt (metadata.samplePosition);
            out.writeInt (metadata.numBytes);
            out.write (metadata.data, (size_t) metadata.numBytes);
        }
    }
    return encodeBase64 (bytes);
}

bool MidiRecordCodec::decodeSampleRecords (const juce::String& base64, juce::MidiBuffer& result)
{
    juce::MemoryBlock bytes;
    if (! decodeBase64 (base64, bytes))
        return false;

    decodeSampleRecordBytes (bytes.getData(), bytes.getSize(), result);
    return true;
}

// Takes raw record bytes, so it also serves data that was never Base64 text. Empty input gives an
// empty result.
void MidiRecordCodec::decodeSampleRecordBytes (const void* data, size_t numBytes, juce::MidiBuffer& result)
{
    juce::MidiBuffer decoded;
    RecordReader reader (data, numBytes);

    while (! reader.atEnd())
    {
        const auto position = reader.readInt();
        const auto messageSize = reader.readInt();
        const juce::uint8* message = nullptr;
        const auto payload = reader.readPayload (messageSize, message);

        if (payload == RecordReader::Payload::end)
            break;

        if (payload == RecordReader::Payload::message)
            decoded.addEvent (message, messageSize, position);
    }

    result.swapWith (decoded);
}
