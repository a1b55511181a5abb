/*
 * Connects the host's callbacks and the window's calls to the engines, schedulers and stores that
 * do the work. Each audio block reads the transport, takes in hand-offs and live orders, renders
 * the generations, makes the starts that are due, records the MIDI, and then adds the master
 * phrase and the preview notes. The message-thread tick does the work that the block leaves to it,
 * such as posting updates, resetting the thumbnail and exchanging finished hand-offs. The two
 * sides meet in atomics, request flags and the members' own queues, so the order of steps within a
 * block matters. A slot of -1 means the host output, and slots from 0 up are receivers that must
 * be claimed before they are routed to.
 */
#include "core/processor/PluginProcessor.h"
#include "core/engines/TimingLimits.h"

#include "algorithms/registry/BuiltInAlgorithms.h"
#include "core/engines/GenerationTiming.h"
#include "core/processor/BarGrid.h"
#include "core/processor/BlockEvents.h"
#include "core/processor/HostControlBridge.h"
#include "core/processor/LiveLoopMerger.h"
#include "core/processor/MessageThreadTicker.h"
#include "core/processor/PluginStateCodec.h"
#include "core/processor/ScopedDenormalsOff.h"
#include "core/processor/StartupReport.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <cmath>

namespace
{
constexpr double defaultSampleRate = 44100.0;
// The ghost sweep below is counted in these ticks: 5000 / 25 gives 200. A new interval changes
// that count with it, and also the longest usual wait for a flag that the audio thread leaves to
// the tick.
constexpr int tickerIntervalMs = 25;
// A host that crashed with receivers in it leaves their slots claimed. The window sweeps them when
// it opens, but a session may never open it, so the tick sweeps too, every five seconds.
constexpr int ghostSweepIntervalTicks = 5000 / tickerIntervalMs;
// Set aside in the constructor for the stream scratch buffer, so that the audio thread need not
// allocate until one engine's events in a block outgrow it.
constexpr int scratchBytes = 16384;
constexpr int backgroundJobDeadlineMs = 10000;

// Zero, negative and NaN rates fail the first test and infinity fails the second, so a later
// division by the result is always by a positive, finite number.
double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : defaultSampleRate;
}

juce::String firstCharacters (const juce::String& text, int count)
{
    return text.substring (0, count);
}

using Line = LogLineBuilder;

} // namespace

//==============================================================================
OrvantisAudioProcessor::OrvantisAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    streamRender.ensureSize (scratchBytes);

    writeStartupLines();

    formatManager.registerBasicFormats();

    algorithmManager = std::make_unique<AlgorithmManager>();
    registerBuiltInAlgorithms (*algorithmManager);

    // This callback may arrive on the audio thread as well as on the message thread, so what it
    // leads to must not post a message directly; requestRecordStateUpdate tells the two apart.
    recordingEngine.onStateChanged = [this] (RecordState state) { onRecordingStateChanged (state); };

    ticker = std::make_unique<MessageThreadTicker> ([this] { onMessageThreadTick(); }, tickerIntervalMs);

    // The pointer stays null in other processes, and queryIAudioProcessor then turns every
    // interface request down.
    if (HostControlBridge::isEnabledForThisProcess())
        hostControl = std::make_unique<HostControlBridge> (*this);

    transcription.build (*SettingsManager::getInstance());
}

OrvantisAudioProcessor::~OrvantisAudioProcessor()
{
    // A request thread uses the processor for its whole run: let the running ones end first.
    requestRunner.shutdown (backgroundJobDeadlineMs);

    // The ticker goes before the pending update is cancelled, because a tick can trigger a new
    // one. In the other order an update could still be posted after the cancel.
    ticker.reset();
    cancelPendingUpdate();
    // The callback holds a bare pointer to this object, so it is taken out before the members
    // begin to be destroyed.
    recordingEngine.onStateChanged = nullptr;
    transcription.release();

    OVLogger::shutdown();
}

void OrvantisAudioProcessor::writeStartupLines()
{
    const juce::PluginHostType hostType;
    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();

    OVLogger::getInstance()->logInfo (StartupReport::pluginLine (
        hostType.getHostDescription(), StartupReport::hostVersionFromPath (hostPath), getWrapperTypeDescription (wrapperType)));
    OVLogger::getInstance()->logInfo (StartupReport::systemLineForThisMachine());
}

