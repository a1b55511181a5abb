#include "core/PluginProcessor.h"

#include "algorithms/BuiltInAlgorithms.h"
#include "core/BarGrid.h"
#include "core/CoreLog.h"
#include "core/HostControlBridge.h"
#include "core/LiveLoopMerger.h"
#include "core/LoopPlacement.h"
#include "core/MessageThreadTicker.h"
#include "core/PluginStateCodec.h"
#include "core/StartupReport.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <cmath>

namespace
{
constexpr double defaultSampleRate = 44100.0;
constexpr int tickerIntervalMs = 25;
constexpr int scratchBytes = 16384;
constexpr int backgroundJobDeadlineMs = 10000;

// Throttles of block log lines, counted over every instance in the process.
std::atomic<int> waitLogCount { 0 };
std::atomic<int> midiLogThrottle { 0 };

double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : defaultSampleRate;
}

bool isReceiverSlot (int slot) noexcept
{
    return slot >= 0 && slot <= 4;
}

int tableIndex (int slot) noexcept
{
    return slot - StreamEngineTable::firstSlot;
}

bool isControlChange123 (const juce::MidiMessageMetadata& metadata) noexcept
{
    return metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] == 123;
}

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

/** Adds the events of `source` that lie inside a block of `numSamples`. */
void addEventsInsideBlock (juce::MidiBuffer& destination, const juce::MidiBuffer& source, int numSamples)
{
    for (const auto metadata : source)
        if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}

juce::String firstCharacters (const juce::String& text, int count)
{
    return text.substring (0, count);
}

using Line = LogLineBuilder;

/** Builds the debug line only when it may be written. A template, not a std::function: wrapping
    a capturing lambda in one can allocate even when the line is never built. */
template <typename MakeLine>
void logDebug (MakeLine&& makeLine)
{
    if (CoreLog::isDebugEnabled())
        CoreLog::debug (makeLine());
}
} // namespace

std::atomic<double> OrvantisAudioProcessor::lastSyncedTempo { 0.0 };

//==============================================================================
OrvantisAudioProcessor::OrvantisAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& target : sampleRebuildQueue)
        target = -1;

    generationRender.ensureSize (scratchBytes);
    generationToSlot.ensureSize (scratchBytes);
    streamRender.ensureSize (scratchBytes);
    startScratch.ensureSize (scratchBytes);
    masterStartScratch.ensureSize (scratchBytes);
    takeScratch.ensureSize (scratchBytes);
    autoRecordGuard.previousTake.ensureSize (scratchBytes);
    pendingAlignedMidi.ensureSize (scratchBytes);

    writeStartupLines();

    formatManager.registerBasicFormats();

    algorithmManager = std::make_unique<AlgorithmManager>();
    registerBuiltInAlgorithms (*algorithmManager);

    recordingEngine.onStateChanged = [this] (RecordState state) { onRecordingStateChanged (state); };

    ticker = std::make_unique<MessageThreadTicker> ([this] { onMessageThreadTick(); }, tickerIntervalMs);

    if (HostControlBridge::isEnabledForThisProcess())
        hostControl = std::make_unique<HostControlBridge> (*this);

    transcription.build (*SettingsManager::getInstance());
}

OrvantisAudioProcessor::~OrvantisAudioProcessor()
{
    // A request thread uses the processor for its whole run: let the running ones end first.
    requestRunner.shutdown (backgroundJobDeadlineMs);

    ticker.reset();
    cancelPendingUpdate();
    recordingEngine.onStateChanged = nullptr;
    transcription.release();

    OVLogger::shutdown();
}

void OrvantisAudioProcessor::writeStartupLines()
{
    const juce::PluginHostType hostType;
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();

    CoreLog::info (StartupReport::pluginLine (hostType.getHostDescription(),
                                              StartupReport::hostVersionFromPath (hostPath),
                                              getWrapperTypeDescription (wrapperType)));
    CoreLog::info (StartupReport::systemLineForThisMachine());
}

//==============================================================================
void OrvantisAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const double rate = usableRate (sampleRate);

    currentSampleRate = rate;
    generationEngine.sampleRate = rate;
    masterEngine.sampleRate = rate;

    previewNotes.prepare();

    // An armed group's engines are built at the rate the blocks will run at.
    prepareArmedGroupAgain();

    CoreLog::info ("PluginProcessor::prepareToPlay sampleRate=" + juce::String (rate)
                   + ", block=" + juce::String (samplesPerBlock));
}

void OrvantisAudioProcessor::releaseResources()
{
    previewNotes.clear();
}

bool OrvantisAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* OrvantisAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

//==============================================================================
// Recording state.

void OrvantisAudioProcessor::setAutoRecordOnPlay (bool enabled)
{
    autoRecordOnPlay = enabled;
    CoreLog::info (juce::String ("Auto-record on DAW play: ") + (enabled ? "ENABLED" : "DISABLED"));
}

void OrvantisAudioProcessor::onRecordingStateChanged (RecordState state)
{
    if (state == RecordState::Recording)
    {
        stopPlayback();
        // An engine with nothing playing has nothing to close: its burst would only land in
        // the new take.
        if (masterEngine.isPlaying.load())
            masterEngine.stop();
        pendingAlignedPlayback = false;
    }

    lastRecordState = (int) state;
    requestRecordStateUpdate();
}

void OrvantisAudioProcessor::requestRecordStateUpdate()
{
    // Posting a message takes the message queue's lock: from the audio thread the ticker posts it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        recordStateUpdatePending = true;
}

void OrvantisAudioProcessor::handleAsyncUpdate()
{
    if (onRecordStateChanged)
        onRecordStateChanged ((RecordState) lastRecordState.load());
}

std::int32_t OrvantisAudioProcessor::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    if (hostControl != nullptr)
        return hostControl->queryInterface (interfaceId, object);

    *object = nullptr;
    return -1;
}

void OrvantisAudioProcessor::resetInputCapture()
{
    inputWaveformVisible = false;
    capturedInputSamples = 0;
    thumbnailResetPending = true;
}

void OrvantisAudioProcessor::onMessageThreadTick()
{
    if (recordStateUpdatePending.exchange (false))
        triggerAsyncUpdate();

    if (thumbnailResetPending.exchange (false))
    {
        const double rate = currentSampleRate.load();
        thumbnail.reset (1, rate > 0.0 ? rate : 48000.0, 0);
    }

    if (retiredEnginesPending.exchange (false))
        releaseRetiredEngines();

    if (groupPreparationNeeded.exchange (false))
        prepareArmedGroupAgain();

    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        if (! retiredLiveClips.empty())
        {
            std::map<juce::String, LiveClipState> released;
            std::swap (released, retiredLiveClips);
        }
    }
}

//==============================================================================
// The audio block.

void OrvantisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;
    const OVLogger::ScopedRealtimeContext realtime;

    const int numSamples = buffer.getNumSamples();
    auto block = readHostPosition (numSamples);

    serveLiveRebuilds (block);
    followRecordingWithTransport (block);
    resyncMasterToBars (block);

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    renderGenerationEngine (block, midiMessages);
    renderStreamEngines (block, midiMessages);
    answerHostAllNotesOff (midiMessages);

    startPendingMasterPhrase (block);
    startPendingGeneration (block, generationEngine.loopRestarted.exchange (false), midiMessages);
    followHostTransport (block);

    logMidiIn (midiMessages);
    appendToTake (midiMessages, numSamples);

    masterEngine.fillNextBlock (midiMessages, numSamples, block.tempo);

    emitPreviewNotes (block, midiMessages);
}

OrvantisAudioProcessor::BlockPosition OrvantisAudioProcessor::readHostPosition (int numSamples)
{
    BlockPosition block;
    block.numSamples = numSamples;
    block.sequence = ++blockCounter;

    const auto position = getPlayHead() != nullptr ? getPlayHead()->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (position.hasValue())
    {
        const double reported = position->getBpm().orFallback (0.0);
        if (reported > 0.0 && std::isfinite (reported))
        {
            const double previous = hostTempo.exchange (reported);
            if (std::abs (reported - previous) > 0.01)
                logDebug ([&] { return Line() << "PluginProcessor::processBlock host tempo=" << Line::fixed (reported, 2); });
        }

        block.transportPlaying = position->getIsPlaying();
        block.ppq = position->getPpqPosition().orFallback (0.0);

        if (const auto loop = position->getLoopPoints())
        {
            block.hostLoopStart = loop->ppqStart;
            block.hostLoopEnd = loop->ppqEnd;
        }

        block.hostIsLooping = position->getIsLooping();
    }

    if (! seenFirstBlock)
    {
        seenFirstBlock = true;
        block.justStopped = false;
        block.justStarted = block.transportPlaying;
    }
    else
    {
        block.justStarted = block.transportPlaying && ! wasPlaying;
        block.justStopped = wasPlaying && ! block.transportPlaying;
    }

    wasPlaying = block.transportPlaying;
    hostIsPlaying = block.transportPlaying;

    block.barPhase = BarGrid::phase (block.ppq);
    block.atBarLine = block.barPhase < BarGrid::barLineTolerance;
    block.tempo = hostTempo.load();
    return block;
}

void OrvantisAudioProcessor::serveLiveRebuilds (const BlockPosition& block)
{
    std::array<int, StreamEngineTable::numSlots> due {};
    int numDue = 0;

    if (liveModeEnabled.load())
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        if (! block.transportPlaying || block.barPhase < BarGrid::barLineTolerance)
        {
            for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
            {
                auto& queued = barRebuildQueue[(size_t) tableIndex (slot)];
                if (queued)
                {
                    queued = false;
                    due[(size_t) numDue++] = slot;
                }
            }
        }
    }

    for (int i = 0; i < numDue; ++i)
        serveQueuedRebuild (due[(size_t) i]);

    const auto samplesSoFar = runningSampleCount.fetch_add (block.numSamples) + block.numSamples;

    if (liveModeEnabled.load())
    {
        numDue = 0;
        {
            const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
            for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
            {
                auto& target = sampleRebuildQueue[(size_t) tableIndex (slot)];
                if (target >= 0 && target <= samplesSoFar)
                {
                    target = -1;
                    due[(size_t) numDue++] = slot;
                }
            }
        }

        for (int i = 0; i < numDue; ++i)
            serveQueuedRebuild (due[(size_t) i]);
    }
}

void OrvantisAudioProcessor::followRecordingWithTransport (const BlockPosition& block)
{
    bool recording = recordingEngine.state.load() == RecordState::Recording;

    if (wasRecording && block.transportPlaying && ! recording)
        recordingEndedWhilePlaying = true;
    if (! block.transportPlaying)
        recordingEndedWhilePlaying = false;
    wasRecording = recording;

    if (! recording)
        autoRecordGuard.active = false;

    if (block.justStarted || block.justStopped)
        CoreLog::info (Line() << "Transport: " << (block.transportPlaying ? "playing" : "stopped")
                              << ", recording=" << (recording ? "yes" : "no"));

    if (block.justStopped && recording)
    {
        CoreLog::info ("DAW stopped - auto-stopping recording");

        if (recordingEngine.state.load() == RecordState::Recording)
        {
            recordingEngine.stopRecording();
            restorePreviousTakeIfNothingArrived();
            resetInputCapture();
        }

        recording = false;
    }

    if (! autoRecordOnPlay.load())
        return;

    if (! autoRecordLogged)
    {
        CoreLog::info ("Auto-record feature ENABLED - monitoring DAW transport");
        autoRecordLogged = true;
    }

    if (block.justStarted && ! recording && ! recordingEndedWhilePlaying)
    {
        CoreLog::info (Line() << "Auto-record triggered: DAW started playing (tempo=" << Line::fixed (block.tempo, 1)
                              << " BPM, PPQ=" << Line::fixed (block.ppq, 2) << ")");
        resetInputCapture();

        // The take this start replaces comes back if the host brings no notes before it stops.
        auto& guard = autoRecordGuard;
        guard.hasPreviousTake = recordingEngine.state.load() == RecordState::Stopped;
        if (guard.hasPreviousTake)
        {
            // The recording start empties the take next: its events move over instead of being copied.
            recordingEngine.swapTake (guard.previousTake);
            guard.previousTempo = recordingEngine.tempo.load();
            guard.previousRecordedSamples = recordingEngine.recordedSamples.load();
            guard.previousStartPpq = recordingEngine.startPPQ.load();
            guard.previousSampleRate = recordingEngine.sampleRate.load();
        }
        guard.noteOnsRecorded = 0;

        recordingEngine.startRecording (block.tempo, block.ppq, currentSampleRate.load());
        guard.active = true;

        CoreLog::info ("Auto-record started successfully (MIDI-only instrument variant)");
    }
}

void OrvantisAudioProcessor::restorePreviousTakeIfNothingArrived()
{
    auto& guard = autoRecordGuard;
    const bool restore = guard.active && guard.hasPreviousTake && guard.noteOnsRecorded == 0;
    guard.active = false;

    if (! restore)
        return;

    // Moved back, not copied: the take may be larger than any buffer prepared for it.
    recordingEngine.swapTake (guard.previousTake);
    recordingEngine.tempo = guard.previousTempo;
    recordingEngine.state = RecordState::Stopped;
    recordingEngine.recordedSamples = guard.previousRecordedSamples;
    recordingEngine.startPPQ = guard.previousStartPpq;
    recordingEngine.sampleRate = guard.previousSampleRate;
    guard.hasPreviousTake = false;

    CoreLog::info ("Auto-record: no notes arrived, previous take kept");

    lastRecordState = (int) RecordState::Stopped;
    requestRecordStateUpdate();
}

