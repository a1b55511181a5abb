/*
 * Plays a recorded MIDI take and generated loops from a JUCE plugin, sending notes to the host's
 * MIDI output or to shared receiver slots 0 to 4. Each block reads the transport once, swaps in
 * what has come due, renders the engines, then acts on waiting starts and on host play or stop.
 * The message thread builds buffers and engines ahead and publishes them by swapping under spin
 * locks; the audio thread copies or moves them in and hands replaced engines back. Atomic flags
 * carry requests between the threads, and a ticker answers those meant for the message thread.
 * Routing to a receiver requires that slot's writer claim.
 */
#include "core/PluginProcessor.h"
#include "core/TimingLimits.h"

#include "algorithms/BuiltInAlgorithms.h"
#include "core/BarGrid.h"
#include "settings/OVLogger.h"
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
// Sets how soon the message thread notices work the audio thread asked for, such as a group or
// live rebuild that must be built again. A start waiting for such work is therefore held up by
// about one tick plus the time to build it.
constexpr int tickerIntervalMs = 25;
// Used twice: as the room given to the render buffers in the constructor, and as the margin added
// to the master phrase's storage so that a growing take doesn't force a new allocation at each
// tick.
constexpr int scratchBytes = 16384;
constexpr int backgroundJobDeadlineMs = 10000;

// Throttles of block log lines, counted over every instance in the process.
std::atomic<int> waitLogCount { 0 };

// Zero, negative, infinite and NaN rates all become 44100; NaN fails the first comparison.
// Engines, prepared groups and prepared rebuilds take their rate through here, so the later
// comparisons between an engine's rate and the processor's compare like with like.
double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : defaultSampleRate;
}

bool isReceiverSlot (int slot) noexcept
{
    return slot >= 0 && slot <= 4;
}

// Turns a slot number into an array position, with firstSlot landing on 0. Callers either loop
// from firstSlot to lastSlot or check isValidSlot first, because a negative result cast to size_t
// would index far outside the arrays.
int tableIndex (int slot) noexcept
{
    return slot - StreamEngineTable::firstSlot;
}

// The mask drops the channel bits, so the message is recognised on all 16 channels: status 0xb3
// with data byte 123 matches just as 0xb0 does. The length check comes first because shorter
// messages have no second byte to read.
bool isControlChange123 (const juce::MidiMessageMetadata& metadata) noexcept
{
    return metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] == 123;
}

/** Adds the events of `source` that lie inside a block of `numSamples`. */
void addEventsInsideBlock (juce::MidiBuffer& destination, const juce::MidiBuffer& source, int numSamples)
{
    // Events outside the block are dropped, not moved to its edge. With 512 samples, position 511
    // is kept and 512 is not; with zero samples nothing is added.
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
    if (OVLogger::isDebugEnabled())
        OVLogger::getInstance()->logDebug (makeLine());
}
} // namespace

// Static, so the instances in one process share the value. Zero means that no sync has happened
// yet, and resyncMasterToBars then skips its tempo comparison.
std::atomic<double> OrvantisAudioProcessor::lastSyncedTempo { 0.0 };

//==============================================================================
OrvantisAudioProcessor::OrvantisAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The array must be filled with -1 because 0 is a valid target: a zero would satisfy the due
    // test in serveLiveRebuilds and count as a queued rebuild.
    for (auto& target : sampleRebuildQueue)
        target = -1;

    // Room is made here so that the audio thread can clear and refill these buffers without
    // growing them, as long as a block's events fit in it.
    generationRender.ensureSize (scratchBytes);
    generationToSlot.ensureSize (scratchBytes);
    streamRender.ensureSize (scratchBytes);
    pendingAlignedMidi.ensureSize (scratchBytes);

    writeStartupLines();

    formatManager.registerBasicFormats();

    algorithmManager = std::make_unique<AlgorithmManager>();
    registerBuiltInAlgorithms (*algorithmManager);

    // The callback can arrive on the audio thread as well as the message thread, so what it calls
    // must not allocate or post messages there. The destructor detaches it again because it
    // captures this processor.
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

    // The ticker goes before the pending update is cancelled. One of its ticks may call
    // triggerAsyncUpdate, which would otherwise post a new update after the cancel and reach an
    // object being destroyed.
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

    OVLogger::getInstance()->logInfo (StartupReport::pluginLine (hostType.getHostDescription(),
                                              StartupReport::hostVersionFromPath (hostPath),
                                              getWrapperTypeDescription (wrapperType)));
    OVLogger::getInstance()->logInfo (StartupReport::systemLineForThisMachine());
}

//==============================================================================
void OrvantisAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const double rate = usableRate (sampleRate);

    // The new rate is published before the armed material is converted below, since
    // prepareArmedGroupAgain compares the prepared group's rate with currentSampleRate to decide
    // whether it must be built again.
    currentSampleRate = rate;
    generationEngine.sampleRate = rate;
    masterEngine.sampleRate = rate;

    previewNotes.prepare();

    // An armed generation and an armed group's engines are made for the rate the blocks will run at.
    convertArmedGenerationToRate (rate);
    prepareArmedGroupAgain();

    OVLogger::getInstance()->logInfo ("PluginProcessor::prepareToPlay sampleRate=" + juce::String (rate)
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
    autoRecorder.setEnabled (enabled);
}

// A starting take first silences everything else, because engine notes bound for the host share
// the buffer that is recorded. Clearing pendingAlignedPlayback also keeps a phrase still waiting
// for its bar line from starting inside the take. The state is stored before the update is
// requested, so the listener reads the new value.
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

// Reads the state at delivery time. Several changes between two deliveries therefore reach the
// listener as one call carrying the latest state, and intermediate states may not be reported.
void OrvantisAudioProcessor::handleAsyncUpdate()
{
    if (onRecordStateChanged)
        onRecordStateChanged ((RecordState) lastRecordState.load());
}

std::int32_t OrvantisAudioProcessor::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    // With no bridge, the caller gets a null object and a nonzero result, so a failed query leaves
    // no stale pointer behind.
    if (hostControl != nullptr)
        return hostControl->queryInterface (interfaceId, object);

    *object = nullptr;
    return -1;
}

void OrvantisAudioProcessor::resetInputCapture()
{
    inputWaveformVisible = false;
    capturedInputSamples = 0;
    // The thumbnail is reset by the next tick on the message thread; here just the request is
    // left.
    thumbnailResetPending = true;
}

void OrvantisAudioProcessor::onPreviousTakeKept()
{
    // Sets the reported state directly, without a state change from the recording engine, so the
    // listener is told that the machine is stopped once the earlier take has been kept.
    lastRecordState = (int) RecordState::Stopped;
    requestRecordStateUpdate();
}

// Does the work the audio thread must not do: posting messages, building engines and freeing
// memory. Each request flag is taken with exchange before its work starts, so a request raised
// while the work runs stays set for the next tick and isn't lost.
void OrvantisAudioProcessor::onMessageThreadTick()
{
    if (recordStateUpdatePending.exchange (false))
        triggerAsyncUpdate();

    if (thumbnailResetPending.exchange (false))
    {
        const double rate = currentSampleRate.load();
        thumbnail.reset (1, rate > 0.0 ? rate : 48000.0, 0);
    }

    // Retired engines are destroyed here, and room for later ones is then reserved again. The
    // audio thread can so hand an engine back without growing the list.
    if (streamSet.takeReleaseRequest())
        streamSet.releaseRetired();
    streamSet.reserveRetiredRoom();

    if (groupPreparationNeeded.exchange (false))
        prepareArmedGroupAgain();

    prepareWantedRebuilds();
    keepMasterPhraseRoomForTake();
    releaseIdleReceiverSlots();

    // Released after the lock: the audio thread may be waiting for it.
    RetiredLiveClips released;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        std::swap (released, retiredLiveClips);
    }
}

//==============================================================================
// The audio block.

void OrvantisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;
    const OVLogger::ScopedRealtimeContext realtime;

    const int numSamples = buffer.getNumSamples();
    auto block = transport.read (getPlayHead(), numSamples);
    // Ring resets asked for elsewhere are carried out before anything renders, so a reset can't
    // wipe events that this same block is about to write.
    ringResets.serve (receiverRegistry);

    // Rebuilds come before renderStreamEngines, so an engine swapped in now sounds in this block.
    // Bar resync likewise comes before the master engine renders at the end of the block.
    serveLiveRebuilds (block);
    autoRecorder.followTransport (block, currentSampleRate.load());
    resyncMasterToBars (block);

    // With no audio input the loop starts at channel 0 and silences the whole output; the plugin's
    // own contribution is MIDI.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    renderGenerationEngine (block, midiMessages);
    renderStreamEngines (block, midiMessages);
    answerHostAllNotesOff (midiMessages);

    startPendingMasterPhrase (block);
    // The restart flag is consumed in each block, even when no generation waits. Left standing, a
    // restart from an earlier pass would make a later loop-end switch fire at once instead of at
    // the next loop end.
    startPendingGeneration (block, generationEngine.loopRestarted.exchange (false), midiMessages);
    followHostTransport (block);

    // The block is recorded before the master engine and the preview notes write into it, so
    // neither ends up in the take. Host-bound output of the generation and stream engines is
    // already in the buffer at this point, so a clean take relies on onRecordingStateChanged
    // having stopped them.
    autoRecorder.logIncomingMidi (midiMessages);
    autoRecorder.appendBlock (midiMessages, numSamples);

    // Comes after startPendingMasterPhrase and followHostTransport, so a phrase started or stopped
    // in this block is rendered accordingly in the same block.
    masterEngine.fillNextBlock (midiMessages, numSamples, block.tempo);

    emitPreviewNotes (block, midiMessages);
}

void OrvantisAudioProcessor::serveLiveRebuilds (const BlockPosition& block)
{
    // Due slots are gathered under the queue's lock and served after its release. Serving a slot
    // ends in removeFromRebuildQueues, which takes the same spin lock; as that lock isn't
    // recursive, serving inside the scope would hang the audio thread.
    std::array<int, StreamEngineTable::numSlots> due {};
    int numDue = 0;

    if (liveModeEnabled.load())
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        // With the host stopped no bar line will come, so queued slots are served at once. While
        // it plays, they wait until the block begins within the tolerance after a bar line.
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

    // Slots that came due without a usable engine are tried again here in later blocks, whatever
    // the bar position, as soon as the message thread has prepared them.
    if (liveModeEnabled.load())
        serveRebuildsThatWaited();

    // fetch_add returns the old total, so the block length is added once more to get the count at
    // the end of this block. With 1000 samples so far and a block of 512 the result is 1512, and a
    // target of 1500 is served now, from the start of this block. The count runs on outside live
    // mode too.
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

// Keeps a playing master phrase on the host's bars in two steps. A tempo change, or a host start
// away from a bar line, sets resyncPending; the next block at a bar line then rewinds the phrase
// to sample 0 and records the tempo it was synced at.
void OrvantisAudioProcessor::resyncMasterToBars (const BlockPosition& block)
{
    const double tempo = block.tempo;
    const bool masterPlaying = masterEngine.isPlaying.load();
    const double synced = lastSyncedTempo.load();

    // A difference of up to 0.5 BPM from the last synced tempo is ignored: going from 120.0 to
    // 120.4 does nothing, going to 121.0 schedules a resync. The check on resyncPending keeps the
    // change from being scheduled and logged again in each block until the bar arrives.
    if (masterPlaying && block.transportPlaying && ! resyncPending.load() && synced > 0.0 && std::abs (tempo - synced) > 0.5)
    {
        resyncPending = true;
        logDebug ([&] { return Line() << "TEMPO CHANGE DETECTED: " << Line::fixed (synced, 1) << " -> " << Line::fixed (tempo, 1)
                                      << " BPM - scheduling re-sync"; });
    }

    // Applies to a phrase that began while the host was stopped and so has no relation to its bars
    // yet. If the host starts on a bar line the phrase is rewound right away; otherwise it plays
    // on until the next one.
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

// Sends the run to a receiver's ring or straight into the host buffer, depending on the target
// slot. A stopped engine that still has notes to close is rendered once more through the host
// branch; receivers get their note-offs by flag instead.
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
            sendToReceiver (slot, generationToSlot, block.sequence);
    }
    else if (generationEngine.isPlaying.load() || generationEngine.hasPendingRelease())
    {
        generationEngine.fillNextBlock (midiMessages, block.numSamples, block.tempo);
    }
}

void OrvantisAudioProcessor::renderStreamEngines (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    {
        // The lock is held for the whole pass, so no engine can be installed or removed while it
        // renders. Inside the lambda, return merely skips to the next engine. The scratch buffer
        // is shared by the slots and must be cleared for each.
        auto engines = streamSet.lock();

        engines.forEach ([&] (int slot, PlaybackEngine& engine)
        {
            if (! engine.isPlaying.load())
                return;

            streamRender.clear();
            engine.fillNextBlock (streamRender, block.numSamples, block.tempo);

            if (streamRender.isEmpty())
                return;

            if (slot >= 0)
                sendToReceiver (slot, streamRender, block.sequence);
            else
                addEventsInsideBlock (midiMessages, streamRender, block.numSamples);
        });
    }

    // Engines taken off the host output still switch their notes off there.
    streamSet.renderRetiredToHost (streamRender, midiMessages, block.numSamples, block.tempo);
}

void OrvantisAudioProcessor::answerHostAllNotesOff (juce::MidiBuffer& midiMessages)
{
    if (! hostAllNotesOffRequested.exchange (false))
        return;

    // Writes 48 events at sample 0: all sound off, all notes off and sustain pedal up for each of
    // 16 channels. JUCE places an added event after existing ones at the same position, so engine
    // notes already written at sample 0 are cut as well. The exchange above makes one request give
    // one burst.
    for (int channel = 1; channel <= 16; ++channel)
    {
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
    }
}

// Copies the phrase into the engine and leaves pendingAlignedMidi filled. That remaining copy is
// what followHostTransport finds as the cached phrase when the host is started again.
void OrvantisAudioProcessor::startMasterPhrase (double blockTempo)
{
    // The engine's room for the phrase was made when the start was arranged: it only copies.
    const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
    masterEngine.playWithLoopRegion (pendingAlignedMidi, pendingAlignedLoopStart.load(), pendingAlignedLoopEnd.load(),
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

    // No bar line will come from a stopped host, so the phrase starts at once and is marked for
    // alignment when the host begins to play.
    if (! block.transportPlaying)
    {
        startMasterPhrase (block.tempo);
        pendingAlignedPlayback = false;
        masterNeedsBarResync = true;
        Line line;
        OVLogger::getInstance()->logInfo (withLoop (line << "IMMEDIATE START (DAW stopped): "));
    }
    else if (block.atBarLine)
    {
        // Starting on the bar line puts the phrase in sync by itself, so no resync is needed and
        // the current tempo becomes the reference for detecting later changes. The bar number in
        // the log counts four quarter notes to a bar: ppq 10 shows as 2.50.
        startMasterPhrase (block.tempo);
        pendingAlignedPlayback = false;
        masterNeedsBarResync = false;
        lastSyncedTempo = block.tempo;
        Line line;
        OVLogger::getInstance()->logInfo (withLoop (line << "ALIGNED START: DAW bar=" << Line::fixed (block.ppq / 4.0, 2) << " beat="
                                      << Line::fixed (block.barPhase, 2) << " "));
    }
    else if (++waitLogCount % 100 == 0)
    {
        logDebug ([&] { return Line() << "WAITING FOR BAR: DAW bar=" << Line::fixed (block.ppq / 4.0, 2) << " beat=" << Line::fixed (block.barPhase, 2); });
    }
}

void OrvantisAudioProcessor::startPendingGeneration (const BlockPosition& block, bool loopRestarted, juce::MidiBuffer& midiMessages)
{
    // Live mode plays through its own engines, so a start left over from ordinary playback is
    // dropped together with its mode flags; otherwise those flags would colour the first start
    // after live mode ends.
    if (liveModeEnabled.load() && pendingGenAlignedPlayback.load())
    {
        pendingGenAlignedPlayback = false;
        genStartImmediately = false;
        genSwitchAtLoopEnd = false;
        OVLogger::getInstance()->logInfo ("LiveMode: suppressed stale pendingGenAlignedPlayback trigger");
    }

    if (! pendingGenAlignedPlayback.load())
        return;

    const bool immediately = genStartImmediately.exchange (false);
    const bool switchAtLoopEnd = genSwitchAtLoopEnd.load();

    // A loop-end switch waits for the running loop to come round, but only while something is
    // running to wait for. In the other cases the start happens when the host is stopped, when it
    // was asked for at once, or on a bar line.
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
        // Built when the group was armed (and again after each start). When that preparation is
        // missing or was made for another rate, the start waits for the message thread to make
        // it and comes in the first block after.
        if (! startPreparedGroup())
        {
            // Leaving through this return keeps pendingGenAlignedPlayback set, so the next block
            // tries again. genStartImmediately is raised because the right moment has already been
            // reached: without it the retry would wait for a whole further bar.
            groupPreparationNeeded = true;
            genStartImmediately = true;
            return;
        }

        // Zero stands for no single playing generation; a group's streams have no common id, so
        // getPlayingGenerationId returns an empty string for them.
        playingIdSerial = 0;
        OVLogger::getInstance()->logInfo ("PARALLEL ALIGNED START");

        // The streams were placed for this block: they sound in it, not one block late.
        renderStreamEngines (block, midiMessages);
    }
    else
    {
        // The regular render of this block has already run, so the new run is rendered here a
        // second time round; it would otherwise begin one block late.
        startSingleGeneration (block, switchedAtLoopEnd, immediately, midiMessages);
        renderGenerationEngine (block, midiMessages);
    }

    pendingGenAlignedPlayback = false;
}

