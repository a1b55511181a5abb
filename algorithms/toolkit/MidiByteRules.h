#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Which MIDI bytes may be trusted. A saved take, a generation's MIDI, a dropped file or an
    algorithm's result can carry any bytes; every reader that uses a note number, velocity or
    controller as an index asks here first and drops what fails, so a data byte of 0x80 or more
    never reaches a 16 x 128 table. */
class MidiByteRules
{
public:
    MidiByteRules() = delete;

    /** A complete short message or system-exclusive message as a MIDI buffer holds it: a status
        byte, exactly the data bytes its status calls for, every data byte below 0x80.
        System-exclusive runs from F0 to F7. Meta events (FF) belong in files, never in a buffer. */
    static bool isWellFormed (const juce::uint8* data, int numBytes) noexcept;

    /** A three-byte note-on or note-off (80 to 9F) with both data bytes below 0x80. */
    static bool isWellFormedNote (const juce::uint8* data, int numBytes) noexcept;

    /** For events of a sequence read from a file: a channel message whose data bytes are all
        below 0x80 and as many as its status calls for. Meta and system events pass, since
        nothing indexes a table with them. */
    static bool hasValidDataBytes (const juce::MidiMessage& message) noexcept;

    /** The well-formed events of `source`, in order; `source` itself when all are. */
    static juce::MidiBuffer withoutMalformedEvents (const juce::MidiBuffer& source);

    /** True when every event of `buffer` is well-formed. */
    static bool allWellFormed (const juce::MidiBuffer& buffer) noexcept;
};