void OrvantisAudioProcessor::resyncMasterToBars (const BlockPosition& block)
{
    const double tempo = block.tempo;
    const bool masterPlaying = masterEngine.isPlaying.load();
    const double synced = lastSyncedTempo.load();

    if (masterPlaying && block.transportPlaying && ! resyncPending.load() && synced > 0.0 && std::abs (tempo - synced) > 0.5)
    {
        resyncPending = true;
        logDebug ([&] { return Line() << "TEMPO CHANGE DETECTED: " << Line::fixed (synced, 1) << " -> " << Line::fixed (tempo, 1)
                                      << " BPM - scheduling re-sync"; });
    }

    if (block.justStarted && masterPlaying && masterNeedsBarResync.load())
    {
        if (block.barPhase < BarGrid::barLineTolerance)
        {
            masterEngine.setSamplePosition (0);
            masterNeedsBarResync = false;
            lastSyncedTempo = tempo;
            logDebug ([&] { return Line() << "RE-SYNC TO DAW: reset playback to bar start at " << Line::fixed (tempo, 1) << " BPM"; });
        }
        else
        {
            resyncPending = true;
            logDebug ([&] { return Line() << "RE-SYNC PENDING: waiting for bar boundary (beat=" << Line::fixed (block.barPhase, 2) << ")"; });
        }
    }

    if (resyncPending.load() && block.transportPlaying && block.atBarLine)
    {
        masterEngine.setSamplePosition (0);
        resyncPending = false;
        masterNeedsBarResync = false;
        lastSyncedTempo = tempo;
        logDebug ([&] { return Line() << "RE-SYNC COMPLETE: reset to bar boundary at " << Line::fixed (tempo, 1) << " BPM"; });
    }
}

void OrvantisAudioProcessor::renderGenerationEngine (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    const int slot = generationTargetSlot.load();

    if (generationEngine.isPlaying.load() && slot >= 0)
    {
        generationRender.clear();
        generationEngine.fillNextBlock (generationRender, block.numSamples, block.tempo);

        if (generationRender.isEmpty())
            return;

        // A receiver answers all-notes-off through its own flag; the engine's burst would cut
        // notes its other sources hold.
        generationToSlot.clear();
        for (const auto metadata : generationRender)
            if (! isControlChange123 (metadata))
                generationToSlot.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

        if (! generationToSlot.isEmpty())
            receiverRegistry.sendMidi (slot, generationToSlot, block.sequence);
    }
    else if (generationEngine.isPlaying.load() || generationEngine.hasPendingRelease())
    {
        generationEngine.fillNextBlock (midiMessages, block.numSamples, block.tempo);
    }
}

void OrvantisAudioProcessor::renderStreamEngines (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    const juce::SpinLock::ScopedLockType lock (streamEnginesLock);

    streamEngines.forEach ([&] (int slot, PlaybackEngine& engine)
    {
        if (! engine.isPlaying.load())
            return;

        streamRender.clear();
        engine.fillNextBlock (streamRender, block.numSamples, block.tempo);

        if (streamRender.isEmpty())
            return;

        if (slot >= 0)
            receiverRegistry.sendMidi (slot, streamRender, block.sequence);
        else
            addEventsInsideBlock (midiMessages, streamRender, block.numSamples);
    });

    // Engines taken off the host output still switch their notes off there.
    for (auto& retired : retiredEngines)
    {
        if (retired.engine == nullptr || ! retired.releaseToHost)
            continue;

        streamRender.clear();
        retired.engine->fillNextBlock (streamRender, block.numSamples, block.tempo);
        addEventsInsideBlock (midiMessages, streamRender, block.numSamples);
        retired.releaseToHost = false;
        retiredEnginesPending = true;
    }
}

void OrvantisAudioProcessor::answerHostAllNotesOff (juce::MidiBuffer& midiMessages)
{
    if (! hostAllNotesOffRequested.exchange (false))
        return;

    for (int channel = 1; channel <= 16; ++channel)
    {
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
    }
}

void OrvantisAudioProcessor::startMasterPhrase (double blockTempo)
{
    {
        const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
        masterStartScratch.clear();
        masterStartScratch.addEvents (pendingAlignedMidi, 0, -1, 0);
    }

    masterEngine.playWithLoopRegion (masterStartScratch, pendingAlignedLoopStart.load(), pendingAlignedLoopEnd.load(),
                                     recordingEngine.tempo.load(), blockTempo);
}

void OrvantisAudioProcessor::startPendingMasterPhrase (const BlockPosition& block)
{
    if (! pendingAlignedPlayback.load())
        return;

    const auto withLoop = [this] (Line& line) -> Line&
    {
        return line << "loop=" << Line::fixed (pendingAlignedLoopStart.load(), 2) << "s-"
                    << Line::fixed (pendingAlignedLoopEnd.load(), 2) << "s";
    };

    if (! block.transportPlaying)
    {
        startMasterPhrase (block.tempo);
        pendingAlignedPlayback = false;
        masterNeedsBarResync = true;
        Line line;
        CoreLog::info (withLoop (line << "IMMEDIATE START (DAW stopped): "));
    }
    else if (block.atBarLine)
    {
        startMasterPhrase (block.tempo);
        pendingAlignedPlayback = false;
        masterNeedsBarResync = false;
        lastSyncedTempo = block.tempo;
        Line line;
        CoreLog::info (withLoop (line << "ALIGNED START: DAW bar=" << Line::fixed (block.ppq / 4.0, 2) << " beat="
                                      << Line::fixed (block.barPhase, 2) << " "));
    }
    else if (++waitLogCount % 100 == 0)
    {
        logDebug ([&] { return Line() << "WAITING FOR BAR: DAW bar=" << Line::fixed (block.ppq / 4.0, 2) << " beat=" << Line::fixed (block.barPhase, 2); });
    }
}

void OrvantisAudioProcessor::startPendingGeneration (const BlockPosition& block, bool loopRestarted, juce::MidiBuffer& midiMessages)
{
    if (liveModeEnabled.load() && pendingGenAlignedPlayback.load())
    {
        pendingGenAlignedPlayback = false;
        genStartImmediately = false;
        genSwitchAtLoopEnd = false;
        CoreLog::info ("LiveMode: suppressed stale pendingGenAlignedPlayback trigger");
    }

    if (! pendingGenAlignedPlayback.load())
        return;

    const bool immediately = genStartImmediately.exchange (false);
    const bool switchAtLoopEnd = genSwitchAtLoopEnd.load();

    const bool start = (switchAtLoopEnd && generationEngine.isPlaying.load())
                           ? loopRestarted
                           : (! block.transportPlaying || immediately || block.atBarLine);
    if (! start)
        return;

    const bool switchedAtLoopEnd = genSwitchAtLoopEnd.exchange (false);

    bool isGroup = false;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        isGroup = ! pendingGeneration.parallelStreams.empty();
    }

    if (isGroup)
    {
        // Built when the group was armed; built here only when that preparation is not there.
        if (! startPreparedGroup())
            startGroupFromStreams();

        {
            const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
            playingGenerationId.clear();
        }
        CoreLog::info ("PARALLEL ALIGNED START");

        // The streams were placed for this block: they sound in it, not one block late.
        renderStreamEngines (block, midiMessages);
    }
    else
    {
        startSingleGeneration (block, switchedAtLoopEnd, midiMessages);
        renderGenerationEngine (block, midiMessages);
    }

    pendingGenAlignedPlayback = false;
}