void OrvantisAudioProcessor::startSingleGeneration (const BlockPosition& block, bool switchedAtLoopEnd, bool immediately,
                                                    juce::MidiBuffer& midiMessages)
{
    double tempo = 120.0, loopSeconds = 0.0;
    int slot = -1;
    const double current = currentSampleRate.load();

    {
        // The target is read once here, to let the old destination go before the engine changes
        // its run, and again below together with the run itself. The second read counts for
        // playback, since the generation may be armed anew between the two locks.
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        slot = pendingGeneration.targetSlot;
    }

    releaseOldDestination (generationTargetSlot.load(), slot, midiMessages, block.numSamples);

    // A direct start begins its receiver's ring afresh, before the engine writes into it.
    if (immediately && isReceiverSlot (slot))
        receiverRegistry.resetRing (slot, false);

    {
        // The run was converted to the processor's rate and the engine's room reserved when it
        // was armed: the start only copies events.
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        tempo = pendingGeneration.tempo;
        loopSeconds = pendingGeneration.loopLengthSeconds;
        slot = pendingGeneration.targetSlot;
        generationTargetSlot = slot;
        generationEngine.playWithLoopRegion (pendingGeneration.playable, 0.0, loopSeconds, tempo, block.tempo);
        playingIdSerial = pendingGeneration.idSerial;
    }

    const double sr = current;
    const double scale = generationEngine.tempoScale.load();
    // Records the host position at the start, so followHostTransport later in this block doesn't
    // mistake the difference from an older position for a jump back and rewind the run.
    lastGenPpq = block.ppq;

    if (switchedAtLoopEnd)
    {
        OVLogger::getInstance()->logInfo ("GEN SYNC: loop-end switch, start from beginning");
    }
    else if (playBothEnabled.load() && masterEngine.isPlaying.load() && loopSeconds > 0.0)
    {
        // Uses the start of the block the master last rendered, not the position it has advanced
        // to, and never goes below 0. A position of 48512 with a block of 512 gives 48000 samples,
        // or 1.0 s at 48 kHz.
        const double masterSamples = (double) juce::jmax<juce::int64> (0, masterEngine.currentSamplePosition.load()
                                                                              - juce::jmax (0, masterEngine.lastBlockSize.load()));
        const double t = LoopPlacement::followMaster (masterSamples / usableRate (masterEngine.sampleRate.load()), loopSeconds, scale);
        generationEngine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: follow Master at " << Line::fixed (t, 2) << "s");
    }
    else if (! playBothEnabled.load() && loopSeconds > 0.0 && block.transportPlaying)
    {
        const double t = LoopPlacement::followHost (block.ppq, block.hostLoopStart, block.hostLoopEnd, block.hostIsLooping, loopSeconds, tempo);
        generationEngine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: start at " << Line::fixed (t, 2) << "s (DAW ppq=" << Line::fixed (block.ppq, 1) << ")");
    }
    else
    {
        OVLogger::getInstance()->logInfo ("GEN SYNC: start from beginning");
    }
}

// Closes the notes of the outgoing run where they sound, before the engine is given a new
// destination. Nothing is needed when the slot stays the same or the engine holds nothing. This
// must run before generationTargetSlot changes, because the old slot's hanging notes can't be
// reached through the new one.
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
    // Treating an empty block as one sample long lets closing notes at position 0 through even
    // when numSamples is 0; the range check would drop them otherwise.
    addEventsInsideBlock (midiMessages, generationRender, juce::jmax (1, numSamples));
}

