#include "core/engines/RecordingEngine.h"

#include "core/engines/MidiBufferAppender.h"
#include "core/engines/TimingLimits.h"
#include "settings/OVLogger.h"

#include "algorithms/toolkit/MidiByteRules.h"

#include <cmath>

namespace
{
constexpr double defaultTempo = 120.0;
constexpr double defaultSampleRate = 44100.0;

// Room for a few blocks of dense input, so the side buffer never allocates on the audio thread.
constexpr int sideBufferBytes = 32768;

// Free storage kept in the take ahead of a recording: far more than the message thread's turns
// (every 25 ms) let a host's MIDI fill.
constexpr int takeHeadroomBytes = 65536;

/** The bytes `block`'s events at positions 0 or more take in a buffer. */
int storedBytes (const juce::MidiBuffer& block) noexcept
{
    constexpr int headerBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    int bytes = 0;
    for (const auto metadata : block)
        if (metadata.samplePosition >= 0)
            bytes += headerBytes + metadata.numBytes;
    return bytes;
}

double positiveOr (double value, double fallback) noexcept
{
    return value > 0.0 && std::isfinite (value) ? value : fallback;
}
} // namespace

RecordingEngine::RecordingEngine()
{
    sideBuffer.ensureSize (sideBufferBytes);
    take.ensureSize (takeHeadroomBytes);
    takeRoom = takeHeadroomBytes;
}

RecordingEngine::~RecordingEngine() = default;

void RecordingEngine::startRecording (double bpm, double startPositionPpq, double sampleRateHz)
{
    {
        const BlockSpinLock::ScopedLockType locked (takeLock);
        take.clear();
        takeLastTime = 0;
        recordedSamples = 0;

        {
            const BlockSpinLock::ScopedLockType side (sideLock);
            sideBuffer.clear();
            sideSamples = 0;
        }

        tempo = positiveOr (bpm, defaultTempo);
        startPPQ = startPositionPpq;
        sampleRate = positiveOr (sampleRateHz, defaultSampleRate);
        state = RecordState::Recording;
    }

    // May run on the audio thread (an auto-record start): a stack-built line, no heap.
    OVLogger::getInstance()->logInfo (LogLineBuilder() << "Recording: tempo=" << LogLineBuilder::fixed (tempo.load(), 1)
                                                       << " startPPQ=" << LogLineBuilder::fixed (startPPQ.load(), 2));
    notify (RecordState::Recording);
}

void RecordingEngine::stopRecording()
{
    {
        const BlockSpinLock::ScopedLockType locked (takeLock);

        if (state.load() != RecordState::Recording)
            return;

        {
            // A block that found the take busy (this lock) writes the side buffer under its own lock.
            const BlockSpinLock::ScopedLockType side (sideLock);
            flushSideBufferLocked();
        }
        closeSoundingNotesLocked();
        state = RecordState::Stopped;
    }

    notify (RecordState::Stopped);
}

void RecordingEngine::closeSoundingNotesLocked()
{
    bool sounding[numChannels][numNotes] {};

    for (const auto metadata : take)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 3)
            continue;

        const auto kind = data[0] & 0xf0;
        const auto channel = data[0] & 0x0f;
        const auto note = data[1] & 0x7f;

        if (kind == 0x90 && data[2] > 0)
            sounding[channel][note] = true;
        else if (kind == 0x80 || kind == 0x90)
            sounding[channel][note] = false;
    }

    const auto end = (int) recordedSamples.load();
    MidiBufferAppender out (take, takeLastTime);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
            if (sounding[channel][note])
                out.add (juce::MidiMessage::noteOff (channel + 1, note), end);

    takeLastTime = out.getLastEventTime();
}

void RecordingEngine::appendBlock (const juce::MidiBuffer& block, int numSamples)
{
    if (state.load() != RecordState::Recording)
        return;

    const BlockSpinLock::ScopedTryLockType locked (takeLock);

    if (locked.isLocked())
    {
        // A stop may have taken the lock between the check above and here.
        if (state.load() != RecordState::Recording)
            return;

        // Most blocks bring nothing: with nothing waiting beside the take and room in it, only
        // the recorded length moves on, as the full path below would leave it.
        if (block.isEmpty() && sideSamples == 0 && sideBuffer.isEmpty() && fitsTakeLocked (0, 0))
        {
            recordedSamples.store (recordedSamples.load (std::memory_order_relaxed) + std::max (0, numSamples), std::memory_order_release);
            return;
        }

        {
            // No side lock here: every other user of the side buffer (a start, a stop) holds the
            // take's lock, which this thread holds now, and the one path that writes the side
            // buffer without it is this same appending thread.
            const int blockBytes = storedBytes (block);

            // Too little room: the block waits beside the take for the message thread to make
            // more, as long as the side buffer's own room lasts.
            if (! fitsTakeLocked (sideBuffer.data.size(), blockBytes) && sideBuffer.data.size() + blockBytes <= sideBufferBytes)
            {
                for (const auto metadata : block)
                    if (metadata.samplePosition >= 0)
                        sideBuffer.addEvent (metadata.data, metadata.numBytes, (int) (sideSamples + metadata.samplePosition));
                sideSamples += std::max (0, numSamples);
                return;
            }

            flushSideBufferLocked();
        }

        const auto base = recordedSamples.load();
        MidiBufferAppender out (take, takeLastTime);
        for (const auto metadata : block)
            if (metadata.samplePosition >= 0)
                out.add (metadata.data, metadata.numBytes, (int) (base + metadata.samplePosition));

        takeLastTime = out.getLastEventTime();
        // Under the take's lock, whose release orders it for the readers: no locked store needed.
        recordedSamples.store (base + std::max (0, numSamples), std::memory_order_release);
        return;
    }

    const BlockSpinLock::ScopedLockType side (sideLock);
    for (const auto metadata : block)
        if (metadata.samplePosition >= 0)
            sideBuffer.addEvent (metadata.data, metadata.numBytes, (int) (sideSamples + metadata.samplePosition));

    sideSamples += std::max (0, numSamples);
}