//==============================================================================
void OrvantisAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Everything below is prepared with this one corrected rate, so the player, the master engine
    // and the armed generation cannot disagree when the host passes an unusable value.
    const double rate = usableRate (sampleRate);

    currentSampleRate = rate;
    player.prepare (rate);
    masterEngine.sampleRate = rate;

    previewNotes.prepare();

    // An armed generation and an armed group's engines are made for the rate the blocks will run at.
    armedStarter.convertToRate (rate);
    armedStarter.prepareGroupAgain();

    OVLogger::getInstance()->logInfo ("PluginProcessor::prepareToPlay sampleRate=" + juce::String (rate)
                                      + ", block=" + juce::String (samplesPerBlock));
}

void OrvantisAudioProcessor::releaseResources()
{
    previewNotes.clear();
}

bool OrvantisAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Matches the single stereo output that the constructor declares: a layout with a main audio
    // input, or with a mono or surround output, is refused.
    return layouts.getMainInputChannelSet().isDisabled() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* OrvantisAudioProcessor::createEditor()
{
    // The window is made through a factory, so this class needs no editor type. Until a factory is
    // set the host gets null, which means no editor.
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

//==============================================================================
// Recording state.

void OrvantisAudioProcessor::setAutoRecordOnPlay (bool enabled)
{
    autoRecorder.setEnabled (enabled);
}

void OrvantisAudioProcessor::onRecordingStateChanged (RecordState state)
{
    // Host-bound streams write into the same MIDI buffer that processBlock later appends to the
    // take. Playback therefore has to end when a recording begins, or the generated notes would be
    // recorded with the player's own.
    if (state == RecordState::Recording)
    {
        previousTakeKept = false;
        stopPlayback();
        // An engine with nothing playing has nothing to close: its burst would only land in
        // the new take.
        if (masterEngine.isPlaying.load())
            masterEngine.stop();
        // A start still waiting for its bar line would otherwise bring the phrase in during the
        // recording.
        masterPhrase.cancelPendingStart();
    }

    // Stored before the update is asked for, because handleAsyncUpdate reads this value and not
    // the one passed in here.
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
    // Reports the newest state, not each change. If Recording and Stopped both arrive before the
    // message is handled, the listener is called once, with Stopped.
    if (onRecordStateChanged)
        onRecordStateChanged ((RecordState) lastRecordState.load());
}

std::int32_t OrvantisAudioProcessor::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    // With the bridge the answer is entirely its own. Without it the caller gets a null object and
    // a non-zero result, the usual form for an interface that is not offered.
    if (hostControl != nullptr)
        return hostControl->queryInterface (interfaceId, object);

    *object = nullptr;
    return -1;
}

// Called from within the audio block, so it only sets flags and a counter. The thumbnail itself is
// reset by the next message-thread tick.
void OrvantisAudioProcessor::resetInputCapture()
{
    inputWaveformVisible = false;
    capturedInputSamples = 0;
    thumbnailResetPending = true;
}

// Tells the window that the take on hand is the earlier one. The flag is set before the update is
// requested, so the callback finds it in place, and it stays set until the next recording begins.
void OrvantisAudioProcessor::onPreviousTakeKept()
{
    previousTakeKept = true;
    lastRecordState = (int) RecordState::Stopped;
    requestRecordStateUpdate();
}

void OrvantisAudioProcessor::answerAutoRecorder (const AutoRecorder::Changes& changes)
{
    if (changes.previousTakeKept)
        onPreviousTakeKept();
    if (changes.inputCaptureReset)
        resetInputCapture();
}