// Applies host play, stop and loop jumps when DAW sync is on; with sync off it does nothing. It
// runs after the pending starts have been examined, so a start it requests is seen from the next
// block onward.
void OrvantisAudioProcessor::followHostTransport (const BlockPosition& block)
{
    if (syncToDAWEnabled.load())
    {
        const bool generationPlaying = generationEngine.isPlaying.load();
        bool streamsPresent = false;
        {
            auto engines = streamSet.lock();
            streamsPresent = ! engines.empty();
        }

        if (block.justStopped && (generationPlaying || streamsPresent || pendingGenAlignedPlayback.load()))
        {
            requestReceiverAllNotesOff (generationTargetSlot.load());
            generationEngine.stop();
            {
                auto engines = streamSet.lock();
                stopAndRemoveAllStreamEngines (engines);
            }
            pendingGenAlignedPlayback = false;
            genSwitchAtLoopEnd = false;
            playingIdSerial = 0;
            OVLogger::getInstance()->logInfo ("GEN STOPPED (DAW stopped)");
        }

        if (block.justStarted && ! generationEngine.isPlaying.load() && recordingEngine.state.load() != RecordState::Recording)
        {
            bool empty = false;
            {
                // The engine lock is released before pendingGenerationLock is taken, so the two
                // are not held together. An empty table and an idle generation engine mean that
                // the armed material isn't already sounding and may be requested again.
                auto engines = streamSet.lock();
                empty = engines.empty();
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
            auto engines = streamSet.lock();
            const bool generationNow = generationEngine.isPlaying.load();

            if (generationNow || ! engines.empty())
            {
                const double previous = lastGenPpq.exchange (block.ppq);
                // A jump back of more than one quarter note counts as the host looping or being
                // moved: from 16.0 to 0.0 all runs return to their start, from 8.0 to 7.5 nothing
                // happens. The small allowance keeps slight backward steps in the reported
                // position from restarting the loops.
                if (previous - 1.0 > block.ppq)
                {
                    generationEngine.setSamplePosition (0);
                    engines.forEach ([] (int, PlaybackEngine& engine) { engine.setSamplePosition (0); });
                    OVLogger::getInstance()->logInfo ("GEN LOOP RESET");
                }
            }
        }

        // Taken in each synced block, so a wait lasts until the next attempt and is raised again
        // below if the take still doesn't fit. The retry also needs the host to be playing, so
        // stopping it drops the wait.
        const bool autoStartWaited = masterAutoStartWaiting.exchange (false);
        if (playBothEnabled.load() && (block.justStarted || (autoStartWaited && block.transportPlaying))
            && recordingEngine.state.load() != RecordState::Recording && ! masterEngine.isPlaying.load())
        {
            bool cached = false;
            {
                const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
                cached = ! pendingAlignedMidi.isEmpty();
            }

            if (cached)
            {
                pendingAlignedPlayback = true;
                OVLogger::getInstance()->logInfo ("REC MIDI AUTO-START on DAW play (cached)");
            }
            else
            {
                // Copied into the phrase's own storage, which the message thread keeps as large as
                // the take. A take that outgrew it since the message thread's last turn waits a
                // block for the room.
                double largest = -1.0;
                bool fitted = false;
                {
                    const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
                    fitted = recordingEngine.copyTakeToIfItFits (pendingAlignedMidi, masterPhraseRoom.load());
                    if (fitted && ! pendingAlignedMidi.isEmpty())
                        largest = (double) pendingAlignedMidi.getLastEventTime();
                }

                if (! fitted)
                    masterAutoStartWaiting = true;

                if (largest >= 0.0)
                {
                    // The loop runs up to the last event of the take: with that event at sample
                    // 96000 and a rate of 48000 it is 2.0 s long.
                    const double rate = currentSampleRate.load();
                    const double duration = rate > 0.0 ? juce::jmax (0.0, largest / rate) : 0.0;
                    pendingAlignedLoopStart = 0.0;
                    pendingAlignedLoopEnd = duration;
                    pendingAlignedPlayback = true;
                    OVLogger::getInstance()->logInfo (Line() << "REC MIDI AUTO-START on DAW play (from recording, dur=" << Line::fixed (duration, 2) << "s)");
                }
            }
        }

        if (block.justStopped && masterEngine.isPlaying.load())
        {
            masterEngine.stop();
            OVLogger::getInstance()->logInfo ("REC MIDI STOPPED (DAW stopped)");
        }
    }
}

void OrvantisAudioProcessor::emitPreviewNotes (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    // Collects the notes of this block sorted by destination. Only the first numSlotsUsed entries
    // of slotOrder are meaningful, so the slots without previews aren't visited.
    previewOutput.clear();

    if (! previewNotes.emit (block.numSamples, previewOutput))
        return;

    addEventsInsideBlock (midiMessages, previewOutput.host, block.numSamples);

    for (int i = 0; i < previewOutput.numSlotsUsed; ++i)
    {
        const int slot = previewOutput.slotOrder[(size_t) i];
        const auto& events = previewOutput.slots[(size_t) slot];
        if (! events.isEmpty())
            sendToReceiver (slot, events, block.sequence);
    }
}

//==============================================================================
// Bar-aligned starts.

void OrvantisAudioProcessor::requestAlignedPlayback (const juce::MidiBuffer& midi, double loopLengthSeconds, double)
{
    // A caller may pass the stored phrase itself to start it again with another loop length. The
    // copy is then skipped, as the buffer already holds what is needed.
    if (&midi != &pendingAlignedMidi)
    {
        // Made before the lock is taken, with the room the audio thread copies a take into; the
        // replaced phrase leaves with `incoming` after the lock is released.
        juce::MidiBuffer incoming;
        // The room never shrinks here: with 20000 bytes reserved and a phrase of 5000, the new
        // buffer also gets 20000. copyTakeToIfItFits is told this figure, so masterPhraseRoom must
        // not claim more than the buffer really has.
        const int room = juce::jmax (masterPhraseRoom.load(), midi.data.size());
        incoming.ensureSize ((size_t) room);
        incoming.data.addArray (midi.data);
        masterEngine.reserveEvents (midi.getNumEvents());

        const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
        pendingAlignedMidi.swapWith (incoming);
        masterPhraseRoom = room;
    }

    pendingAlignedLoopStart = 0.0;
    pendingAlignedLoopEnd = loopLengthSeconds;
    // Set after the phrase and its loop bounds are in place, because the audio thread acts on this
    // flag alone and may do so immediately.
    pendingAlignedPlayback = true;

    // With play-both on, an armed single generation is started along with the phrase. A generation
    // already playing is left alone, and live mode excludes this path.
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
    // Nothing is armed when the slot's writer claim is refused, and what was armed before stays as
    // it was.
    if (! claimReceiverSlot (targetSlot))
        return;

    double rate = sourceSampleRate;
    // Written as a negated comparison so that NaN falls through to the stored generation's rate
    // too, along with zero and negative values.
    if (! (rate > 0.0))
        if (const auto* stored = generationManager.findGeneration (generationId))
            rate = stored->getEffectiveSampleRate();

    // Built before the lock is taken, so the audio thread never waits for an allocation; the
    // replaced buffers leave with these locals, after it is released.
    juce::MidiBuffer source (midi);
    juce::MidiBuffer playable;
    LiveLoopMerger::convertRate (midi, rate, currentSampleRate.load(), playable);
    generationEngine.reserveEvents (playable.getNumEvents());
    const auto serial = rememberArmedId (generationId);
    std::vector<Stream> droppedStreams;

    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);

        // Both the original events and the converted copy are kept. When the host changes its
        // rate, convertArmedGenerationToRate starts from the original again, so rounding doesn't
        // build up over several changes.
        pendingGeneration.midi.swapWith (source);
        pendingGeneration.playable.swapWith (playable);
        pendingGeneration.tempo = tempo;
        pendingGeneration.loopLengthSeconds = loopLengthSeconds;
        pendingGeneration.idSerial = serial;
        pendingGeneration.targetSlot = targetSlot;
        pendingGeneration.sampleRate = rate;
        pendingGeneration.parallelStreams.swap (droppedStreams);
    }

    // A single generation replaces an armed group, so the group's engines go as well. The call
    // takes pendingGenerationLock itself and must stay outside the scope above.
    discardPreparedGroup();

    // Written after the lock is released: the audio block waits for that lock, never for the file.
    OVLogger::getInstance()->logInfo ("GEN ARMED: " + firstCharacters (generationId, 8));
}

void OrvantisAudioProcessor::armParallelGroupForSync (const std::vector<Stream>& requested, double tempo, double windowSeconds)
{
    auto copied = streamsToClaimedSlots (requested);
    auto prepared = prepareGroup (copied, tempo, windowSeconds, currentSampleRate.load());
    juce::MidiBuffer droppedMidi, droppedPlayable;
    forgetArmedId();
    {
        // Streams, timing and finished engines change within one lock, so the audio thread can't
        // pair one group's engines with another's streams. The raised serial makes
        // prepareArmedGroupAgain throw away an engine set it was still building for the earlier
        // group.
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        ++groupArmSerial;
        std::swap (preparedGroup, prepared);
        pendingGeneration.parallelStreams.swap (copied);
        pendingGeneration.tempo = tempo;
        pendingGeneration.loopLengthSeconds = windowSeconds;
        pendingGeneration.sampleRate = currentSampleRate.load();
        pendingGeneration.midi.swapWith (droppedMidi);
        pendingGeneration.playable.swapWith (droppedPlayable);
        pendingGeneration.idSerial = 0;
    }

    pendingGenAlignedPlayback = true;
}

void OrvantisAudioProcessor::requestArmedStart (ArmedStart when)
{
    // The mode flags are written before the start flag, so the audio thread that sees the request
    // also sees how to serve it. With neither mode set, the run starts on the next bar line, or at
    // once if the host is stopped.
    genStartImmediately = when == ArmedStart::inNextBlock;
    genSwitchAtLoopEnd = when == ArmedStart::atLoopEnd;
    pendingGenAlignedPlayback = true;
}

void OrvantisAudioProcessor::clearPendingGeneration()
{
    // Called before the lock below because it takes the same lock. The dropped buffers and streams
    // end up in locals declared outside the locked scope, so their memory is freed after the lock
    // is released.
    discardPreparedGroup();

    juce::MidiBuffer droppedMidi, droppedPlayable;
    std::vector<Stream> droppedStreams;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        pendingGeneration.midi.swapWith (droppedMidi);
        pendingGeneration.playable.swapWith (droppedPlayable);
        pendingGeneration.parallelStreams.swap (droppedStreams);
        pendingGeneration.idSerial = 0;
        genSwitchAtLoopEnd = false;
    }

    forgetArmedId();
    playingIdSerial = 0;
}

void OrvantisAudioProcessor::convertArmedGenerationToRate (double rate)
{
    // Copies the source under the lock, converts it with no lock held and swaps the result in
    // under a second one, so the audio thread doesn't wait for the conversion. With no single
    // generation armed there is nothing to do.
    juce::MidiBuffer source;
    double sourceRate = 0.0;
    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        if (pendingGeneration.midi.isEmpty())
            return;
        source = pendingGeneration.midi;
        sourceRate = pendingGeneration.sampleRate;
    }

    juce::MidiBuffer playable;
    LiveLoopMerger::convertRate (source, sourceRate, rate, playable);
    generationEngine.reserveEvents (playable.getNumEvents());

    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    pendingGeneration.playable.swapWith (playable);
}

