#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

/** Note audition: the message thread queues short notes, the audio block sends their note-on
    and, 0.2 seconds of samples later, their note-off, to the host output or to a receiver slot.

    The audio block only tries the lock: when the message thread holds it, both lists simply
    wait for the next block, so queuing a note never stalls the audio thread.
*/
class PreviewNoteQueue
{
public:
    /** One queued or sounding preview note. */
    struct PreviewNote
    {
        int note = 0;
        juce::uint8 velocity = 0;
        int samplesLeft = 0;
        int slot = -1;
    };

    /** What one block emitted: the host's events and one buffer per receiver slot, with the slots
        in the order in which they first occurred. */
    class Output
    {
    public:
        Output();

        void clear() noexcept;
        juce::MidiBuffer& bufferFor (int slot) noexcept;

        juce::MidiBuffer host;
        std::array<juce::MidiBuffer, 5> slots;
        std::array<int, 5> slotOrder {};
        int numSlotsUsed = 0;
    };

    static constexpr int maxNotes = 16;
    static constexpr double noteSeconds = 0.2;

    /** Empties both lists and makes room for the limit of notes, so later blocks never allocate. */
    void prepare();

    /** Empties both lists without note-offs. */
    void clear();

    /** Queues a note (message thread). Out-of-range values are limited, never refused; a request
        beyond the limit of live notes is dropped. */
    void queue (int note, juce::uint8 velocity, int slot, double sampleRate);

    /** Emits the block's preview events into `out` (audio thread). Returns false, touching
        nothing, when the lock is held or the block is empty. */
    bool emit (int numSamples, Output& out);

    /** Test access: copies of both lists, taken under the lock. */
    juce::Array<PreviewNote> pendingNotes() const;
    juce::Array<PreviewNote> soundingNotes() const;

private:
    using NoteList = juce::Array<PreviewNote, juce::DummyCriticalSection, 2 * maxNotes>;

    void addEvent (Output& out, int slot, const juce::MidiMessage& message, int samplePosition) const;

    NoteList pendingPreviewNotes;
    NoteList soundingPreviewNotes;
    mutable juce::SpinLock previewLock;
};