void OrvantisAudioProcessor::onMessageThreadTick()
{
    // The exchange reads and clears the flag in one step, so a request made while this tick runs
    // is either served now or left for the next tick, never lost.
    if (recordStateUpdatePending.exchange (false))
        triggerAsyncUpdate();

    if (thumbnailResetPending.exchange (false))
    {
        // Before the host has supplied a rate the thumbnail still needs a positive one, so 48000
        // stands in. The reset leaves it with one channel and no samples.
        const double rate = currentSampleRate.load();
        thumbnail.reset (1, rate > 0.0 ? rate : 48000.0, 0);
    }

    streamSet.releaseRetired();

    // Destroys the armings the blocks let go, builds the group engines they asked for and
    // pushes the hand-offs that waited for room.
    armedStarter.exchangeHandOffs();

    liveScheduler.serveMessageThreadTurn();
    masterPhrase.keepRoomForTake();
    masterPhrase.exchangeRestartRequests();
    recordingEngine.keepRoomForRecording();
    // A writer claim is given up only for a slot that nothing here routes to any more; the test
    // asks the player, the armings, the stream table and the live clips.
    routes.releaseIdle ([this] (int slot) { return isReceiverSlotInUse (slot); });

    if (++ticksSinceGhostSweep >= ghostSweepIntervalTicks)
    {
        ticksSinceGhostSweep = 0;
        receiverRegistry.cleanupDeadReceivers (SharedReceiverRegistry::CleanupLog::changesOnly);
    }
}

//==============================================================================
// The audio block.

void OrvantisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const ScopedDenormalsOff denormalsOff;
    const OVLogger::ScopedRealtimeContext realtime;

    const int numSamples = buffer.getNumSamples();
    // Read before anything else, since the position, tempo and sequence number in it time every
    // later step of this block. The ring resets follow at once, so a reset posted together with a
    // start is served before that start's notes are sent.
    auto block = transport.read (getPlayHead(), numSamples);
    routes.serveRingResets();

    // Armings and start requests sent since the last block, in the order they were made.
    armedStarter.takeHandOffs();

    // Served ahead of the rendering, so that a live engine swapped in for this block is also heard
    // in this block.
    liveScheduler.serveBlock (block);
    answerAutoRecorder (autoRecorder.followTransport (block, currentSampleRate.load()));
    // The buffer still holds nothing but the host's own events here. Counted any later, the notes
    // of the player and the streams would pass for played input.
    autoRecorder.countHostNotes (midiMessages);
    masterPhrase.resyncToBars (block);

    // The plug-in produces MIDI only. With no input channels this clears each output channel,
    // because the host's buffer may hold leftover samples.
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // What was already playing is rendered before new starts are looked at. The starts below then
    // add their own events to the same buffer.
    player.render (block, midiMessages);
    renderStreamEngines (block, midiMessages);
    answerHostAllNotesOff (midiMessages);

    masterPhrase.startIfDue (block);
    // The streams have had their pass for this block by now. A group that starts here needs a
    // second one, or its first notes would come a block late.
    if (player.startIfDue (block, midiMessages) == GenerationPlayer::Started::group)
        renderStreamEngines (block, midiMessages);
    player.followHost (block);

    autoRecorder.logIncomingMidi (midiMessages);
    // The take is written before the master phrase and the preview notes are added, so neither of
    // them ends up in it. Moving this line below those steps would record the plug-in's own
    // phrase.
    autoRecorder.appendBlock (midiMessages, numSamples);

    masterEngine.fillNextBlock (midiMessages, numSamples, block.tempo);

    emitPreviewNotes (block, midiMessages);
}

void OrvantisAudioProcessor::renderStreamEngines (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    // Most sessions play no parallel streams and no live clips: no lock for an empty table.
    if (! streamSet.hasEnginesToRender())
        return;

    // Held for the whole walk, including the retired engines at the end. Code on other threads
    // should therefore do slow work, such as loading an engine, before it takes this lock.
    auto engines = streamSet.lock();

    engines.forEach (
        [&] (int slot, PlaybackEngine& engine)
        {
            // Most blocks of a stream hold nothing for it: only its position moves on.
            if (! engine.isPlaying.load() || engine.moveOnIfNothingDue (block.numSamples, block.tempo))
                return;

            // One scratch buffer serves all engines in turn, so it is emptied before each. Without
            // this, one slot's events would be sent again to the next slot.
            streamRender.clear();
            engine.fillNextBlockUnderOwnerLock (streamRender, block.numSamples, block.tempo);

            if (streamRender.isEmpty())
                return;

            // Receiver slots get their events through the ring, marked with the block's sequence
            // number. A negative slot has no ring, and its events are merged into the host's
            // buffer, held inside the block.
            if (slot >= 0)
                routes.send (slot, streamRender, block.sequence);
            else
                BlockEvents::addInsideBlock (midiMessages, streamRender, block.numSamples);
        });

    // Engines taken off the host output still switch their notes off there.
    engines.renderRetiredToHost (streamRender, midiMessages, block.numSamples, block.tempo);
}

