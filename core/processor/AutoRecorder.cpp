#include "core/processor/AutoRecorder.h"

#include "settings/OVLogger.h"

namespace
{
constexpr int scratchBytes = 16384;

using Line = LogLineBuilder;

// Throttle of the incoming-MIDI debug line, counted over every instance in the process.
std::atomic<int> midiLogThrottle { 0 };

bool isChannelModeMessage (const juce::MidiMessageMetadata& metadata) noexcept
{
    return metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] >= 120;
}

bool isNoteOn (const juce::MidiMessageMetadata& metadata) noexcept
{
    return metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0;
}

int countNoteOns (const juce::MidiBuffer& buffer) noexcept
{
    int count = 0;
    for (const auto metadata : buffer)
        count += isNoteOn (metadata) ? 1 : 0;
    return count;
}
} // namespace

AutoRecorder::AutoRecorder (RecordingEngine& recorderToFollow) : recorder (recorderToFollow)
{
    takeScratch.ensureSize (scratchBytes);
    guard.previousTake.ensureSize (scratchBytes);
}

void AutoRecorder::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    OVLogger::getInstance()->logInfo (juce::String ("Auto-record on DAW play: ") + (shouldBeEnabled ? "ENABLED" : "DISABLED"));
}

AutoRecorder::Changes AutoRecorder::followTransport (const BlockPosition& block, double sampleRate)
{
    Changes changes;
    bool recording = recorder.state.load() == RecordState::Recording;

    if (wasRecording && block.transportPlaying && ! recording)
        recordingEndedWhilePlaying = true;
    if (! block.transportPlaying)
        recordingEndedWhilePlaying = false;
    wasRecording = recording;

    if (! recording)
        guard.active = false;

    if (block.justStarted || block.justStopped)
        OVLogger::getInstance()->logInfo (Line() << "Transport: " << (block.transportPlaying ? "playing" : "stopped")
                                                 << ", recording=" << (recording ? "yes" : "no"));

    if (block.justStopped && recording)
    {
        stopWithHost (changes);
        recording = false;
    }

    if (! enabled.load())
        return changes;

    if (! enabledLogged)
    {
        OVLogger::getInstance()->logInfo ("Auto-record feature ENABLED - monitoring DAW transport");
        enabledLogged = true;
    }

    if (block.justStarted && ! recording && ! recordingEndedWhilePlaying)
    {
        changes.inputCaptureReset = true;
        startWithHost (block, sampleRate);
    }

    return changes;
}

void AutoRecorder::stopWithHost (Changes& changes)
{
    OVLogger::getInstance()->logInfo ("DAW stopped - auto-stopping recording");

    if (recorder.state.load() == RecordState::Recording)
    {
        recorder.stopRecording();
        changes.previousTakeKept = restorePreviousTakeIfNothingArrived();
        changes.inputCaptureReset = true;
    }
}

void AutoRecorder::startWithHost (const BlockPosition& block, double sampleRate)
{
    OVLogger::getInstance()->logInfo (Line() << "Auto-record triggered: DAW started playing (tempo=" << Line::fixed (block.tempo, 1)
                                             << " BPM, PPQ=" << Line::fixed (block.ppq, 2) << ")");

    // The take this start replaces comes back if the host brings no notes before it stops.
    guard.hasPreviousTake = recorder.state.load() == RecordState::Stopped;
    if (guard.hasPreviousTake)
    {
        // The recording start empties the take next: its events move over instead of being copied.
        recorder.swapTake (guard.previousTake);
        guard.previousTempo = recorder.tempo.load();
        guard.previousRecordedSamples = recorder.recordedSamples.load();
        guard.previousStartPpq = recorder.startPPQ.load();
        guard.previousSampleRate = recorder.sampleRate.load();
    }
    guard.noteOnsRecorded = 0;

    recorder.startRecording (block.tempo, block.ppq, sampleRate);
    guard.active = true;

    OVLogger::getInstance()->logInfo ("Auto-record started successfully (MIDI-only instrument variant)");
}

bool AutoRecorder::restorePreviousTakeIfNothingArrived()
{
    const bool restore = guard.active && guard.hasPreviousTake && guard.noteOnsRecorded == 0;
    guard.active = false;

    if (! restore)
        return false;

    // Moved back, not copied (the take may be larger than any buffer prepared for it), with its
    // values in one step, so a saved state never shows half of it.
    recorder.restoreTake (guard.previousTake, guard.previousTempo, guard.previousRecordedSamples, guard.previousStartPpq,
                          guard.previousSampleRate);
    guard.hasPreviousTake = false;

    OVLogger::getInstance()->logInfo ("Auto-record: no notes arrived, previous take kept");
    return true;
}

void AutoRecorder::appendBlock (const juce::MidiBuffer& midiMessages, int numSamples)
{
    if (recorder.state.load() != RecordState::Recording)
        return;

    // A block without MIDI has nothing to count or to leave out: the recorder only moves on.
    if (midiMessages.isEmpty())
    {
        recorder.appendBlock (midiMessages, numSamples);
        return;
    }

    // Channel-mode messages (all notes off, all sound off, resets) are not part of a phrase: the
    // engines' closing bursts and a host's panic would otherwise silence every other part each
    // time the take loops.
    takeScratch.clear();
    for (const auto metadata : midiMessages)
        if (! isChannelModeMessage (metadata))
            takeScratch.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    recorder.appendBlock (takeScratch, numSamples);
}

void AutoRecorder::countHostNotes (const juce::MidiBuffer& hostInput) noexcept
{
    if (guard.active && ! hostInput.isEmpty())
        guard.noteOnsRecorded += countNoteOns (hostInput);
}

void AutoRecorder::logIncomingMidi (const juce::MidiBuffer& midiMessages)
{
    if (midiMessages.isEmpty())
        return;

    // The level first: the throttle is a counter every instance shares, and a locked increment
    // in every block with MIDI is wasted while nothing would be written.
    if (! OVLogger::isDebugLevelSeen() || ++midiLogThrottle % 100 != 1)
        return;

    const int noteOns = countNoteOns (midiMessages);
    if (noteOns > 0)
        OVLogger::getInstance()->logDebug (
            Line() << "MIDI IN: " << noteOns << " notes, recording=" << (recorder.state.load() == RecordState::Recording ? "YES" : "NO"));
}