void OrvantisAudioProcessor::keepMasterPhraseRoomForTake()
{
    int takeBytes = 0, takeEvents = 0;
    recordingEngine.getTakeSize (takeBytes, takeEvents);
    if (takeBytes <= masterPhraseRoom.load())
        return;

    // The engine gets room for the take's run, the phrase's buffer room for its bytes; the old
    // storage leaves with `larger` after the lock is released.
    masterEngine.reserveEvents (takeEvents);
    // The margin spares most later ticks a new allocation: a take of 20000 bytes gets 36384, and
    // nothing more happens until the take passes that size.
    const int room = takeBytes + scratchBytes;
    juce::MidiBuffer larger;
    larger.ensureSize ((size_t) room);

    const juce::SpinLock::ScopedLockType lock (pendingAlignedLock);
    // The storage was sized before the lock was taken, so this is a plain copy and the audio
    // thread isn't kept waiting for an allocation.
    larger.data.addArray (pendingAlignedMidi.data);
    pendingAlignedMidi.swapWith (larger);
    masterPhraseRoom = room;
}

// Gives each armed generation a growing number, so the audio thread can say what is playing by
// storing an integer instead of touching a string. Zero is kept free to mean that nothing is
// playing.
juce::uint64 OrvantisAudioProcessor::rememberArmedId (const juce::String& generationId)
{
    const std::lock_guard<std::mutex> lock (idsLock);
    const auto serial = ++lastIdSerial;
    armedGenerationId = generationId;

    // The audio thread names the playing generation by its serial; the ids it may still name
    // are the playing one's and the newer ones, plus a few for a start already under way.
    constexpr size_t idsKeptAnyway = 8;
    const auto playing = playingIdSerial.load();
    // An entry goes when it is both older than the playing one and more than eight behind the new
    // one. With 12 playing and 14 new, 1 to 5 are erased and 6 to 11 stay. While nothing plays the
    // first test is never true, so no entry is erased.
    recentIds.erase (std::remove_if (recentIds.begin(), recentIds.end(),
                                     [&] (const auto& entry) { return entry.first < playing && entry.first + idsKeptAnyway < serial; }),
                     recentIds.end());
    recentIds.emplace_back (serial, generationId);
    return serial;
}

void OrvantisAudioProcessor::forgetArmedId()
{
    const std::lock_guard<std::mutex> lock (idsLock);
    armedGenerationId.clear();
}

// The flags are cleared along with the engine. Otherwise a waiting start would bring the phrase
// back at the next bar line, or a pending resync would still move its position.
void OrvantisAudioProcessor::stopMasterPhrase()
{
    masterEngine.stop();
    pendingAlignedPlayback = false;
    masterNeedsBarResync = false;
    resyncPending = false;
}

juce::String OrvantisAudioProcessor::getArmedGenerationId() const
{
    const std::lock_guard<std::mutex> lock (idsLock);
    return armedGenerationId;
}

// Looks up the serial stored by the audio thread. The result is empty when nothing plays, when a
// group plays, or when the serial is no longer in the list.
juce::String OrvantisAudioProcessor::getPlayingGenerationId() const
{
    const auto playing = playingIdSerial.load();
    if (playing == 0)
        return {};

    const std::lock_guard<std::mutex> lock (idsLock);
    for (const auto& [serial, id] : recentIds)
        if (serial == playing)
            return id;
    return {};
}

//==============================================================================
// Preview notes.

void OrvantisAudioProcessor::previewMidiNote (int note, juce::uint8 velocity, int slot)
{
    if (! claimReceiverSlot (slot))
        return;

    previewNotes.queue (note, velocity, slot, currentSampleRate.load());
}

void OrvantisAudioProcessor::clearPreviewNotes()
{
    previewNotes.clear();
}

//==============================================================================
// Receiver slots. This instance writes a slot's ring only while it holds the slot's writer claim;
// the claim is taken when a route to the slot is arranged and given back once nothing of this
// instance has used the slot for a while.

bool OrvantisAudioProcessor::claimReceiverSlot (int slot)
{
    // The host output needs no claim and is accepted straight away. For a receiver the time stamp
    // is renewed before the claim is made, so releaseIdleReceiverSlots doesn't return a fresh
    // claim before its route shows up as in use.
    if (! isReceiverSlot (slot))
        return true;

    slotLastUsedMs[(size_t) slot] = juce::Time::getMillisecondCounter();
    return receiverRegistry.claimWriter (slot);
}

// Streams whose slot can't be claimed are left out and the others still play, so the result may be
// shorter than the request or empty.
std::vector<OrvantisAudioProcessor::Stream> OrvantisAudioProcessor::streamsToClaimedSlots (const std::vector<Stream>& streams)
{
    std::vector<Stream> claimed;
    for (const auto& stream : streams)
        if (claimReceiverSlot (stream.second))
            claimed.push_back (stream);
    return claimed;
}

void OrvantisAudioProcessor::sendToReceiver (int slot, const juce::MidiBuffer& midi, juce::uint64 sequence) noexcept
{
    // The claim is checked at each write, since it may have been given back since the route was
    // arranged; the events are then dropped instead of being written into a ring this instance
    // doesn't hold.
    if (receiverRegistry.holdsWriterClaim (slot))
        receiverRegistry.sendMidi (slot, midi, sequence);
}

// Looks at the current run, the armed material, the stream engines and the live clips in turn.
// Armed material counts although it is silent: the host may start it much later, and the claim
// must still be held then. Each lock is released before the next is taken.
bool OrvantisAudioProcessor::isReceiverSlotInUse (int slot) const
{
    if (generationTargetSlot.load() == slot && (generationEngine.isPlaying.load() || generationEngine.hasPendingRelease()))
        return true;

    {
        const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
        if (pendingGeneration.targetSlot == slot && ! pendingGeneration.midi.isEmpty())
            return true;
        for (const auto& stream : pendingGeneration.parallelStreams)
            if (stream.second == slot)
                return true;
    }

    if (streamSet.read ([slot] (const StreamEngineTable& table) { return table.get (slot) != nullptr; }))
        return true;

    return countLiveClipsForSlot (slot) > 0;
}

void OrvantisAudioProcessor::releaseIdleReceiverSlots()
{
    // Long enough for a preview's note-off and an engine's closing notes to be written first.
    constexpr juce::uint32 idleMs = 2000;
    const auto now = juce::Time::getMillisecondCounter();

    for (int slot = 0; slot <= 4; ++slot)
    {
        if (! receiverRegistry.holdsWriterClaim (slot))
            continue;

        // A slot in use has its stamp renewed at each tick, so the idle time runs from the last
        // tick that saw it in use. Preview notes aren't part of that test and are covered by the
        // waiting time alone.
        if (isReceiverSlotInUse (slot))
            slotLastUsedMs[(size_t) slot] = now;
        else if (now - slotLastUsedMs[(size_t) slot].load() > idleMs)
            receiverRegistry.releaseWriter (slot);
    }
}

//==============================================================================
// Stream engines.

void OrvantisAudioProcessor::requestReceiverRingReset (int slot)
{
    // A single receiver slot has its reset posted and carried out at the start of the next block.
    // Slot -1 stands for all receivers that are currently claimed, limited to those whose writer
    // claim this instance can hold; other values are ignored.
    if (isReceiverSlot (slot))
    {
        if (claimReceiverSlot (slot))
            ringResets.post (slot, false);
        return;
    }

    if (slot != -1 || ! receiverRegistry.isMapped())
        return;

    for (int s = 0; s < RegistryLayout::slotCount; ++s)
        if (receiverRegistry.isSlotClaimed (s) && claimReceiverSlot (s))
            ringResets.post (s, true);

    ringResets.postChangeCount();
}

void OrvantisAudioProcessor::requestReceiverAllNotesOff (int slot)
{
    // Values that aren't receiver slots are ignored, so callers can pass the current target
    // without checking whether it is the host.
    if (isReceiverSlot (slot))
        receiverRegistry.requestAllNotesOff (slot);
}

// An engine on the host output can still write its closing notes there after it is taken off. A
// receiver gets nothing more from a removed engine, so it is told by flag to end its notes.
void OrvantisAudioProcessor::stopStreamEngine (int slot, PlaybackEngine& engine)
{
    engine.stop();
    requestReceiverAllNotesOff (slot);
}

std::unique_ptr<PlaybackEngine> OrvantisAudioProcessor::makeStreamEngine() const
{
    // Every engine made may be retired by the audio thread: its place in the retired list comes first.
    streamSet.reserveRetiredRoom();

    auto engine = std::make_unique<PlaybackEngine>();
    engine->sampleRate = usableRate (currentSampleRate.load());
    engine->looping = true;
    return engine;
}