void OrvantisAudioProcessor::startSingleGeneration (const BlockPosition& block, bool switchedAtLoopEnd, juce::MidiBuffer& midiMessages)
{
    double tempo = 120.0, loopSeconds = 0.0, rate = 0.0;
    int slot = -1;
    juce::String id;
    const double current = currentSampleRate.load();

    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        LiveLoopMerger::convertRate (pendingGeneration.midi, pendingGeneration.sampleRate, current, startScratch);
        tempo = pendingGeneration.tempo;
        loopSeconds = pendingGeneration.loopLengthSeconds;
        slot = pendingGeneration.targetSlot;
        rate = pendingGeneration.sampleRate;
        id = pendingGeneration.generationId;
    }
    juce::ignoreUnused (rate);

    releaseOldDestination (generationTargetSlot.load(), slot, midiMessages, block.numSamples);

    generationTargetSlot = slot;
    generationEngine.playWithLoopRegion (startScratch, 0.0, loopSeconds, tempo, block.tempo);

    const double sr = current;
    const double scale = generationEngine.tempoScale.load();
    lastGenPpq = block.ppq;

    if (switchedAtLoopEnd)
    {
        CoreLog::info ("GEN SYNC: loop-end switch, start from beginning");
    }
    else if (playBothEnabled.load() && masterEngine.isPlaying.load() && loopSeconds > 0.0)
    {
        const double masterSamples = (double) juce::jmax<juce::int64> (0, masterEngine.currentSamplePosition.load()
                                                                              - juce::jmax (0, masterEngine.lastBlockSize.load()));
        const double t = LoopPlacement::followMaster (masterSamples / usableRate (masterEngine.sampleRate.load()), loopSeconds, scale);
        generationEngine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        CoreLog::info (Line() << "GEN SYNC: follow Master at " << Line::fixed (t, 2) << "s");
    }
    else if (! playBothEnabled.load() && loopSeconds > 0.0 && block.transportPlaying)
    {
        const double t = LoopPlacement::followHost (block.ppq, block.hostLoopStart, block.hostLoopEnd, block.hostIsLooping, loopSeconds, tempo);
        generationEngine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        CoreLog::info (Line() << "GEN SYNC: start at " << Line::fixed (t, 2) << "s (DAW ppq=" << Line::fixed (block.ppq, 1) << ")");
    }
    else
    {
        CoreLog::info ("GEN SYNC: start from beginning");
    }

    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    playingGenerationId = id;
}

void OrvantisAudioProcessor::releaseOldDestination (int oldSlot, int newSlot, juce::MidiBuffer& midiMessages, int numSamples)
{
    if (oldSlot == newSlot || ! (generationEngine.isPlaying.load() || generationEngine.hasPendingRelease()))
        return;

    if (isReceiverSlot (oldSlot))
    {
        requestReceiverAllNotesOff (oldSlot);
        return;
    }

    // The old run played to the host: close its notes there before the engine moves on.
    generationEngine.stop();
    generationRender.clear();
    generationEngine.fillNextBlock (generationRender, numSamples, hostTempo.load());
    addEventsInsideBlock (midiMessages, generationRender, juce::jmax (1, numSamples));
}

void OrvantisAudioProcessor::followHostTransport (const BlockPosition& block)
{
    if (syncToDAWEnabled.load())
    {
        const bool generationPlaying = generationEngine.isPlaying.load();
        bool streamsPresent = false;
        {
            const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
            streamsPresent = ! streamEngines.empty();
        }

        if (block.justStopped && (generationPlaying || streamsPresent || pendingGenAlignedPlayback.load()))
        {
            requestReceiverAllNotesOff (generationTargetSlot.load());
            generationEngine.stop();
            {
                const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
                stopAndRemoveAllStreamEnginesLocked();
            }
            pendingGenAlignedPlayback = false;
            genSwitchAtLoopEnd = false;
            {
                const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
                playingGenerationId.clear();
            }
            CoreLog::info ("GEN STOPPED (DAW stopped)");
        }

        if (block.justStarted && ! generationEngine.isPlaying.load() && recordingEngine.state.load() != RecordState::Recording)
        {
            bool empty = false;
            {
                const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
                empty = streamEngines.empty();
            }

            if (empty)
            {
                const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
                if (! pendingGeneration.midi.isEmpty() || ! pendingGeneration.parallelStreams.empty())
                    pendingGenAlignedPlayback = true;
            }
        }

        if (block.transportPlaying)
        {
            const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
            const bool generationNow = generationEngine.isPlaying.load();

            if (generationNow || ! streamEngines.empty())
            {
                const double previous = lastGenPpq.exchange (block.ppq);
                if (previous - 1.0 > block.ppq)
                {
                    generationEngine.setSamplePosition (0);
                    streamEngines.forEach ([] (int, PlaybackEngine& engine) { engine.setSamplePosition (0); });
                    CoreLog::info ("GEN LOOP RESET");
                }
            }
        }

        if (playBothEnabled.load() && block.justStarted && recordingEngine.state.load() != RecordState::Recording
            && ! masterEngine.isPlaying.load())
        {
            bool cached = false;
            {
                const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
                cached = ! pendingAlignedMidi.isEmpty();
            }

            if (cached)
            {
                pendingAlignedPlayback = true;
                CoreLog::info ("REC MIDI AUTO-START on DAW play (cached)");
            }
            else
            {
                // Copied into the phrase's own storage, which the message thread sized.
                double largest = -1.0;
                {
                    const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
                    recordingEngine.copyTakeTo (pendingAlignedMidi);
                    if (! pendingAlignedMidi.isEmpty())
                        largest = (double) pendingAlignedMidi.getLastEventTime();
                }

                if (largest >= 0.0)
                {
                    const double rate = currentSampleRate.load();
                    const double duration = rate > 0.0 ? juce::jmax (0.0, largest / rate) : 0.0;
                    pendingAlignedLoopStart = 0.0;
                    pendingAlignedLoopEnd = duration;
                    pendingAlignedPlayback = true;
                    CoreLog::info (Line() << "REC MIDI AUTO-START on DAW play (from recording, dur=" << Line::fixed (duration, 2) << "s)");
                }
            }
        }

        if (block.justStopped && masterEngine.isPlaying.load())
        {
            masterEngine.stop();
            CoreLog::info ("REC MIDI STOPPED (DAW stopped)");
        }
    }
}

void OrvantisAudioProcessor::logMidiIn (const juce::MidiBuffer& midiMessages)
{
    if (midiMessages.isEmpty())
        return;

    if (++midiLogThrottle % 100 != 1 || ! CoreLog::isDebugEnabled())
        return;

    const int noteOns = countNoteOns (midiMessages);
    if (noteOns > 0)
        CoreLog::debug (Line() << "MIDI IN: " << noteOns << " notes, recording="
                               << (recordingEngine.state.load() == RecordState::Recording ? "YES" : "NO"));
}