void OrvantisAudioProcessor::answerHostAllNotesOff (juce::MidiBuffer& midiMessages)
{
    // Looked at before it is taken: most blocks find no request, and a read costs less than an exchange.
    if (! hostAllNotesOffRequested.load (std::memory_order_relaxed) || ! hostAllNotesOffRequested.exchange (false))
        return;

    // Sends three controllers on each of the 16 channels, 48 events in all: 120 silences sound,
    // 123 releases notes, and 64 at zero lifts the sustain pedal, which could otherwise hold
    // released notes. They stand at sample 0 behind events already there, while those added later
    // in the block at the same sample come after them and still sound.
    for (int channel = 1; channel <= 16; ++channel)
    {
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
        midiMessages.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
    }
}

void OrvantisAudioProcessor::emitPreviewNotes (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    if (! previewNotes.hasNotes())
        return;

    // The output is a member that is reused from block to block, so events left from the last
    // emission must go before new ones are collected.
    previewOutput.clear();

    if (! previewNotes.emit (block.numSamples, previewOutput))
        return;

    BlockEvents::addInsideBlock (midiMessages, previewOutput.host, block.numSamples);

    // Walks only the slots listed as used in this emission, in their recorded order, instead of
    // looking through all of them.
    for (int i = 0; i < previewOutput.numSlotsUsed; ++i)
    {
        const int slot = previewOutput.slotOrder[(size_t) i];
        const auto& events = previewOutput.slots[(size_t) slot];
        if (! events.isEmpty())
            routes.send (slot, events, block.sequence);
    }
}

//==============================================================================
// Bar-aligned starts.

void OrvantisAudioProcessor::requestAlignedPlayback (const juce::MidiBuffer& midi, double loopLengthSeconds, double)
{
    masterPhrase.request (midi, loopLengthSeconds);

    // With play-both on, starting the master phrase also asks for the armed generation. It is left
    // alone while a generation already plays, and in live mode, where the scheduler decides what
    // starts.
    if (playBothEnabled.load() && ! player.isPlaying() && ! liveScheduler.isEnabled())
        armedStarter.requestStartIfArmed (false);
}

void OrvantisAudioProcessor::armGenerationForSync (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds,
                                                   const juce::String& generationId, int targetSlot, double sourceSampleRate)
{
    // Without the claim nothing is armed, and an earlier arming stays as it was.
    if (! routes.claim (targetSlot))
        return;

    // A rate from the caller wins. Zero, a negative value or NaN sends the search to the stored
    // generation, so a caller's 0 becomes 48000 if that is the stored rate; with no stored
    // generation the value is passed on unchanged.
    double rate = sourceSampleRate;
    if (! (rate > 0.0))
        if (const auto* stored = generationManager.findGeneration (generationId))
            rate = stored->getEffectiveSampleRate();

    armedStarter.armGeneration (midi, tempo, loopLengthSeconds, generationId, targetSlot, rate);

    // The arming is already on its way: the audio block never waits for this line.
    OVLogger::getInstance()->logInfo ("GEN ARMED: " + firstCharacters (generationId, 8));
}

void OrvantisAudioProcessor::armParallelGroupForSync (const std::vector<Stream>& requested, double tempo, double windowSeconds)
{
    armedStarter.armGroup (routes.keepClaimed (requested), tempo, windowSeconds);
}

void OrvantisAudioProcessor::requestArmedStart (ArmedStart when)
{
    // The two special moments are matched by name and the bar line is the fallback, so a value
    // added to ArmedStart would start at the bar line until it gets its own case here.
    armedStarter.requestStart (when == ArmedStart::inNextBlock     ? ArmedGenerationStarter::When::inNextBlock
                                   : when == ArmedStart::atLoopEnd ? ArmedGenerationStarter::When::atLoopEnd
                                                                   : ArmedGenerationStarter::When::atBarLine);
}