std::unique_ptr<PlaybackEngine> OrvantisAudioProcessor::makeLoadedStreamEngine (const juce::MidiBuffer& midi, double tempo,
                                                                              double windowSeconds) const
{
    // The engine comes back already started, so it plays from the first block after it is put into
    // the table. A window of zero or less plays the buffer as it is, without a set loop region.
    auto engine = makeStreamEngine();
    if (windowSeconds > 0.0)
        engine->playWithLoopRegion (midi, 0.0, windowSeconds, tempo, hostTempo.load());
    else
        engine->play (midi, tempo, hostTempo.load());
    return engine;
}

// Expects the caller to hold the stream engines' lock and works through that handle; locking again
// inside would block. Each engine is stopped before its removal, so its notes are ended and not
// left hanging.
void OrvantisAudioProcessor::stopAndRemoveAllStreamEngines (StreamEngineSet::Locked& engines)
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        if (auto* engine = engines.get (slot))
        {
            stopStreamEngine (slot, *engine);
            engines.remove (slot);
        }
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
    // Remembered so that startPreparedGroup can refuse a set built for another rate. Streams are
    // converted below only when their own rate is known and differs from the processor's; a rate
    // of zero leaves their times untouched.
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
        // A set that is ready and built for the present rate is kept, so a repeated request costs
        // no more than this check.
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
    // The engines were built without the lock, and the group may have been replaced or cleared in
    // the meantime. An unchanged serial proves that it wasn't; otherwise the new set is simply
    // dropped with the local.
    if (serial == groupArmSerial && ! pendingGeneration.parallelStreams.empty())
        std::swap (preparedGroup, prepared);
}

void OrvantisAudioProcessor::discardPreparedGroup()
{
    // Declared before the lock, so it is destroyed after the lock has been released and the
    // engines aren't freed while the audio thread waits.
    PreparedGroup discarded;
    const juce::SpinLock::ScopedLockType lock (pendingGenerationLock);
    ++groupArmSerial;
    std::swap (preparedGroup, discarded);
}

bool OrvantisAudioProcessor::startPreparedGroup()
{
    // Returns false without changing anything when no usable set is ready, so the caller can try
    // again. On success the set is taken out whole, and its engines are then moved one by one into
    // the table, so no engine is left in the local to be freed on the audio thread.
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
        auto engines = streamSet.lock();
        stopAndRemoveAllStreamEngines (engines);
    }

    // Must come before the engines are installed, because it removes all stream engines. It also
    // clears the pending start and the live clips, which don't belong to the new group.
    stopPlayback();

    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        auto& engine = group.engines[(size_t) tableIndex (slot)];
        if (engine == nullptr)
            continue;

        auto engines = streamSet.lock();
        engines.install (slot, std::move (engine));
    }

    OVLogger::getInstance()->logInfo (Line() << "Started parallel playback with " << group.numStreams << " streams");
    return true;
}

void OrvantisAudioProcessor::playGenerationsParallel (const std::vector<Stream>& requested, double tempo, double windowSeconds)
{
    const auto streams = streamsToClaimedSlots (requested);

    {
        auto engines = streamSet.lock();
        stopAndRemoveAllStreamEngines (engines);
    }

    stopPlayback();

    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        // Each engine is built with no lock held and installed under a short one, so the audio
        // thread waits at most for the exchange. The allocation keeps this path on the message
        // thread, unlike startPreparedGroup.
        auto engine = makeLoadedStreamEngine (midi, tempo, windowSeconds);
        auto engines = streamSet.lock();
        engines.install (slot, std::move (engine));
    }

    OVLogger::getInstance()->logInfo (Line() << "Started parallel playback with " << (int) streams.size() << " streams");
}

// Ends generation, group and live playback but leaves the master phrase alone. The receiver is
// told to end its notes while generationTargetSlot still names it; with the reset to -1 moved up,
// the request would reach no receiver. It can run on the audio thread, so removed engines and
// clips are set aside, not freed.
void OrvantisAudioProcessor::stopPlayback()
{
    requestReceiverAllNotesOff (generationTargetSlot.load());
    if (generationEngine.isPlaying.load())
        generationEngine.stop();

    {
        auto engines = streamSet.lock();
        stopAndRemoveAllStreamEngines (engines);
    }

    clearLiveClips();

    pendingGenAlignedPlayback = false;
    genSwitchAtLoopEnd = false;
    generationTargetSlot = -1;
    playingIdSerial = 0;
}

void OrvantisAudioProcessor::stopAllParallelPlayback()
{
    // Touches the stream engines alone: the generation engine, the live clips and the pending
    // start flags stay as they are.
    auto engines = streamSet.lock();
    stopAndRemoveAllStreamEngines (engines);
}

void OrvantisAudioProcessor::clearLiveClips()
{
    // Removes the records but not the engines or queued rebuilds. A rebuild still waiting later
    // finds that its slot has no clips and empties the slot.
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);

    // The clips are released on the message thread: this may run on the audio thread, so they
    // move over node by node, without touching the heap.
    retiredLiveClips.merge (liveClips);
}

//==============================================================================
// Live mode.

void OrvantisAudioProcessor::setLiveModeEnabled (bool enabled)
{
    // A call that changes nothing ends here. When live mode is switched off, the flag falls before
    // the cleanup below, so following blocks no longer serve the queues being emptied.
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
    // Also drops slots that were waiting for an engine, so rebuilds left from this session aren't
    // served when live mode is switched on again.
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = false;
        discardPreparedRebuild (slot);
    }
    {
        auto engines = streamSet.lock();
        stopAndRemoveAllStreamEngines (engines);
    }
}

void OrvantisAudioProcessor::setLiveClip (const LiveClipState& clip)
{
    if (! claimReceiverSlot (clip.slot))
        return;

    // Made before the lock is taken; a replaced clip leaves with `incoming` after it is released.
    LiveClips incoming;
    incoming.emplace (clip.generationId, std::make_shared<const LiveClipState> (clip));
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        // A clip with the same id has its pointer exchanged; a new one is moved in as a ready-made
        // map node. Neither case allocates while the lock is held.
        if (const auto found = liveClips.find (clip.generationId); found != liveClips.end())
            std::swap (found->second, incoming.begin()->second);
        else
            liveClips.insert (incoming.extract (incoming.begin()));
    }

    rebuildLiveEngineForSlot (clip.slot, false);
}

void OrvantisAudioProcessor::removeLiveClip (const juce::String& generationId)
{
    int slot = 0;
    // Takes the removed record out of the locked scope, so its MIDI is freed later. The rebuild
    // also has to wait until then, since it reads the clip list under the same lock. An unknown id
    // changes nothing.
    LiveClips::node_type removed;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        const auto found = liveClips.find (generationId);
        if (found != liveClips.end())
        {
            slot = found->second->slot;
            removed = liveClips.extract (found);
        }
    }

    if (! removed.empty())
        rebuildLiveEngineForSlot (slot, false);
}

bool OrvantisAudioProcessor::isLiveClipPlaying (const juce::String& generationId) const
{
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);
    return liveClips.find (generationId) != liveClips.end();
}

// Clears all three ways in which a slot can be waiting: for a bar line, for a sample position, and
// for its engine to be prepared. The caller must hold neither queue lock.
void OrvantisAudioProcessor::removeFromRebuildQueues (int slot)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = false;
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

