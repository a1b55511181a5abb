#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>

/** The notes a receiver has sent and not yet ended, by channel (0 to 15) and note number.
    Owned by the audio thread; fixed size, never allocates. */
class HeldNotes
{
public:
    /** Follows one outgoing message: a note-on with a velocity above 0 marks its note held; a
        note-off, or a note-on with velocity 0, ends it; other messages change nothing. */
    void follow (const juce::uint8* bytes, int size) noexcept;

    bool isHeld (int channelIndex, int noteNumber) const noexcept;
    bool isEmpty() const noexcept;

    /** Adds, at `samplePosition`, a note-off (velocity 0) for every held note in channel and note
        order, and forgets them all. */
    void releaseAll (juce::MidiBuffer& midi, int samplePosition) noexcept;

private:
    std::array<std::bitset<128>, 16> held {};
};