void OrvantisAudioProcessor::clearPendingGeneration()
{
    armedStarter.clear();
}

void OrvantisAudioProcessor::stopMasterPhrase()
{
    masterPhrase.stop();
}

juce::String OrvantisAudioProcessor::getArmedGenerationId() const
{
    return generationIds.getArmed();
}

juce::String OrvantisAudioProcessor::getPlayingGenerationId() const
{
    return generationIds.getPlaying();
}

//==============================================================================
// Preview notes.

void OrvantisAudioProcessor::previewMidiNote (int note, juce::uint8 velocity, int slot)
{
    // A note for a receiver slot that cannot be claimed is dropped here, before it reaches the
    // queue.
    if (! routes.claim (slot))
        return;

    previewNotes.queue (note, velocity, slot, currentSampleRate.load());
}

void OrvantisAudioProcessor::clearPreviewNotes()
{
    previewNotes.clear();
}

//==============================================================================
// Receiver slots: what this instance still routes to a slot keeps its writer claim.

bool OrvantisAudioProcessor::isReceiverSlotInUse (int slot) const
{
    // Any one of four users keeps a slot claimed: the playing generation, a waiting arming, a
    // stream engine or a live clip. The tick releases slots by this answer, so a new kind of
    // lasting sender has to be added here, or its claim is given up while it still sends.
    if (player.isSendingTo (slot))
        return true;

    if (armedStarter.isArmedFor (slot))
        return true;

    if (streamSet.read ([slot] (const StreamEngineTable& table) { return table.get (slot) != nullptr; }))
        return true;

    return liveScheduler.countClipsForSlot (slot) > 0;
}

//==============================================================================
// Stream engines.

void OrvantisAudioProcessor::requestReceiverRingReset (int slot)
{
    routes.requestRingReset (slot);
}

// Gives back an engine that is loaded but not yet in the table, so the caller can do this work
// without the stream lock. The host tempo goes in as it stands, next to the tempo of the material.
std::unique_ptr<PlaybackEngine> OrvantisAudioProcessor::makeLoadedStreamEngine (const juce::MidiBuffer& midi, double tempo,
                                                                                double windowSeconds) const
{
    return streamSet.makeLoadedEngine (usableRate (currentSampleRate.load()), midi, tempo, windowSeconds, hostTempo.load());
}

void OrvantisAudioProcessor::playGenerationsParallel (const std::vector<Stream>& requested, double tempo, double windowSeconds)
{
    // The claims are settled before the old playback stops, and the loop below uses the filtered
    // list in place of the request.
    const auto streams = routes.keepClaimed (requested);

    player.stopStreamEngines();
    stopPlayback();

    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        // Loading comes before the lock because the audio thread takes the same lock to render.
        // The lock covers just the install and is let go at the end of each turn of the loop.
        auto engine = makeLoadedStreamEngine (midi, tempo, windowSeconds);
        auto engines = streamSet.lock();
        engines.install (slot, std::move (engine));
    }

    OVLogger::getInstance()->logInfo (Line() << "Started parallel playback with " << (int) streams.size() << " streams");
}

void OrvantisAudioProcessor::stopPlayback()
{
    // Callers that also want the master phrase silent stop it separately, as the recording handler
    // does.
    player.stopAll();
}

void OrvantisAudioProcessor::stopAllParallelPlayback()
{
    player.stopStreamEngines();
}

//==============================================================================
// Live mode.

void OrvantisAudioProcessor::setLiveModeEnabled (bool enabled)
{
    // Setting the mode it already has ends here, so a repeated call neither stops playback nor
    // forgets the clips.
    if (! liveScheduler.exchangeEnabled (enabled))
        return;

    if (enabled)
    {
        // Live mode takes over the output: normal playback ends, and the armed generation is
        // dropped so that it cannot come in later at a bar line.
        stopPlayback();
        clearPendingGeneration();
        return;
    }

    // The scheduler forgets its clips and orders before the engines stop. The other way round, an
    // order falling due in between could start an engine again.
    liveScheduler.forgetEverything();
    player.stopStreamEngines();
}