void OrvantisAudioProcessor::appendToTake (const juce::MidiBuffer& midiMessages, int numSamples)
{
    if (recordingEngine.state.load() != RecordState::Recording)
        return;

    if (autoRecordGuard.active)
        autoRecordGuard.noteOnsRecorded += countNoteOns (midiMessages);

    // Channel-mode messages (all notes off, all sound off, resets) are not part of a phrase: the
    // engines' closing bursts and a host's panic would otherwise silence every other part each
    // time the take loops.
    takeScratch.clear();
    for (const auto metadata : midiMessages)
        if (! isChannelModeMessage (metadata))
            takeScratch.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    recordingEngine.appendBlock (takeScratch, numSamples);
}

void OrvantisAudioProcessor::emitPreviewNotes (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    previewOutput.clear();

    if (! previewNotes.emit (block.numSamples, previewOutput))
        return;

    addEventsInsideBlock (midiMessages, previewOutput.host, block.numSamples);

    for (int i = 0; i < previewOutput.numSlotsUsed; ++i)
    {
        const int slot = previewOutput.slotOrder[(size_t) i];
        const auto& events = previewOutput.slots[(size_t) slot];
        if (! events.isEmpty())
            receiverRegistry.sendMidi (slot, events, block.sequence);
    }
}

//==============================================================================
// Bar-aligned starts.

void OrvantisAudioProcessor::requestAlignedPlayback (const juce::MidiBuffer& midi, double loopLengthSeconds, double)
{
    {
        const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
        // Copied into the buffer's own storage, so it keeps the room the audio thread copies into.
        if (&midi != &pendingAlignedMidi)
        {
            pendingAlignedMidi.data.clearQuick();
            pendingAlignedMidi.data.addArray (midi.data);
        }
    }

    pendingAlignedLoopStart = 0.0;
    pendingAlignedLoopEnd = loopLengthSeconds;
    pendingAlignedPlayback = true;

    if (playBothEnabled.load() && ! generationEngine.isPlaying.load() && ! liveModeEnabled.load())
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        if (! pendingGeneration.midi.isEmpty())
            pendingGenAlignedPlayback = true;
    }
}

void OrvantisAudioProcessor::armGenerationForSync (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds,
                                                   const juce::String& generationId, int targetSlot, double sourceSampleRate)
{
    double rate = sourceSampleRate;
    if (! (rate > 0.0))
        if (const auto* stored = generationManager.findGeneration (generationId))
            rate = stored->getEffectiveSampleRate();

    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);

        if (&midi != &pendingGeneration.midi)
            pendingGeneration.midi = midi;

        pendingGeneration.tempo = tempo;
        pendingGeneration.loopLengthSeconds = loopLengthSeconds;
        pendingGeneration.generationId = generationId;
        pendingGeneration.targetSlot = targetSlot;
        pendingGeneration.sampleRate = rate;
        pendingGeneration.parallelStreams.clear();
        armedGenerationId = generationId;
    }

    discardPreparedGroup();

    // Written after the lock is released: the audio block waits for that lock, never for the file.
    CoreLog::info ("GEN ARMED: " + firstCharacters (generationId, 8));
}

void OrvantisAudioProcessor::armParallelGroupForSync (const std::vector<Stream>& streams, double tempo, double windowSeconds)
{
    auto prepared = prepareGroup (streams, tempo, windowSeconds, currentSampleRate.load());
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        ++groupArmSerial;
        std::swap (preparedGroup, prepared);
        pendingGeneration.parallelStreams = streams;
        pendingGeneration.tempo = tempo;
        pendingGeneration.loopLengthSeconds = windowSeconds;
        pendingGeneration.sampleRate = currentSampleRate.load();
        pendingGeneration.midi.clear();
        pendingGeneration.generationId.clear();
    }

    pendingGenAlignedPlayback = true;
}

void OrvantisAudioProcessor::clearPendingGeneration()
{
    discardPreparedGroup();

    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    pendingGeneration.midi.clear();
    pendingGeneration.parallelStreams.clear();
    pendingGeneration.generationId.clear();
    armedGenerationId.clear();
    playingGenerationId.clear();
    genSwitchAtLoopEnd = false;
}

void OrvantisAudioProcessor::stopMasterPhrase()
{
    masterEngine.stop();
    pendingAlignedPlayback = false;
    masterNeedsBarResync = false;
    resyncPending = false;
}

juce::String OrvantisAudioProcessor::getArmedGenerationId() const
{
    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    return armedGenerationId;
}

juce::String OrvantisAudioProcessor::getPlayingGenerationId() const
{
    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    return playingGenerationId;
}

//==============================================================================
// Preview notes.

void OrvantisAudioProcessor::previewMidiNote (int note, juce::uint8 velocity, int slot)
{
    previewNotes.queue (note, velocity, slot, currentSampleRate.load());
}

void OrvantisAudioProcessor::clearPreviewNotes()
{
    previewNotes.clear();
}

//==============================================================================
// Stream engines.

void OrvantisAudioProcessor::requestReceiverAllNotesOff (int slot)
{
    if (isReceiverSlot (slot))
        receiverRegistry.requestAllNotesOff (slot);
}

void OrvantisAudioProcessor::stopStreamEngine (int slot, PlaybackEngine& engine)
{
    engine.stop();
    requestReceiverAllNotesOff (slot);
}

std::unique_ptr<PlaybackEngine> OrvantisAudioProcessor::makeStreamEngine() const
{
    auto engine = std::make_unique<PlaybackEngine>();
    engine->sampleRate = usableRate (currentSampleRate.load());
    engine->looping = true;
    return engine;
}

std::unique_ptr<PlaybackEngine> OrvantisAudioProcessor::makeLoadedStreamEngine (const juce::MidiBuffer& midi, double tempo,
                                                                              double windowSeconds) const
{
    auto engine = makeStreamEngine();
    if (windowSeconds > 0.0)
        engine->playWithLoopRegion (midi, 0.0, windowSeconds, tempo, hostTempo.load());
    else
        engine->play (midi, tempo, hostTempo.load());
    return engine;
}

void OrvantisAudioProcessor::retireEngineLocked (int slot, std::unique_ptr<PlaybackEngine> engine)
{
    if (engine == nullptr)
        return;

    for (auto& retired : retiredEngines)
    {
        if (retired.engine == nullptr)
        {
            retired.engine = std::move (engine);
            retired.releaseToHost = slot < 0 && retired.engine->hasPendingRelease();
            retiredEnginesPending = ! retired.releaseToHost;
            return;
        }
    }

    // No room left to hand it over: release it here.
    engine.reset();
}

void OrvantisAudioProcessor::stopAndRemoveAllStreamEnginesLocked()
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        if (auto* engine = streamEngines.get (slot))
        {
            stopStreamEngine (slot, *engine);
            retireEngineLocked (slot, streamEngines.take (slot));
        }
    }
}

void OrvantisAudioProcessor::releaseRetiredEngines()
{
    std::array<std::unique_ptr<PlaybackEngine>, maxRetiredEngines> released;
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        for (size_t i = 0; i < retiredEngines.size(); ++i)
            if (retiredEngines[i].engine != nullptr && ! retiredEngines[i].releaseToHost)
                released[i] = std::move (retiredEngines[i].engine);
    }
}