// Brings a slot's engine in line with its clips in one of three ways: it empties a slot without
// clips, queues a silent slot to start in time with what is playing, or rebuilds at once. A
// playing slot is changed at once because its position can be carried over. This allocates and
// belongs on the message thread.
void OrvantisAudioProcessor::rebuildLiveEngineForSlot (int slot, bool immediate)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    const auto clips = liveClipsForSlot (slot);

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
        auto engines = streamSet.lock();
        auto* own = engines.get (slot);
        slotPlaying = own != nullptr && own->isPlaying.load();

        engines.forEach ([&] (int other, PlaybackEngine& engine)
        {
            // The first playing engine on another slot serves as the reference for the bar phase.
            if (! otherPlaying && other != slot && engine.isPlaying.load())
            {
                otherPlaying = true;
                otherPosition = engine.currentSamplePosition.load();
            }
        });
    }

    if (! immediate && ! slotPlaying)
    {
        if (syncToDAWEnabled.load() && transport.isHostPlaying())
        {
            // Stored before the slot is marked as queued, so the audio thread finds the engine
            // ready when it finds the mark. In the reverse order it could take the slot with
            // nothing prepared and delay it past the bar line.
            storePreparedRebuild (slot, prepareRebuild (clips));
            {
                const juce::SpinLock::ScopedLockType lock (barRebuildLock);
                barRebuildQueue[(size_t) tableIndex (slot)] = true;
            }
            OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " queued for next bar (DAW Sync)");
            return;
        }

        const double sampleRate = currentSampleRate.load();
        if (otherPlaying && sampleRate > 0.0 && hostBpm > 0.0)
        {
            // Length of a bar of four beats in samples: at 120 BPM and 48000 Hz it is 0.5 s times
            // 4 times 48000, or 96000.
            const auto bar = std::llround ((60.0 / hostBpm) * 4.0 * sampleRate);
            if (bar > 0)
            {
                const auto now = runningSampleCount.load();
                // How far the reference engine is into its bar; the added bar keeps the result
                // from going negative. At position 100000 with a bar of 96000 the phase is 4000,
                // so the slot starts 92000 samples from now. At phase 0 it waits a whole bar.
                const auto phase = ((otherPosition % bar) + bar) % bar;
                const auto target = now + bar - phase;
                storePreparedRebuild (slot, prepareRebuild (clips));
                {
                    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
                    sampleRebuildQueue[(size_t) tableIndex (slot)] = target;
                }
                OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " phase-align queued, defer "
                                      << Line::fixed ((double) (bar - phase) / sampleRate, 3) << "s");
                return;
            }
        }
    }

    // An earlier queued rebuild of this slot would later replace the fresh run with older clips,
    // so it is withdrawn first together with its engine.
    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip->midi, clip->loopLengthSeconds, clip->sampleRate });

    auto merged = LiveLoopMerger::merge (sources, rate);
    if (merged.windowSeconds <= 0.0)
        return;

    // One engine has one tempo, so the first clip in the list decides it for the whole slot.
    const double tempo = clips.front()->tempo;
    const double window = merged.windowSeconds;
    juce::int64 preserved = 0;

    // Checked on its own so that a new engine can be built without holding the lock. The lookup is
    // repeated in the other branch because the audio thread may have removed the engine in
    // between.
    bool hasEngine = false;
    {
        auto engines = streamSet.lock();
        hasEngine = engines.get (slot) != nullptr;
    }

    if (! hasEngine)
    {
        // A new engine is built and started before it goes into the table.
        auto fresh = makeStreamEngine();
        fresh->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);

        auto engines = streamSet.lock();
        engines.install (slot, std::move (fresh));
    }
    else
    {
        auto engines = streamSet.lock();
        if (auto* engine = engines.get (slot))
        {
            const auto windowSamples = std::llround (window * rate);
            const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

            // The position is kept when the old loop was at least as long as the new window, and
            // is folded into it: at 5 s of an 8 s loop with a new window of 4 s, playback goes on
            // at 1 s. With a longer new window it isn't carried over. The 0.001 absorbs rounding
            // between equal lengths.
            if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= window)
                preserved = engine->currentSamplePosition.load() % windowSamples;

            engine->looping = true;
            engine->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);
            if (preserved > 0)
                engine->setSamplePosition (preserved);
        }
    }

    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " rebuilt with " << (int) clips.size()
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
        count += entry.second->slot == slot ? 1 : 0;
    return count;
}

void OrvantisAudioProcessor::emptyLiveSlot (int slot)
{
    {
        // The engine lock is released before the queues and the prepared rebuild are cleared,
        // since those steps take other locks and may ask for this one again. This can run on the
        // audio thread, when a due rebuild finds its clips gone.
        auto engines = streamSet.lock();
        if (auto* engine = engines.get (slot))
        {
            stopStreamEngine (slot, *engine);
            engines.remove (slot);
        }
    }
    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);
    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " emptied, engine stopped");
}

OrvantisAudioProcessor::PreparedRebuild OrvantisAudioProcessor::prepareRebuild (const ClipList& clips) const
{
    PreparedRebuild prepared;
    // Set even when no engine follows. A ready result without an engine means that the clips have
    // no loop, while an unready one means that nothing was prepared; serveQueuedRebuild would ask
    // for the latter again and again.
    prepared.ready = true;
    prepared.numClips = (int) clips.size();

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip->midi, clip->loopLengthSeconds, clip->sampleRate });

    const auto merged = LiveLoopMerger::merge (sources, usableRate (currentSampleRate.load()));
    if (merged.windowSeconds <= 0.0 || clips.empty())
        return prepared;

    prepared.windowSeconds = merged.windowSeconds;
    prepared.tempo = clips.front()->tempo;
    prepared.engine = makeStreamEngine();
    prepared.engine->playWithLoopRegion (merged.midi, 0.0, prepared.windowSeconds, prepared.tempo, hostTempo.load());
    return prepared;
}

void OrvantisAudioProcessor::storePreparedRebuild (int slot, PreparedRebuild prepared)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
    // The earlier rebuild leaves in the parameter and is freed after the lock is released, which
    // suits the message thread that calls this.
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
        auto engines = streamSet.lock();
        engines.retire (slot, std::move (discarded.engine));
    }
}

void OrvantisAudioProcessor::serveQueuedRebuild (int slot)
{
    // Swapping with this empty value marks the stored rebuild as not ready, so the same one can't
    // be served twice.
    PreparedRebuild prepared;
    {
        const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
        std::swap (prepared, preparedRebuilds[(size_t) tableIndex (slot)]);
    }

    // A rebuild that was discarded, or made for another rate, is not made here: the slot waits
    // for the message thread to prepare it again and is served in the first block after.
    const bool served = prepared.ready && swapInPreparedRebuild (slot, prepared);
    // Written after the swap-in, which clears the flag itself through removeFromRebuildQueues. The
    // two flags split the work: this one makes the audio thread look again in each block, the
    // other makes the message thread build.
    rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = ! served;
    if (! served)
        rebuildPreparationWanted[(size_t) tableIndex (slot)] = true;

    // What is left here is either a prepared engine that couldn't be used or one that has
    // exchanged its run with the playing engine and now holds the old events. Retiring it avoids
    // freeing either on the audio thread.
    if (prepared.engine != nullptr)
    {
        auto engines = streamSet.lock();
        engines.retire (slot, std::move (prepared.engine));
    }
}

void OrvantisAudioProcessor::serveRebuildsThatWaited()
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        if (! rebuildWaitsForPreparation[(size_t) tableIndex (slot)])
            continue;

        // Readiness is looked up first because serveQueuedRebuild takes the stored rebuild and
        // requests another one when it isn't ready.
        bool ready = false;
        {
            const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
            ready = preparedRebuilds[(size_t) tableIndex (slot)].ready;
        }

        if (ready)
            serveQueuedRebuild (slot);
    }
}

void OrvantisAudioProcessor::prepareWantedRebuilds()
{
    // Each request is cleared before its build, so one made during the build is answered at the
    // next tick. The clips are read afresh, and a slot that has lost them gets a ready rebuild
    // without an engine, which lets the audio thread empty it.
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
        if (rebuildPreparationWanted[(size_t) tableIndex (slot)].exchange (false))
            storePreparedRebuild (slot, prepareRebuild (liveClipsForSlot (slot)));
}

OrvantisAudioProcessor::ClipList OrvantisAudioProcessor::liveClipsForSlot (int slot) const
{
    // The list's room is made before the lock is taken; the clips themselves are shared, not copied.
    ClipList clips;
    // The size test counts all clips, not just this slot's, so push_back can't allocate under the
    // lock. With 11 clips and a first capacity of 8, the pass releases the lock, reserves 16 and
    // tries again.
    for (;;)
    {
        clips.reserve (clips.capacity() + 8);
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        if (liveClips.size() > clips.capacity())
            continue;

        for (const auto& [id, clip] : liveClips)
            if (clip->slot == slot)
                clips.push_back (clip);
        return clips;
    }
}

