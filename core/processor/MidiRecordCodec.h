#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The packed MIDI record lists of the saved state, as standard Base64 text.

    A take is stored in seconds ({double seconds, int32 size, bytes}) so that it survives a change
    of the host's sample rate; a generation is stored in its own samples ({int32 position,
    int32 size, bytes}) next to its rate. All numbers are little-endian.
*/
class MidiRecordCodec
{
public:
    /** Largest MIDI message a record may carry when it is read back. Records longer than this,
        and records whose bytes are no well-formed MIDI message (MidiByteRules), are skipped
        when read: the list goes on after them. */
    static constexpr int maxMessageBytes = 256;

    /** The take as timed records: each position divided by `sampleRate`. */
    static juce::String encodeTimedRecords (const juce::MidiBuffer& take, double sampleRate);

    /** Reads timed records back at `sampleRate`, each time rounded to the nearest sample so a take
        written and read at one rate comes back exactly. False (and `result` untouched) when the
        text is not Base64. */
    static bool decodeTimedRecords (const juce::String& base64, double sampleRate, juce::MidiBuffer& result);

    /** A generation's buffer as sample-positioned records; an empty buffer gives an empty text. */
    static juce::String encodeSampleRecords (const juce::MidiBuffer& midi);

    /** Reads sample-positioned records back. False (and `result` untouched) when the text is not
        Base64. */
    static bool decodeSampleRecords (const juce::String& base64, juce::MidiBuffer& result);

    /** Reads sample-positioned records from raw bytes into `result`. */
    static void decodeSampleRecordBytes (const void* bytes, size_t numBytes, juce::MidiBuffer& result);
};