//==============================================================================
// The armed group's engines. They are built with their runs loaded when the group is armed (and
// again after each start, for the next one), so the audio thread only swaps them in at the bar.

OrvantisAudioProcessor::PreparedGroup OrvantisAudioProcessor::prepareGroup (const std::vector<Stream>& streams, double tempo,
                                                                           double windowSeconds, double streamsRate) const
{
    PreparedGroup group;
    group.numStreams = (int) streams.size();
    group.sampleRate = usableRate (currentSampleRate.load());

    const bool convert = streamsRate > 0.0 && std::abs (streamsRate - currentSampleRate.load()) > 1.0e-9;
    juce::MidiBuffer converted;

    // A later stream to the same destination replaces the earlier one, as at a start.
    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        if (convert)
            LiveLoopMerger::convertRate (midi, streamsRate, currentSampleRate.load(), converted);

        group.engines[(size_t) tableIndex (slot)] = makeLoadedStreamEngine (convert ? converted : midi, tempo, windowSeconds);
    }

    group.ready = true;
    return group;
}

void OrvantisAudioProcessor::prepareArmedGroupAgain()
{
    std::vector<Stream> streams;
    double tempo = 120.0, window = 0.0, rate = 0.0;
    juce::uint64 serial = 0;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        const bool current = preparedGroup.ready && std::abs (preparedGroup.sampleRate - usableRate (currentSampleRate.load())) <= 1.0e-9;
        if (current || pendingGeneration.parallelStreams.empty())
            return;

        streams = pendingGeneration.parallelStreams;
        tempo = pendingGeneration.tempo;
        window = pendingGeneration.loopLengthSeconds;
        rate = pendingGeneration.sampleRate;
        serial = groupArmSerial;
    }

    auto prepared = prepareGroup (streams, tempo, window, rate);
    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    if (serial == groupArmSerial && ! pendingGeneration.parallelStreams.empty())
        std::swap (preparedGroup, prepared);
}

void OrvantisAudioProcessor::discardPreparedGroup()
{
    PreparedGroup discarded;
    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    ++groupArmSerial;
    std::swap (preparedGroup, discarded);
}

bool OrvantisAudioProcessor::startPreparedGroup()
{
    PreparedGroup group;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        // Engines built at another rate than the processor's now are built again at the start.
        const bool sameRate = std::abs (preparedGroup.sampleRate - usableRate (currentSampleRate.load())) <= 1.0e-9;
        if (! preparedGroup.ready || ! sameRate)
            return false;

        std::swap (group, preparedGroup);
    }

    // The next start of this group (the host playing again) gets engines of its own.
    groupPreparationNeeded = true;

    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        stopAndRemoveAllStreamEnginesLocked();
    }

    stopPlayback();

    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        auto& engine = group.engines[(size_t) tableIndex (slot)];
        if (engine == nullptr)
            continue;

        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        retireEngineLocked (slot, streamEngines.exchange (slot, std::move (engine)));
    }

    CoreLog::info (Line() << "Started parallel playback with " << group.numStreams << " streams");
    return true;
}

void OrvantisAudioProcessor::startGroupFromStreams()
{
    std::vector<Stream> streams;
    double tempo = 120.0, window = 0.0, rate = 0.0;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        streams = pendingGeneration.parallelStreams;
        tempo = pendingGeneration.tempo;
        window = pendingGeneration.loopLengthSeconds;
        rate = pendingGeneration.sampleRate;
    }

    const double current = currentSampleRate.load();
    if (rate > 0.0 && std::abs (rate - current) > 1.0e-9)
        for (auto& stream : streams)
        {
            juce::MidiBuffer converted;
            LiveLoopMerger::convertRate (stream.first, rate, current, converted);
            stream.first.swapWith (converted);
        }

    playGenerationsParallel (streams, tempo, window);
    groupPreparationNeeded = true;
}

void OrvantisAudioProcessor::playGenerationsParallel (const std::vector<Stream>& streams, double tempo, double windowSeconds)
{
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        stopAndRemoveAllStreamEnginesLocked();
    }

    stopPlayback();

    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        auto engine = makeLoadedStreamEngine (midi, tempo, windowSeconds);
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        retireEngineLocked (slot, streamEngines.exchange (slot, std::move (engine)));
    }

    CoreLog::info (Line() << "Started parallel playback with " << (int) streams.size() << " streams");
}

void OrvantisAudioProcessor::stopPlayback()
{
    requestReceiverAllNotesOff (generationTargetSlot.load());
    if (generationEngine.isPlaying.load())
        generationEngine.stop();

    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        stopAndRemoveAllStreamEnginesLocked();
    }

    clearLiveClips();

    pendingGenAlignedPlayback = false;
    genSwitchAtLoopEnd = false;
    generationTargetSlot = -1;

    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    playingGenerationId.clear();
}

void OrvantisAudioProcessor::stopAllParallelPlayback()
{
    const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
    stopAndRemoveAllStreamEnginesLocked();
}

void OrvantisAudioProcessor::clearLiveClips()
{
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);

    // The clips are released on the message thread: this may run on the audio thread.
    if (retiredLiveClips.empty())
        std::swap (retiredLiveClips, liveClips);
    else
        liveClips.clear();
}

//==============================================================================
// Live mode.

void OrvantisAudioProcessor::setLiveModeEnabled (bool enabled)
{
    if (liveModeEnabled.exchange (enabled) == enabled)
        return;

    if (enabled)
    {
        stopPlayback();
        clearPendingGeneration();
        return;
    }

    clearLiveClips();
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        barRebuildQueue.fill (false);
    }
    {
        const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
        sampleRebuildQueue.fill (-1);
    }
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
        discardPreparedRebuild (slot);
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        stopAndRemoveAllStreamEnginesLocked();
    }
}

void OrvantisAudioProcessor::setLiveClip (const LiveClipState& clip)
{
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        liveClips[clip.generationId] = clip;
    }

    rebuildLiveEngineForSlot (clip.slot, false);
}

void OrvantisAudioProcessor::removeLiveClip (const juce::String& generationId)
{
    int slot = 0;
    bool erased = false;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        const auto found = liveClips.find (generationId);
        if (found != liveClips.end())
        {
            slot = found->second.slot;
            liveClips.erase (found);
            erased = true;
        }
    }

    if (erased)
        rebuildLiveEngineForSlot (slot, false);
}

bool OrvantisAudioProcessor::isLiveClipPlaying (const juce::String& generationId) const
{
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);
    return liveClips.find (generationId) != liveClips.end();
}

void OrvantisAudioProcessor::removeFromRebuildQueues (int slot)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        barRebuildQueue[(size_t) tableIndex (slot)] = false;
    }
    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
    sampleRebuildQueue[(size_t) tableIndex (slot)] = -1;
}

bool OrvantisAudioProcessor::isInRebuildQueue (int slot) const
{
    if (! StreamEngineTable::isValidSlot (slot))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        if (barRebuildQueue[(size_t) tableIndex (slot)])
            return true;
    }
    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
    return sampleRebuildQueue[(size_t) tableIndex (slot)] >= 0;
}