bool RecordingEngine::fitsTakeLocked (int sideBytes, int blockBytes) const noexcept
{
    return take.data.size() + sideBytes + blockBytes <= takeRoom;
}

void RecordingEngine::keepRoomForRecording()
{
    int size = 0;
    {
        const BlockSpinLock::ScopedLockType locked (takeLock);
        if (takeRoom - take.data.size() >= takeHeadroomBytes / 2)
            return;
        size = take.data.size();
    }

    // Made and filled outside the lock as far as possible; the old storage leaves with `larger`
    // after the lock is released. The audio thread only tries the lock: meanwhile its blocks
    // wait in the side buffer.
    const int room = size + size / 2 + takeHeadroomBytes;
    juce::MidiBuffer larger;
    larger.ensureSize ((size_t) room);

    const BlockSpinLock::ScopedLockType locked (takeLock);
    if (take.data.size() > room)
        return;

    larger.data.addArray (take.data);
    take.swapWith (larger);
    takeRoom = room;
}

void RecordingEngine::flushSideBufferLocked()
{
    if (sideSamples == 0 && sideBuffer.isEmpty())
        return;

    // Only meaningful while recording: a start empties the side buffer with the take.
    const auto base = recordedSamples.load();
    MidiBufferAppender out (take, takeLastTime);
    for (const auto metadata : sideBuffer)
        out.add (metadata.data, metadata.numBytes, (int) (base + metadata.samplePosition));
    takeLastTime = out.getLastEventTime();

    recordedSamples = base + sideSamples;
    sideBuffer.clear();
    sideSamples = 0;
}

juce::MidiBuffer RecordingEngine::getTake() const
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    return take;
}

void RecordingEngine::setTake (const juce::MidiBuffer& midi, double takeTempo)
{
    const BlockSpinLock::ScopedLockType locked (takeLock);

    // Copied into the take's own storage: a restore on the audio thread must not allocate.
    // Material from a project or a file may hold bytes that are no MIDI message; those never
    // reach the take, which the master engine plays and every request writes to its input file.
    take.data.clearQuick();
    if (MidiByteRules::allWellFormed (midi))
        take.data.addArray (midi.data);
    else
        for (const auto metadata : midi)
            if (MidiByteRules::isWellFormed (metadata.data, metadata.numBytes))
                take.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    takeLastTime = take.isEmpty() ? 0 : take.getLastEventTime();
    takeRoom = std::max (takeRoom, take.data.size());
    recordedSamples = takeLastTime;
    // A tempo out of every host's range (0.001, 1e12, not a number) is treated like one of 0.
    tempo = TimingLimits::tempoOr (takeTempo, defaultTempo);
    state = RecordState::Stopped;
}

void RecordingEngine::copyTakeTo (juce::MidiBuffer& destination) const
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    destination.data.clearQuick();
    destination.data.addArray (take.data);
}

bool RecordingEngine::copyTakeToIfItFits (juce::MidiBuffer& destination, int roomBytes) const
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    if (take.data.size() > roomBytes)
        return false;

    destination.data.clearQuick();
    destination.data.addArray (take.data);
    return true;
}

int RecordingEngine::getTakeBytes() const noexcept
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    return take.data.size();
}

void RecordingEngine::getTakeSize (int& numBytes, int& numEvents) const
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    numBytes = take.data.size();
    numEvents = take.getNumEvents();
}

void RecordingEngine::restoreTake (juce::MidiBuffer& events, double takeTempo, juce::int64 samples, double startPpq, double rate) noexcept
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    take.swapWith (events);
    takeLastTime = take.isEmpty() ? 0 : take.getLastEventTime();
    takeRoom = take.data.size(); // storage of unknown size: the next turn makes room
    tempo = takeTempo;
    recordedSamples = samples;
    startPPQ = startPpq;
    sampleRate = rate;
    state = RecordState::Stopped;
}

bool RecordingEngine::copyStoppedTake (juce::MidiBuffer& destination, double& takeTempo) const
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    if (state.load() != RecordState::Stopped)
        return false;

    destination = take;
    takeTempo = tempo.load();
    return true;
}

void RecordingEngine::swapTake (juce::MidiBuffer& other) noexcept
{
    const BlockSpinLock::ScopedLockType locked (takeLock);
    take.swapWith (other);
    takeLastTime = take.isEmpty() ? 0 : take.getLastEventTime();
    takeRoom = take.data.size(); // storage of unknown size: the next turn makes room
}

double RecordingEngine::getLengthSeconds() const noexcept
{
    return (double) recordedSamples.load() / positiveOr (sampleRate.load(), defaultSampleRate);
}

void RecordingEngine::notify (RecordState newState)
{
    if (onStateChanged)
        onStateChanged (newState);
}
