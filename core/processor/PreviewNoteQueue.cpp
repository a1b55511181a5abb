/*
 * Turns queued audition notes into timed note-ons and note-offs, block by block. A note enters the
 * pending list in queue, moves to the sounding list when emit sends its note-on, and leaves once
 * its samples have run out. One spin lock guards both lists. prepare should run before the first
 * block so the lists have their storage, and emit only adds to its Output, so the caller clears
 * that between blocks.
 */
#include "core/processor/PreviewNoteQueue.h"

PreviewNoteQueue::Output::Output()
{
    host.ensureSize (1024);
    for (auto& buffer : slots)
        buffer.ensureSize (1024);
}

void PreviewNoteQueue::Output::clear() noexcept
{
    host.clear();
    for (auto& buffer : slots)
        buffer.clear();
    numSlotsUsed = 0;
}

juce::MidiBuffer& PreviewNoteQueue::Output::bufferFor (int slot) noexcept
{
    // A slot outside the array, such as -1, means the host output and is not entered in slotOrder.
    if (slot < 0 || slot >= (int) slots.size())
        return host;

    bool seen = false;
    for (int i = 0; i < numSlotsUsed; ++i)
        seen = seen || slotOrder[(size_t) i] == slot;

    // Each slot is entered once, so the count cannot pass the array's size. Events for slots 3, 1,
    // 3 give the order 3, 1 and a count of 2.
    if (! seen)
        slotOrder[(size_t) numSlotsUsed++] = slot;

    return slots[(size_t) slot];
}

void PreviewNoteQueue::prepare()
{
    const juce::SpinLock::ScopedLockType lock (previewLock);

    for (auto* list : { &pendingPreviewNotes, &soundingPreviewNotes })
    {
        list->ensureStorageAllocated (2 * maxNotes);
        list->clearQuick();
    }
}

void PreviewNoteQueue::clear()
{
    const juce::SpinLock::ScopedLockType lock (previewLock);
    pendingPreviewNotes.clearQuick();
    soundingPreviewNotes.clearQuick();
}

void PreviewNoteQueue::queue (int note, juce::uint8 velocity, int slot, double sampleRate)
{
    PreviewNote request;
    request.note = juce::jlimit (0, 127, note);
    request.velocity = (juce::uint8) juce::jmin ((int) velocity, 127);
    request.slot = (slot >= 0 && slot <= 4) ? slot : -1;
    // At 48000 Hz this is 9600 samples.
    request.samplesLeft = (int) (noteSeconds * sampleRate);

    const juce::SpinLock::ScopedLockType lock (previewLock);

    // A newer request for the same pitch replaces the one still waiting.
    pendingPreviewNotes.removeIf ([&] (const PreviewNote& p) { return p.note == request.note; });

    const bool replacesSounding = std::any_of (soundingPreviewNotes.begin(), soundingPreviewNotes.end(),
                                               [&] (const PreviewNote& s) { return s.note == request.note; });
    // A sounding note of the same pitch will be ended by emit, so the two count as one. With 16
    // notes sounding, 60 among them, another 60 is accepted and a new pitch is dropped.
    const int count = soundingPreviewNotes.size() + pendingPreviewNotes.size() + 1 - (replacesSounding ? 1 : 0);

    if (count > maxNotes)
        return;

    pendingPreviewNotes.add (request);
}

void PreviewNoteQueue::addEvent (Output& out, int slot, const juce::MidiMessage& message, int samplePosition) const
{
    out.bufferFor (slot).addEvent (message, samplePosition);
}

bool PreviewNoteQueue::emit (int numSamples, Output& out)
{
    const juce::SpinLock::ScopedTryLockType lock (previewLock);

    if (! lock.isLocked() || numSamples <= 0)
        return false;

    // Retriggered pitches get their note-off before any note-on is added at position 0; the other
    // way round, the note-off would end the new note.
    for (const auto& pending : pendingPreviewNotes)
    {
        for (int i = soundingPreviewNotes.size(); --i >= 0;)
        {
            const auto sounding = soundingPreviewNotes.getReference (i);
            if (sounding.note == pending.note)
            {
                addEvent (out, sounding.slot, juce::MidiMessage::noteOff (1, sounding.note, (juce::uint8) 0), 0);
                soundingPreviewNotes.remove (i);
            }
        }
    }

    for (const auto& pending : pendingPreviewNotes)
    {
        addEvent (out, pending.slot, juce::MidiMessage::noteOn (1, pending.note, pending.velocity), 0);
        soundingPreviewNotes.add (pending);
    }

    pendingPreviewNotes.clearQuick();

    // Runs backwards so that removing an entry does not shift those still to visit. Notes started
    // above count down in this same block: 9600 samples in blocks of 512 end in the 19th, at
    // position 384.
    for (int i = soundingPreviewNotes.size(); --i >= 0;)
    {
        auto& sounding = soundingPreviewNotes.getReference (i);
        const int remaining = sounding.samplesLeft;
        sounding.samplesLeft -= numSamples;

        if (sounding.samplesLeft <= 0)
        {
            // A note with exactly the block's length left ends on the last sample, as position
            // `numSamples` would lie outside the block.
            addEvent (out, sounding.slot, juce::MidiMessage::noteOff (1, sounding.note, (juce::uint8) 0),
                      juce::jlimit (0, numSamples - 1, remaining));
            soundingPreviewNotes.remove (i);
        }
    }

    return true;
}

juce::Array<PreviewNoteQueue::PreviewNote> PreviewNoteQueue::pendingNotes() const
{
    const juce::SpinLock::ScopedLockType lock (previewLock);
    juce::Array<PreviewNote> copy;
    copy.addArray (pendingPreviewNotes);
    return copy;
}

juce::Array<PreviewNoteQueue::PreviewNote> PreviewNoteQueue::soundingNotes() const
{
    const juce::SpinLock::ScopedLockType lock (previewLock);
    juce::Array<PreviewNote> copy;
    copy.addArray (soundingPreviewNotes);
    return copy;
}