void OrvantisAudioProcessor::rebuildLiveEngineForSlot (int slot, bool immediate)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    std::vector<LiveClipState> clips;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        for (const auto& [id, clip] : liveClips)
            if (clip.slot == slot)
                clips.push_back (clip);
    }

    if (clips.empty())
    {
        emptyLiveSlot (slot);
        return;
    }

    const double rate = usableRate (currentSampleRate.load());
    const double hostBpm = hostTempo.load();

    bool slotPlaying = false;
    bool otherPlaying = false;
    juce::int64 otherPosition = 0;
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        auto* own = streamEngines.get (slot);
        slotPlaying = own != nullptr && own->isPlaying.load();

        streamEngines.forEach ([&] (int other, PlaybackEngine& engine)
        {
            if (! otherPlaying && other != slot && engine.isPlaying.load())
            {
                otherPlaying = true;
                otherPosition = engine.currentSamplePosition.load();
            }
        });
    }

    if (! immediate && ! slotPlaying)
    {
        if (syncToDAWEnabled.load() && hostIsPlaying.load())
        {
            storePreparedRebuild (slot, prepareRebuild (clips));
            {
                const juce::SpinLock::ScopedLockType lock (barRebuildLock);
                barRebuildQueue[(size_t) tableIndex (slot)] = true;
            }
            CoreLog::info (Line() << "LiveMode: slot " << slot << " queued for next bar (DAW Sync)");
            return;
        }

        const double sampleRate = currentSampleRate.load();
        if (otherPlaying && sampleRate > 0.0 && hostBpm > 0.0)
        {
            const auto bar = std::llround ((60.0 / hostBpm) * 4.0 * sampleRate);
            if (bar > 0)
            {
                const auto now = runningSampleCount.load();
                const auto phase = ((otherPosition % bar) + bar) % bar;
                const auto target = now + bar - phase;
                storePreparedRebuild (slot, prepareRebuild (clips));
                {
                    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
                    sampleRebuildQueue[(size_t) tableIndex (slot)] = target;
                }
                CoreLog::info (Line() << "LiveMode: slot " << slot << " phase-align queued, defer "
                                      << Line::fixed ((double) (bar - phase) / sampleRate, 3) << "s");
                return;
            }
        }
    }

    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip.midi, clip.loopLengthSeconds, clip.sampleRate });

    auto merged = LiveLoopMerger::merge (sources, rate);
    if (merged.windowSeconds <= 0.0)
        return;

    const double tempo = clips.front().tempo;
    const double window = merged.windowSeconds;
    juce::int64 preserved = 0;

    bool hasEngine = false;
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        hasEngine = streamEngines.get (slot) != nullptr;
    }

    if (! hasEngine)
    {
        // A new engine is built and started before it goes into the table.
        auto fresh = makeStreamEngine();
        fresh->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);

        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        retireEngineLocked (slot, streamEngines.exchange (slot, std::move (fresh)));
    }
    else
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        if (auto* engine = streamEngines.get (slot))
        {
            const auto windowSamples = std::llround (window * rate);
            const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

            if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= window)
                preserved = engine->currentSamplePosition.load() % windowSamples;

            engine->looping = true;
            engine->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);
            if (preserved > 0)
                engine->setSamplePosition (preserved);
        }
    }

    CoreLog::info (Line() << "LiveMode: slot " << slot << " rebuilt with " << (int) clips.size()
                          << " clips, window=" << Line::fixed (window, 2) << "s tempo=" << Line::fixed (tempo, 1)
                          << " preservedPos=" << preserved);
}

//==============================================================================
// Queued rebuilds. A rebuild queued for a bar line or a sample position is merged and loaded into
// an engine when it is queued; when it comes due the audio thread swaps that engine in (or lets
// the slot's playing engine take over its run, keeping the phase) and hands the replaced one back
// for release.

int OrvantisAudioProcessor::countLiveClipsForSlot (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);
    int count = 0;
    for (const auto& entry : liveClips)
        count += entry.second.slot == slot ? 1 : 0;
    return count;
}

void OrvantisAudioProcessor::emptyLiveSlot (int slot)
{
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        if (auto* engine = streamEngines.get (slot))
        {
            stopStreamEngine (slot, *engine);
            retireEngineLocked (slot, streamEngines.take (slot));
        }
    }
    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);
    CoreLog::info (Line() << "LiveMode: slot " << slot << " emptied, engine stopped");
}

OrvantisAudioProcessor::PreparedRebuild OrvantisAudioProcessor::prepareRebuild (const std::vector<LiveClipState>& clips) const
{
    PreparedRebuild prepared;
    prepared.ready = true;
    prepared.numClips = (int) clips.size();

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip.midi, clip.loopLengthSeconds, clip.sampleRate });

    const auto merged = LiveLoopMerger::merge (sources, usableRate (currentSampleRate.load()));
    if (merged.windowSeconds <= 0.0 || clips.empty())
        return prepared;

    prepared.windowSeconds = merged.windowSeconds;
    prepared.tempo = clips.front().tempo;
    prepared.engine = makeStreamEngine();
    prepared.engine->playWithLoopRegion (merged.midi, 0.0, prepared.windowSeconds, prepared.tempo, hostTempo.load());
    return prepared;
}

void OrvantisAudioProcessor::storePreparedRebuild (int slot, PreparedRebuild prepared)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
    std::swap (preparedRebuilds[(size_t) tableIndex (slot)], prepared);
}

void OrvantisAudioProcessor::discardPreparedRebuild (int slot)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    PreparedRebuild discarded;
    {
        const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
        std::swap (preparedRebuilds[(size_t) tableIndex (slot)], discarded);
    }

    // Handed back rather than released: this may run on the audio thread.
    if (discarded.engine != nullptr)
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        retireEngineLocked (slot, std::move (discarded.engine));
    }
}

void OrvantisAudioProcessor::serveQueuedRebuild (int slot)
{
    PreparedRebuild prepared;
    {
        const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
        std::swap (prepared, preparedRebuilds[(size_t) tableIndex (slot)]);
    }

    if (! prepared.ready || ! swapInPreparedRebuild (slot, prepared))
        rebuildLiveEngineForSlot (slot, true);

    if (prepared.engine != nullptr)
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        retireEngineLocked (slot, std::move (prepared.engine));
    }
}