void OrvantisAudioProcessor::setLiveClip (const LiveClipState& clip)
{
    // A clip whose slot cannot be claimed is not handed to the scheduler, so any clip it already
    // holds stays unchanged.
    if (routes.claim (clip.slot))
        liveScheduler.setClip (clip);
}

void OrvantisAudioProcessor::removeLiveClip (const juce::String& generationId)
{
    liveScheduler.removeClip (generationId);
}

bool OrvantisAudioProcessor::isLiveClipPlaying (const juce::String& generationId) const
{
    return liveScheduler.isClipPlaying (generationId);
}

void OrvantisAudioProcessor::rebuildLiveEngineForSlot (int slot, bool immediate)
{
    liveScheduler.rebuildSlot (slot, immediate);
}

float OrvantisAudioProcessor::getLiveProgressForGenId (const juce::String& generationId) const
{
    return liveScheduler.getProgress (generationId);
}

double OrvantisAudioProcessor::getLivePlaybackTimeForGenId (const juce::String& generationId) const
{
    return liveScheduler.getPlaybackTime (generationId);
}

//==============================================================================
// Queued rebuilds. A rebuild queued for a bar line or a sample position is merged and loaded into
// an engine on the message thread and sent to the audio thread as an owned order; when it comes
// due the audio thread swaps that engine in (or lets the slot's playing engine take over its run,
// keeping the phase) and sends the order back to be destroyed here.

LiveClipScheduler::OrderCounts OrvantisAudioProcessor::getLiveRebuildCounts() const noexcept
{
    return liveScheduler.getOrderCounts();
}

//==============================================================================
// Playhead queries.

int OrvantisAudioProcessor::blocksBehindForSlot (int slot) const
{
    return playheads.blocksBehindForSlot (slot);
}

float OrvantisAudioProcessor::getParallelPlaybackProgress() const
{
    return playheads.firstStreamProgress();
}

double OrvantisAudioProcessor::getCurrentPlaybackTimeSeconds() const
{
    // The armed engine comes first, measured for its own destination. Only when it is silent does
    // the first playing stream answer, and -1 then means that nothing plays.
    if (player.isPlaying())
        return playheads.timeOf (player.getTargetSlot(), player.getEngine());

    return playheads.firstStreamTime();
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
    // Copied once under its lock, so the saved length and loop points belong to the same setting.
    const auto timing = getMasterInputTiming();
    state.recordingDuration = timing.lengthSeconds;
    state.loopStart = timing.loopStartSeconds;
    state.loopEnd = timing.loopEndSeconds;
    // Set for an empty list too, so that the state counts as having a list; the reading side
    // leaves the present generations alone when this is false.
    state.hasGenerations = true;
    state.generations = generationManager.getGenerations();

    PluginStateCodec::write (state, currentSampleRate.load(), destData);
}

void OrvantisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = PluginStateCodec::read (data, sizeInBytes, currentSampleRate.load());
    // Data that cannot be read changes nothing. Below, too, each value missing from the state
    // leaves the present one in place.
    if (! restored.has_value())
        return;

    const auto& state = *restored;

    if (state.hasTake)
        recordingEngine.setTake (state.take, state.takeTempo);

    if (state.padToBar.has_value())
        padToBar = *state.padToBar;
    if (state.autoRecordOnPlay.has_value())
        autoRecorder.restoreEnabled (*state.autoRecordOnPlay);
    restoreMasterInputTiming (state.recordingDuration, state.loopStart, state.loopEnd);

    if (! state.hasGenerations)
        return;

    // A copy, because the cap shortens the list and the restored state is const. The cap comes
    // before the log line, which therefore gives the number kept.
    auto generations = state.generations;
    PluginStateCodec::applyCap (generations, GenerationManager::maxGenerations);

    // The undo steps belong to the list about to be replaced; undoing one afterwards would act on
    // generations that are no longer there.
    generationManager.getUndoManager().clearUndoHistory();
    OVLogger::getInstance()->logInfo ("Restored " + juce::String (generations.size()) + " generations from state");
    generationManager.restoreGenerations (generations);
}