bool OrvantisAudioProcessor::swapInPreparedRebuild (int slot, PreparedRebuild& prepared)
{
    // Clips are counted now because they may have gone since the rebuild was prepared; the slot is
    // then emptied, which counts as served. The result is false in one case alone: when the
    // prepared engine was made for another rate.
    const int numClips = countLiveClipsForSlot (slot);
    if (numClips == 0)
    {
        emptyLiveSlot (slot);
        return true;
    }

    // Built at another rate than the processor's now: the slot waits for one built again.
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
        auto engines = streamSet.lock();
        auto* engine = engines.get (slot);
        if (engine != nullptr && std::abs (engine->sampleRate.load() - rate) > 1.0e-9)
        {
            // Made for another rate: the prepared engine takes its place instead of its run.
            stopStreamEngine (slot, *engine);
            engines.install (slot, std::move (prepared.engine));
        }
        else if (engine != nullptr)
        {
            // Follows the same rule as rebuildLiveEngineForSlot for carrying the position over, so
            // queued and immediate rebuilds keep the phase alike. At 3 s of a 4 s loop with a new
            // window of 2 s, playback goes on at 1 s.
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
            engines.install (slot, std::move (prepared.engine));
        }
    }

    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " rebuilt with " << numClips
                          << " clips, window=" << Line::fixed (window, 2) << "s tempo=" << Line::fixed (prepared.tempo, 1)
                          << " preservedPos=" << preserved);
    return true;
}

//==============================================================================
// Playhead queries.

int OrvantisAudioProcessor::blocksBehindForSlot (int slot) const
{
    // The host output is heard directly, so it has no delay. For receivers the result says how
    // many blocks their reading lags behind this processor's writing, which the progress displays
    // subtract.
    if (slot < 0)
        return 0;

    const auto counter = transport.getBlockCount();
    juce::uint64 consumed = 0;
    if (const auto* data = receiverRegistry.getData(); data != nullptr && isReceiverSlot (slot))
        consumed = data->slots[slot].readSequence.load();

    // One block is assumed as long as no reading has been reported or no block has been counted.
    if (! isReceiverSlot (slot) || counter == 0 || consumed == 0)
        return 1;

    // With 105 blocks counted and 104 read the lag is 1; with 90 read it is held at 2, so a
    // stalled receiver can't drag the display far back. The signed casts turn a reader that seems
    // ahead into a negative number, which becomes 0, instead of a huge unsigned one.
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
    // Goes back one block for the one just rendered and one more for each block the receiver lags.
    // Position 49024 with blocks of 512 and a lag of 1 gives 48000, or 1.0 s at 48 kHz; a tempo
    // scale of 2 makes that 0.5 s.
    const auto position = juce::jmax<juce::int64> (0, engine.currentSamplePosition.load() - (juce::int64) (behind + 1) * blockSize);
    const double scale = engine.tempoScale.load();
    return (double) position / usableRate (engine.sampleRate.load()) / (scale > 0.0 ? scale : 1.0);
}

template <typename Value, typename Measure>
Value OrvantisAudioProcessor::measureFirstPlayingStream (Measure measure) const
{
    // -1: no stream engine plays.
    auto engines = streamSet.lock();
    Value value = Value (-1);
    bool found = false;

    engines.forEach ([&] (int slot, const PlaybackEngine& engine)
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
    // The single generation takes precedence; stream engines are asked when it isn't playing, and
    // -1 is returned when neither is.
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

    // The clip gives just its slot; the value is then measured on that slot's engine. Clips
    // sharing a slot are merged into one run and so report the same position. The clip lock is
    // released before the engine lock is taken.
    int slot = 0;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        const auto found = liveClips.find (generationId);
        if (found == liveClips.end())
            return Value (-1);
        slot = found->second->slot;
    }

    {
        auto engines = streamSet.lock();
        if (const auto* engine = engines.get (slot); engine != nullptr && engine->isPlaying.load())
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
    state.hasTake = recordingEngine.copyStoppedTake (state.take, state.takeTempo);

    state.padToBar = padToBar.load();
    state.autoRecordOnPlay = autoRecorder.isEnabled();
    state.recordingDuration = recordingDuration.load();
    state.loopStart = loopStart.load();
    state.loopEnd = loopEnd.load();
    state.hasGenerations = true;
    state.generations = generationManager.getGenerations();

    PluginStateCodec::write (state, currentSampleRate.load(), destData);
}

void OrvantisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Reading is finished before anything is changed, so data that can't be read leaves the
    // processor as it was. Values missing from the state likewise keep their present setting.
    const auto restored = PluginStateCodec::read (data, sizeInBytes, currentSampleRate.load());
    if (! restored.has_value())
        return;

    const auto& state = *restored;

    if (state.hasTake)
        recordingEngine.setTake (state.take, state.takeTempo);

    if (state.padToBar.has_value())
        padToBar = *state.padToBar;
    if (state.autoRecordOnPlay.has_value())
        autoRecorder.restoreEnabled (*state.autoRecordOnPlay);
    if (state.recordingDuration.has_value())
        recordingDuration = *state.recordingDuration;
    // Start and end are restored as a pair, so a restored start can't be combined with the end of
    // an older loop.
    if (state.loopStart.has_value() && state.loopEnd.has_value())
    {
        loopStart = *state.loopStart;
        loopEnd = *state.loopEnd;
    }

    if (! state.hasGenerations)
        return;

    auto generations = state.generations;
    // The list is cut to the cap on a copy, then the undo history is cleared before the list is
    // replaced, so undo can't go back to steps that belong to the earlier list.
    PluginStateCodec::applyCap (generations, GenerationManager::maxGenerations);

    generationManager.getUndoManager().clearUndoHistory();
    OVLogger::getInstance()->logInfo ("Restored " + juce::String (generations.size()) + " generations from state");
    generationManager.restoreGenerations (generations);
}

//==============================================================================
// The master input as the master panel changes it.

void OrvantisAudioProcessor::installMasterTake (const juce::MidiBuffer& midi, double tempo)
{
    // A running recording is ended first, because its further input would go into the take that is
    // being replaced. An unusable tempo falls back to 120.
    if (recordingEngine.state.load() == RecordState::Recording)
        recordingEngine.stopRecording();

    recordingEngine.setTake (midi, TimingLimits::tempoOr (tempo, 120.0));
}

juce::MidiBuffer OrvantisAudioProcessor::copyMasterTake() const
{
    return recordingEngine.getTake();
}

double OrvantisAudioProcessor::getMasterTakeTempo() const noexcept
{
    return TimingLimits::tempoOr (recordingEngine.tempo.load(), 120.0);
}

double OrvantisAudioProcessor::getUsableHostTempo() const noexcept
{
    return TimingLimits::tempoOr (hostTempo.load(), 120.0);
}

double OrvantisAudioProcessor::getUsableSampleRate() const noexcept
{
    return TimingLimits::sampleRateOr (currentSampleRate.load(), 44100.0);
}

void OrvantisAudioProcessor::setMasterInputTiming (double lengthSeconds, double loopStartSeconds, double loopEndSeconds) noexcept
{
    // NaN and infinite values become 0; negative ones pass unchanged, and the order of start and
    // end isn't checked here.
    const auto finiteOrZero = [] (double v) { return std::isfinite (v) ? v : 0.0; };
    recordingDuration = finiteOrZero (lengthSeconds);
    loopStart = finiteOrZero (loopStartSeconds);
    loopEnd = finiteOrZero (loopEndSeconds);
}

void OrvantisAudioProcessor::restartMasterPhraseOnLoop (const juce::MidiBuffer& loopMidi, double loopLengthSeconds)
{
    if (! masterEngine.isPlaying.load())
        return;

    // Read before the run is replaced and put back afterwards, so that editing the loop doesn't
    // send the phrase back to its start. A phrase that isn't playing isn't started by this.
    const auto position = masterEngine.currentSamplePosition.load();
    masterEngine.playWithLoopRegion (loopMidi, 0.0, loopLengthSeconds, getMasterTakeTempo(), getUsableHostTempo());
    masterEngine.setSamplePosition (position);
}

int OrvantisAudioProcessor::getNumLiveClips() const
{
    const juce::SpinLock::ScopedLockType lock (liveClipsLock);
    return (int) liveClips.size();
}

std::optional<OrvantisAudioProcessor::LiveClipState> OrvantisAudioProcessor::getLiveClip (const juce::String& generationId) const
{
    // Under the lock just the pointer is copied. The record is immutable and this pointer keeps it
    // alive, so its MIDI can be copied after the lock is released, even if the clip is removed
    // meanwhile.
    std::shared_ptr<const LiveClipState> clip;
    {
        const juce::SpinLock::ScopedLockType lock (liveClipsLock);
        if (const auto found = liveClips.find (generationId); found != liveClips.end())
            clip = found->second;
    }

    if (clip == nullptr)
        return std::nullopt;
    return *clip;
}