bool OrvantisAudioProcessor::swapInPreparedRebuild (int slot, PreparedRebuild& prepared)
{
    const int numClips = countLiveClipsForSlot (slot);
    if (numClips == 0)
    {
        emptyLiveSlot (slot);
        return true;
    }

    // Built at another rate than the processor's now: built again here instead.
    const double rate = usableRate (currentSampleRate.load());
    if (prepared.engine != nullptr && std::abs (prepared.engine->sampleRate.load() - rate) > 1.0e-9)
        return false;

    removeFromRebuildQueues (slot);

    // The clips have no loop: nothing plays.
    if (prepared.engine == nullptr)
        return true;

    const double window = prepared.windowSeconds;
    juce::int64 preserved = 0;
    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        if (auto* engine = streamEngines.get (slot))
        {
            if (std::abs (engine->sampleRate.load() - rate) > 1.0e-9)
                return false;

            const auto windowSamples = std::llround (window * rate);
            const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

            if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= window)
                preserved = engine->currentSamplePosition.load() % windowSamples;

            // The playing engine takes the prepared run over, so the notes it holds are closed
            // by its own next render; the prepared engine leaves with the old events.
            engine->adoptRun (*prepared.engine, hostTempo.load());
            if (preserved > 0)
                engine->setSamplePosition (preserved);
        }
        else
        {
            retireEngineLocked (slot, streamEngines.exchange (slot, std::move (prepared.engine)));
        }
    }

    CoreLog::info (Line() << "LiveMode: slot " << slot << " rebuilt with " << numClips
                          << " clips, window=" << Line::fixed (window, 2) << "s tempo=" << Line::fixed (prepared.tempo, 1)
                          << " preservedPos=" << preserved);
    return true;
}

//==============================================================================
// Playhead queries.

int OrvantisAudioProcessor::blocksBehindForSlot (int slot) const
{
    if (slot < 0)
        return 0;

    const auto counter = blockCounter.load();
    juce::uint64 consumed = 0;
    if (const auto* data = receiverRegistry.getData(); data != nullptr && isReceiverSlot (slot))
        consumed = data->slots[slot].readSequence.load();

    if (! isReceiverSlot (slot) || counter == 0 || consumed == 0)
        return 1;

    return (int) juce::jlimit<juce::int64> (0, 2, (juce::int64) counter - (juce::int64) consumed);
}

float OrvantisAudioProcessor::progressForSlot (int slot, const PlaybackEngine& engine) const
{
    return engine.getCurrentProgress (blocksBehindForSlot (slot));
}

double OrvantisAudioProcessor::timeForSlot (int slot, const PlaybackEngine& engine) const
{
    const int behind = blocksBehindForSlot (slot);
    const auto blockSize = juce::jmax (0, engine.lastBlockSize.load());
    const auto position = juce::jmax<juce::int64> (0, engine.currentSamplePosition.load() - (juce::int64) (behind + 1) * blockSize);
    const double scale = engine.tempoScale.load();
    return (double) position / usableRate (engine.sampleRate.load()) / (scale > 0.0 ? scale : 1.0);
}

template <typename Value, typename Measure>
Value OrvantisAudioProcessor::measureFirstPlayingStream (Measure measure) const
{
    // -1: no stream engine plays.
    const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
    Value value = Value (-1);
    bool found = false;

    streamEngines.forEach ([&] (int slot, const PlaybackEngine& engine)
    {
        if (! found && engine.isPlaying.load())
        {
            found = true;
            value = measure (slot, engine);
        }
    });

    return value;
}

float OrvantisAudioProcessor::getParallelPlaybackProgress() const
{
    return measureFirstPlayingStream<float> ([this] (int slot, const PlaybackEngine& engine) { return progressForSlot (slot, engine); });
}

double OrvantisAudioProcessor::getCurrentPlaybackTimeSeconds() const
{
    if (generationEngine.isPlaying.load())
        return timeForSlot (generationTargetSlot.load(), generationEngine);

    return measureFirstPlayingStream<double> ([this] (int slot, const PlaybackEngine& engine) { return timeForSlot (slot, engine); });
}

template <typename Value, typename Measure>
Value OrvantisAudioProcessor::measureLiveClip (const juce::String& generationId, Measure measure) const
{
    // -1: not a live clip (or live mode off); 0: waiting in a rebuild queue for its start.
    if (! liveModeEnabled.load())
        return Value (-1);

    int slot = 0;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        const auto found = liveClips.find (generationId);
        if (found == liveClips.end())
            return Value (-1);
        slot = found->second.slot;
    }

    {
        const juce::SpinLock::ScopedLockType lock (streamEnginesLock);
        if (const auto* engine = streamEngines.get (slot); engine != nullptr && engine->isPlaying.load())
            return measure (slot, *engine);
    }

    return isInRebuildQueue (slot) ? Value (0) : Value (-1);
}

float OrvantisAudioProcessor::getLiveProgressForGenId (const juce::String& generationId) const
{
    return measureLiveClip<float> (generationId, [this] (int slot, const PlaybackEngine& engine) { return progressForSlot (slot, engine); });
}

double OrvantisAudioProcessor::getLivePlaybackTimeForGenId (const juce::String& generationId) const
{
    return measureLiveClip<double> (generationId, [this] (int slot, const PlaybackEngine& engine) { return timeForSlot (slot, engine); });
}

//==============================================================================
// Algorithm requests.

juce::String OrvantisAudioProcessor::createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds)
{
    return requestRunner.createTempMidiFile (midi, loopSeconds);
}

juce::MidiBuffer OrvantisAudioProcessor::loadMidiFileToBuffer (const juce::String& filePath, double bpm)
{
    return requestRunner.loadMidiFileToBuffer (filePath, bpm);
}

void OrvantisAudioProcessor::executeAlgorithmsAsync (const juce::MidiBuffer& inputMidi, const juce::Array<juce::String>& algorithmIds,
                                                     const juce::var& params, std::function<void (juce::Array<Generation>)> onComplete)
{
    requestRunner.executeAlgorithmsAsync (inputMidi, algorithmIds, params, std::move (onComplete));
}

//==============================================================================
// Saved state.

void OrvantisAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginStateCodec::State state;
    state.hasTake = recordingEngine.state.load() == RecordState::Stopped;
    if (state.hasTake)
    {
        state.take = recordingEngine.getTake();
        state.takeTempo = recordingEngine.tempo.load();
    }

    state.padToBar = padToBar.load();
    state.autoRecordOnPlay = autoRecordOnPlay.load();
    state.recordingDuration = recordingDuration.load();
    state.loopStart = loopStart.load();
    state.loopEnd = loopEnd.load();
    state.hasGenerations = true;
    state.generations = generationManager.getGenerations();

    PluginStateCodec::write (state, currentSampleRate.load(), destData);
}

void OrvantisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = PluginStateCodec::read (data, sizeInBytes, currentSampleRate.load());
    if (! restored.has_value())
        return;

    const auto& state = *restored;

    if (state.hasTake)
        recordingEngine.setTake (state.take, state.takeTempo);

    if (state.padToBar.has_value())
        padToBar = *state.padToBar;
    if (state.autoRecordOnPlay.has_value())
        autoRecordOnPlay = *state.autoRecordOnPlay;
    if (state.recordingDuration.has_value())
        recordingDuration = *state.recordingDuration;
    if (state.loopStart.has_value() && state.loopEnd.has_value())
    {
        loopStart = *state.loopStart;
        loopEnd = *state.loopEnd;
    }

    if (! state.hasGenerations)
        return;

    auto generations = state.generations;
    PluginStateCodec::applyCap (generations, GenerationManager::maxGenerations);

    generationManager.getUndoManager().clearUndoHistory();
    CoreLog::info ("Restored " + juce::String (generations.size()) + " generations from state");
    generationManager.restoreGenerations (generations);
}