//==============================================================================
// The master input as the master panel changes it.

void OrvantisAudioProcessor::installMasterTake (const juce::MidiBuffer& midi, double tempo)
{
    // A running recording ends first, so that it does not go on adding notes to the take installed
    // below.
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

// The host may report no tempo, which leaves 0 in the stored value. Code that divides by the tempo
// or records with it should ask here and get 120 in that case.
double OrvantisAudioProcessor::getUsableHostTempo() const noexcept
{
    return TimingLimits::tempoOr (hostTempo.load(), 120.0);
}

double OrvantisAudioProcessor::getUsableSampleRate() const noexcept
{
    return TimingLimits::sampleRateOr (currentSampleRate.load(), 44100.0);
}

namespace
{
// Replaces NaN and infinity only; negative times pass through unchanged.
double finiteOrZero (double seconds) noexcept
{
    return std::isfinite (seconds) ? seconds : 0.0;
}
} // namespace

void OrvantisAudioProcessor::setMasterInputTiming (double lengthSeconds, double loopStartSeconds, double loopEndSeconds) noexcept
{
    // The values are checked before the spin lock is taken and written as one, so the lock stays
    // short and no reader sees a new length beside an old loop.
    const MasterInputTiming timing { finiteOrZero (lengthSeconds), finiteOrZero (loopStartSeconds), finiteOrZero (loopEndSeconds) };
    const juce::SpinLock::ScopedLockType lock (masterInputTimingLock);
    masterInputTiming = timing;
}

void OrvantisAudioProcessor::setMasterInputLoop (double loopStartSeconds, double loopEndSeconds) noexcept
{
    const juce::SpinLock::ScopedLockType lock (masterInputTimingLock);
    masterInputTiming.loopStartSeconds = finiteOrZero (loopStartSeconds);
    masterInputTiming.loopEndSeconds = finiteOrZero (loopEndSeconds);
}

MasterInputTiming OrvantisAudioProcessor::getMasterInputTiming() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (masterInputTimingLock);
    return masterInputTiming;
}

void OrvantisAudioProcessor::restoreMasterInputTiming (std::optional<double> lengthSeconds, std::optional<double> loopStartSeconds,
                                                       std::optional<double> loopEndSeconds) noexcept
{
    // A saved loop needs both of its points; a state with only one keeps the loop there is.
    const juce::SpinLock::ScopedLockType lock (masterInputTimingLock);
    if (lengthSeconds.has_value())
        masterInputTiming.lengthSeconds = *lengthSeconds;
    if (loopStartSeconds.has_value() && loopEndSeconds.has_value())
    {
        masterInputTiming.loopStartSeconds = *loopStartSeconds;
        masterInputTiming.loopEndSeconds = *loopEndSeconds;
    }
}

void OrvantisAudioProcessor::restartMasterPhraseOnLoop (const juce::MidiBuffer& loopMidi, double loopLengthSeconds)
{
    // Served by the next block: the audio thread renders that engine.
    masterPhrase.requestRestartOnLoop (loopMidi, loopLengthSeconds);
}

int OrvantisAudioProcessor::getNumLiveClips() const
{
    return liveScheduler.getNumClips();
}

std::optional<OrvantisAudioProcessor::LiveClipState> OrvantisAudioProcessor::getLiveClip (const juce::String& generationId) const
{
    return liveScheduler.getClip (generationId);
}

bool OrvantisAudioProcessor::routePlayingGeneration (int slot)
{
    // On false the generation goes on playing to its present destination.
    if (! routes.claim (slot))
        return false;

    player.routeTo (slot);
    return true;
}

//==============================================================================
// The window's doorway.

void OrvantisAudioProcessor::startRecording()
{
    recordingEngine.startRecording (getUsableHostTempo(), 0.0, getUsableSampleRate());
}

void OrvantisAudioProcessor::stopRecording()
{
    recordingEngine.stopRecording();
}

void OrvantisAudioProcessor::addGeneration (const Generation& generation)
{
    generationManager.addGeneration (generation);
}

void OrvantisAudioProcessor::addGenerations (const juce::Array<Generation>& generations)
{
    generationManager.addGenerations (generations);
}

bool OrvantisAudioProcessor::addAndArmGenerations (const juce::Array<Generation>& results)
{
    // Added before arming, because the arming below works on the stored generation, found by its
    // id, and not on the caller's copy.
    generationManager.addGenerations (results);

    if (results.isEmpty())
        return false;

    if (const auto* first = generationManager.findGeneration (results.getReference (0).id))
        armGeneration (*first, first->midi, GenerationTiming::armLoopLengthSeconds (*first));

    // True says that there were results. If the first one is not found in the store, nothing has
    // been armed.
    return true;
}

int OrvantisAudioProcessor::slotForGeneration (const Generation& generation) const
{
    // With receiver mode off the host output is used even if the generation names a receiver; its
    // stored target is kept for when the mode comes back on.
    return isReceiverModeEnabled() ? slotForReceiver (generation.targetReceiverUuid) : -1;
}

int OrvantisAudioProcessor::slotForReceiver (const juce::String& receiverUuid) const
{
    return receiverUuid.isEmpty() ? -1 : receiverRegistry.getSlotForUuid (receiverUuid);
}

void OrvantisAudioProcessor::armGeneration (const Generation& generation, const juce::MidiBuffer& loopMidi, double loopLengthSeconds,
                                            double sourceSampleRate)
{
    armGenerationForSync (loopMidi, generation.generationTempo, loopLengthSeconds, generation.id, slotForGeneration (generation),
                          sourceSampleRate);
}

int OrvantisAudioProcessor::playGeneration (const Generation& generation, const juce::MidiBuffer& loopMidi, double loopLengthSeconds,
                                            double sourceSampleRate)
{
    // Worked out before the arming so that the ring reset and the returned value refer to the same
    // slot, even if the receivers change meanwhile.
    const auto slot = slotForGeneration (generation);
    armGeneration (generation, loopMidi, loopLengthSeconds, sourceSampleRate);

    // The audio thread owns the engine and the rings: the start is handed over armed, in the
    // next block without DAW sync (the receiver's ring reset posted first), else at the next
    // bar line.
    if (isSyncToDawEnabled())
    {
        requestArmedStart (ArmedStart::atBarLine);
    }
    else
    {
        if (slot >= 0)
            requestReceiverRingReset (slot);
        requestArmedStart (ArmedStart::inNextBlock);
    }

    return slot;
}

void OrvantisAudioProcessor::configureTranscription (SettingsManager& settings)
{
    transcription.parameters.configureTranscription (settings);
}

void OrvantisAudioProcessor::selectTranscriptionScale (int scaleCode) noexcept
{
    transcription.parameters.selectScale (scaleCode);
}

TranscriptionOptions OrvantisAudioProcessor::getTranscriptionOptions() const noexcept
{
    return transcription.parameters.load();
}

PlaybackSnapshot OrvantisAudioProcessor::getPlaybackSnapshot() const
{
    PlaybackSnapshot snapshot;
    snapshot.master = masterEngine.getState();
    // The slot is read once, and its lag is taken from the snapshot's copy, so the two match even
    // if the generation is routed elsewhere during the call.
    snapshot.generationSlot = player.getTargetSlot();
    snapshot.generationBlocksBehind = blocksBehindForSlot (snapshot.generationSlot);
    snapshot.generation = player.getEngine().getState();
    // Asked of the stream engines only when it counts: nothing reads it while the armed engine plays.
    if (! snapshot.generation.playing)
        snapshot.parallelProgress = getParallelPlaybackProgress();
    snapshot.armedStartRequested = isArmedStartRequested();
    snapshot.masterStartPending = isMasterStartPending();
    snapshot.recordState = recordingEngine.state.load();
    snapshot.recordedSamples = recordingEngine.recordedSamples.load();
    // Tempo and rate go out as stored and may be 0; the getUsable methods are the ones that fall
    // back to 120 and 44100.
    snapshot.hostTempo = hostTempo.load();
    snapshot.sampleRate = currentSampleRate.load();
    return snapshot;
}
