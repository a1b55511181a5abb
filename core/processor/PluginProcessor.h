#pragma once

#include "algorithms/registry/AlgorithmManager.h"
#include "core/engines/AlgorithmRequestRunner.h"
#include "core/engines/Generation.h"
#include "core/engines/GenerationManager.h"
#include "core/engines/PlaybackEngine.h"
#include "core/engines/RecordingEngine.h"
#include "core/processor/ArmedGenerationIds.h"
#include "core/processor/ArmedGenerationStarter.h"
#include "core/processor/AutoRecorder.h"
#include "core/processor/GenerationPlayer.h"
#include "core/processor/HostTransportReader.h"
#include "core/processor/LiveClipScheduler.h"
#include "core/processor/MasterInputTiming.h"
#include "core/processor/MasterPhrasePlayer.h"
#include "core/processor/PlaybackSnapshot.h"
#include "core/processor/PlayheadQueries.h"
#include "core/processor/PreviewNoteQueue.h"
#include "core/processor/ReceiverRoutes.h"
#include "core/processor/StreamEngineSet.h"
#include "receiver/registry/SharedReceiverRegistry.h"
#include "transcriber/Transcription.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class HostControlBridge;
class MessageThreadTicker;
class SettingsManager;

/** The main plug-in's processor: an instrument with one silent stereo output and MIDI in and out.

    It owns the engines and lists of the main plug-in (the recording engine with the take, the
    generation list, the master phrase's engine, the algorithms) and gives each job to a
    component that owns its state and offers it as named methods: the host transport reader (the
    play head, read once per block), the receiver routes (writer claims, ring writes and ring
    resets), the auto-recorder, the armed-generation starter (what is armed and the request to
    start it), the generation player (the generation engine, its destination, its start and its
    following of the host), the live-clip scheduler, the stream engine set (the engines of
    parallel streams and live clips, and those waiting for release), the master phrase player,
    the preview note queue, the playhead queries and the algorithm request runner.

    processBlock() is the list of the block's steps, each a call into one component; what the
    message thread asks of a block reaches it in one of three ways. Armings, start requests, live
    rebuilds and master loop restarts are owned objects, made whole on the message thread, that
    travel through fixed-size hand-off queues; the block only moves pointers and hands each one
    back through a second queue, to be destroyed by the message thread's ticker. Single requests
    (all-notes-off, ring resets, switches such as "DAW-Sync" and "+Master") are atomics. The rest
    is guarded by short spin locks: the stream engines' lock, each engine's own lock and the
    master phrase's lock, each held only for a swap, a copy or a render; the take and the preview
    notes the block only tries, and what it could not add waits for the next block. The block
    never allocates in steady state (its scratch is sized in advance, engines it would build are
    built on the message thread when the start is arranged) and writes its log lines through the
    logger's real-time queue.

    The message thread's ticker (every 25 ms) passes the recorder's state on, frees what the
    blocks handed back, builds what they asked for, keeps room for a growing take and gives back
    the claims of receiver slots nothing uses any more.

    Lock order: the stream engines' lock before any engine's own lock.
*/
class OrvantisAudioProcessor : public juce::AudioProcessor, public juce::AsyncUpdater, public juce::VST3ClientExtensions
{
public:
    /** Builds the editor; installed by the plug-in shell, so the engine never depends on the UI. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(OrvantisAudioProcessor&)>;

    /** One destination's buffer of a parallel group: (MIDI, slot), slot -1 being the host output. */
    using Stream = std::pair<juce::MidiBuffer, int>;

    /** One live clip: a generation switched on in live mode. */
    using LiveClipState = ::LiveClipState;

    OrvantisAudioProcessor();
    ~OrvantisAudioProcessor() override;

    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }

    //==============================================================================
    // Host-facing operations.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    const juce::String getName() const override { return "Orvantis Master Instrument"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Passes the last recording state to onRecordStateChanged (message thread). */
    void handleAsyncUpdate() override;

    /** Answers the host control interface (see HostControl.h) when this process enabled it. */
    std::int32_t queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object) override;

    //==============================================================================
    // Recording.
    /** The auto-record switch: start recording when the host starts playing. */
    void setAutoRecordOnPlay (bool enabled);
    bool isAutoRecordOnPlay() const noexcept { return autoRecorder.isEnabled(); }

    /** The saved "padToBar" switch. */
    void setPadToBar (bool enabled) noexcept { padToBar = enabled; }
    bool isPadToBar() const noexcept { return padToBar.load(); }

    /** The state the recorder reported last (the one onRecordStateChanged gets next). */
    RecordState getLastRecordState() const noexcept { return (RecordState) lastRecordState.load(); }

    //==============================================================================
    // Bar-aligned starts (message thread).
    /** Starts the master phrase at the next bar line, at once when the host is stopped. The third
        argument is not used. */
    void requestAlignedPlayback (const juce::MidiBuffer& midi, double loopLengthSeconds, double unused = 0.0);

    /** Arms one generation; nothing starts until requestArmedStart asks for it. The buffer's
        sample times are at `sourceSampleRate` (0: the stored generation's rate, found by id, else
        the processor's rate) and are converted to the processor's rate when it starts. */
    void armGenerationForSync (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds, const juce::String& generationId,
                               int targetSlot, double sourceSampleRate = 0.0);

    /** Arms a group of parallel streams (the selection, already tiled to one window) and asks for
        its start at the next bar line. */
    void armParallelGroupForSync (const std::vector<Stream>& streams, double tempo, double windowSeconds);

    /** Disarms: empties the armed buffers and ids. */
    void clearPendingGeneration();

    /** When the armed generation (or group) starts once asked: at the next bar line (at once
        while the host is stopped), in the next block, or when the playing generation's loop
        comes round (at the bar line when nothing plays). */
    enum class ArmedStart
    {
        atBarLine,
        inNextBlock,
        atLoopEnd
    };

    /** Asks the audio thread to start what is armed. */
    void requestArmedStart (ArmedStart when = ArmedStart::atBarLine);

    /** True until the audio thread has served the last requestArmedStart (or dropped it). */
    bool isArmedStartRequested() const noexcept { return armedStarter.isStartRequested(); }

    /** "DAW-Sync": generations stop with the host, start again with it, and follow its jumps. */
    void setSyncToDawEnabled (bool enabled) noexcept { syncToDAWEnabled = enabled; }
    bool isSyncToDawEnabled() const noexcept { return syncToDAWEnabled.load(); }

    /** "+Master": a generation starts in step with the master phrase, and the host's start
        starts the master phrase too. */
    void setPlayBothEnabled (bool enabled) noexcept { playBothEnabled = enabled; }
    bool isPlayBothEnabled() const noexcept { return playBothEnabled.load(); }

    bool isMasterStartPending() const noexcept { return masterPhrase.isStartPending(); }
    bool isMasterWaitingForBarResync() const noexcept { return masterPhrase.isWaitingForBarResync(); }

    /** Stops the master phrase and drops its pending start and re-syncs. */
    void stopMasterPhrase();

    juce::String getArmedGenerationId() const;
    juce::String getPlayingGenerationId() const;

    //==============================================================================
    // Preview notes and all-notes-off.
    /** Auditions a note for 0.2 s through the host output (slot -1) or a receiver slot. */
    void previewMidiNote (int note, juce::uint8 velocity, int slot);

    /** Empties both preview lists without note-offs. */
    void clearPreviewNotes();

    /** Asks the next block for control changes 120, 123 and 64 on all 16 channels of the host output. */
    void requestHostAllNotesOff() noexcept { hostAllNotesOffRequested = true; }

    /** Empties the MIDI ring of receiver slot `slot` (0 to 4) at the start of the next block, on
        the audio thread that writes the rings: both positions and sequences 0 and no silence
        request. -1 asks it for every claimed slot, each with a silence request for its receiver,
        and then adds 1 to the registry header's change counter (the panels' Stop All). A slot
        that another instance writes is left alone. Message thread. */
    void requestReceiverRingReset (int slot);

    //==============================================================================
    // Parallel streams and live clips.
    void playGenerationsParallel (const std::vector<Stream>& streams, double tempo, double windowSeconds);
    void stopPlayback();
    void stopAllParallelPlayback();
    void setLiveModeEnabled (bool enabled);

    /** Inserts or replaces a live clip under its generation id and rebuilds its slot. */
    void setLiveClip (const LiveClipState& clip);
    void removeLiveClip (const juce::String& generationId);
    bool isLiveClipPlaying (const juce::String& generationId) const;
    void rebuildLiveEngineForSlot (int slot, bool immediate);

    float getParallelPlaybackProgress() const;
    double getCurrentPlaybackTimeSeconds() const;
    float getLiveProgressForGenId (const juce::String& generationId) const;
    double getLivePlaybackTimeForGenId (const juce::String& generationId) const;

    /** Live rebuild orders made so far, and where they were destroyed. */
    LiveClipScheduler::OrderCounts getLiveRebuildCounts() const noexcept;

    /** Blocks by which the listener of `slot` lags the render: 0 for the host output, up to 2
        for a receiver. */
    int blocksBehindForSlot (int slot) const;

    /** Blocks rendered so far, samples rendered so far, and the host transport of the last block. */
    juce::uint64 getBlockCount() const noexcept { return transport.getBlockCount(); }
    juce::int64 getRunningSampleCount() const noexcept { return liveScheduler.getRunningSampleCount(); }
    bool isHostPlaying() const noexcept { return transport.isHostPlaying(); }

    //==============================================================================
    // Algorithm requests and their MIDI files.
    void executeAlgorithmsAsync (const juce::MidiBuffer& inputMidi, const juce::Array<juce::String>& algorithmIds, const juce::var& params,
                                 std::function<void (juce::Array<Generation>)> onComplete);
    juce::String createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds);
    juce::MidiBuffer loadMidiFileToBuffer (const juce::String& filePath, double bpm);

    //==============================================================================
    // Members, in the order they are built.

    std::function<void (bool)> onTranscriptionFinished;
    std::function<void()> onRetranscriptionRequested;
    std::function<void (RecordState)> onRecordStateChanged;

private:
    // The engines and lists: the window reads them through the doorway's accessors and changes
    // them only through its intent methods.
    RecordingEngine recordingEngine;
    GenerationManager generationManager;

    // The generation that plays on its own, built before the engine reference below names its
    // engine. The members its context names come later and are used only once all are built.
    GenerationPlayer player { { armedStarter, generationIds, routes, streamSet, liveScheduler, masterPhrase, masterEngine, autoRecorder,
                                currentSampleRate, hostTempo, syncToDAWEnabled, playBothEnabled } };

    /** The player's engine, under its own name inside the processor. */
    PlaybackEngine& generationEngine { player.getEngine() };
    PlaybackEngine masterEngine;
    std::unique_ptr<AlgorithmManager> algorithmManager;

private:
    std::atomic<bool> hostAllNotesOffRequested { false };

    // Written by prepareToPlay and the host transport reading only; read through the getters.
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<double> hostTempo { 120.0 };

    std::atomic<bool> padToBar { true };
    std::atomic<int> lastRecordState { 0 };
    std::atomic<bool> previousTakeKept { false }; ///< the last recording brought no notes and gave the old take back

    HostTransportReader transport { hostTempo };

    AutoRecorder autoRecorder { recordingEngine };

    // Taken by the message thread and the state calls only, never by the audio thread.
    mutable juce::SpinLock masterInputTimingLock;
    MasterInputTiming masterInputTiming;

    SharedReceiverRegistry receiverRegistry;
    int ticksSinceGhostSweep = 0; ///< message thread only
    /** The playing generation's destination (the player's), read only. */
    const std::atomic<int>& generationTargetSlot { player.getTargetSlotAtomic() };

    /** The "+Master" flag; written through setPlayBothEnabled, read through isPlayBothEnabled. */
    std::atomic<bool> playBothEnabled { false };
    /** The audio-to-MIDI transcriber and its parameters; unavailable when its models did not load. */
    Transcription transcription;

private:
    // The ids of armed generations and the serial of the playing one.
    ArmedGenerationIds generationIds;
    std::atomic<bool> syncToDAWEnabled { false };

public:
    /** Host tempo at the last bar-grid alignment of the master phrase, shared by every instance
        in the process. */
    static double getLastSyncedTempo() noexcept { return MasterPhrasePlayer::getLastSyncedTempo(); }

private:
    //==============================================================================
    // The block, step by step.
    void renderStreamEngines (const BlockPosition&, juce::MidiBuffer& midiMessages);
    void answerHostAllNotesOff (juce::MidiBuffer& midiMessages);
    void emitPreviewNotes (const BlockPosition&, juce::MidiBuffer& midiMessages);

    // Shared helpers.
    void onRecordingStateChanged (RecordState state);
    void requestRecordStateUpdate();
    void resetInputCapture();
    void restoreMasterInputTiming (std::optional<double> lengthSeconds, std::optional<double> loopStartSeconds,
                                   std::optional<double> loopEndSeconds) noexcept;
    void onPreviousTakeKept();
    void answerAutoRecorder (const AutoRecorder::Changes& changes);

    bool isReceiverSlotInUse (int slot) const;

    std::unique_ptr<PlaybackEngine> makeLoadedStreamEngine (const juce::MidiBuffer& midi, double tempo, double windowSeconds) const;

    void onMessageThreadTick();
    void writeStartupLines();

    //==============================================================================
    EditorFactory editorFactory;

    // The routes into receiver slots: writer claims, ring writes and ring resets.
    ReceiverRoutes routes { receiverRegistry };

    // Stream engines and the engines waiting for release.
    mutable StreamEngineSet streamSet;

    // The panels' playheads: the engines' places as their listeners hear them.
    PlayheadQueries playheads { transport, receiverRegistry, streamSet };

    // What is armed for the next start, and the request to start it.
    ArmedGenerationStarter armedStarter { { generationEngine, streamSet, generationIds, currentSampleRate, hostTempo } };

    // Live mode: the clips, their engines' rebuilds and the running sample count.
    LiveClipScheduler liveScheduler { { streamSet, receiverRegistry, transport, playheads, currentSampleRate, hostTempo,
                                        syncToDAWEnabled } };

    // The master phrase, its start and its alignment to the host's bars.
    MasterPhrasePlayer masterPhrase { masterEngine, recordingEngine };

    // The transcriber of this version is never handed audio; its captured-audio state stays empty.
    std::atomic<bool> inputWaveformVisible { false };
    std::atomic<int> capturedInputSamples { 0 };

    PreviewNoteQueue previewNotes;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 1 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };

    // Audio-thread scratch, sized in advance so that a block never allocates.
    juce::MidiBuffer streamRender;
    PreviewNoteQueue::Output previewOutput;

    // Work the audio thread hands to the message thread.
    std::atomic<bool> recordStateUpdatePending { false };
    std::atomic<bool> thumbnailResetPending { false };
    std::unique_ptr<MessageThreadTicker> ticker;

    // The control surface for a host without the editor, built only when the process asks for it.
    std::unique_ptr<HostControlBridge> hostControl;

    // The algorithm requests this processor started; they end before it does.
    AlgorithmRequestRunner requestRunner { algorithmManager, generationManager, recordingEngine, currentSampleRate, hostTempo };

public:
    //==============================================================================
    // The master input as the master panel changes it (message thread). The take changes only
    // under the recorder's lock, which the audio thread's append and copy only try, so neither
    // side ever sees half a take.
    /** Makes `midi` the take (sample times at the processor's current rate) at `tempo` BPM; a
        tempo of 0 or less, or unusable, becomes 120. A running recording is stopped first. */
    void installMasterTake (const juce::MidiBuffer& midi, double tempo);

    /** A copy of the take as it stands, also while a recording grows it. */
    juce::MidiBuffer copyMasterTake() const;

    /** The take's tempo, 120 when it holds none usable. */
    double getMasterTakeTempo() const noexcept;

    /** The host tempo as last reported, and the rate prepareToPlay was given (any thread). */
    double getHostTempo() const noexcept { return hostTempo.load(); }
    double getCurrentSampleRate() const noexcept { return currentSampleRate.load(); }

    /** The host tempo, 120 when the host reported none usable. */
    double getUsableHostTempo() const noexcept;

    /** The processor's sample rate, 44100 when it is unknown. */
    double getUsableSampleRate() const noexcept;

    /** Writes the master input's length and loop (seconds), as the saved state keeps them. */
    void setMasterInputTiming (double lengthSeconds, double loopStartSeconds, double loopEndSeconds) noexcept;

    /** Writes the master input's loop (seconds), its length unchanged. */
    void setMasterInputLoop (double loopStartSeconds, double loopEndSeconds) noexcept;

    /** The master input's length and loop as last written, all three from the same write. */
    MasterInputTiming getMasterInputTiming() const noexcept;

    /** While the master phrase plays: restarts it on `loopMidi` (the visible loop, from sample 0,
        `loopLengthSeconds` long) at the position it had reached, so a changed loop is heard at
        once and hidden notes stay silent. Nothing while it does not play. */
    void restartMasterPhraseOnLoop (const juce::MidiBuffer& loopMidi, double loopLengthSeconds);

    // Live-clip queries of the generations table (message thread).
    bool isLiveModeEnabled() const noexcept { return liveScheduler.isEnabled(); }

    /** The number of live clips switched on. */
    int getNumLiveClips() const;

    /** A copy of the live clip of this generation; nullopt when it is not on. */
    std::optional<LiveClipState> getLiveClip (const juce::String& generationId) const;

    /** Moves the generation that plays on to another destination (-1 the host output, 0 to 4 a
        receiver) from the next block on, claiming the receiver's ring first. False, changing
        nothing, when another main instance writes that slot. */
    bool routePlayingGeneration (int slot);

public:
    //==============================================================================
    // The window's doorway (message thread). What the panels ask of the engines, as intents;
    // the panels read the engines only through the snapshot and the read accessors below.

    // Recording.
    /** Starts a recording at the usable host tempo and sample rate, from position 0. */
    void startRecording();

    /** Stops a running recording; nothing when none runs. */
    void stopRecording();

    /** The recorder's state as it stands now. */
    RecordState getRecordState() const noexcept { return recordingEngine.state.load(); }
    bool isRecording() const noexcept { return getRecordState() == RecordState::Recording; }
    /** True when the last recording ended without notes and gave back, untouched, the take it had
        replaced; false again once another recording starts. */
    bool wasPreviousTakeKept() const noexcept { return previousTakeKept.load(); }

    /** Samples recorded into the take so far (the recording cursor). */
    juce::int64 getRecordedSamples() const noexcept { return recordingEngine.recordedSamples.load(); }

    /** The take's tempo as the recorder holds it (not replaced when unusable). */
    double getRecordingTempo() const noexcept { return recordingEngine.tempo.load(); }

    // Generations.
    /** Adds one generation, or several, to the list (no arming). */
    void addGeneration (const Generation& generation);
    void addGenerations (const juce::Array<Generation>& generations);

    /** The one arming rule: adds `results`, then arms the first of them, with its stored MIDI
        and loop, on its receiver's slot (slotForGeneration). False, arming nothing, when there
        was none. */
    bool addAndArmGenerations (const juce::Array<Generation>& results);

    /** Receiver mode, as the generations table shows it: while it is off every generation plays
        on the host output, whatever receiver it names. */
    void setReceiverModeEnabled (bool enabled) noexcept { receiverModeEnabled = enabled; }
    bool isReceiverModeEnabled() const noexcept { return receiverModeEnabled.load(); }

    /** The destination a generation plays on: its receiver's slot while receiver mode is on and
        it names one (-1 when that receiver is gone), else -1, the host output. */
    int slotForGeneration (const Generation& generation) const;

    /** The slot of the receiver with this id; -1 for an empty id or a receiver that is gone. */
    int slotForReceiver (const juce::String& receiverUuid) const;

    /** Arms `generation` on its slot with `loopMidi` (its loop as the caller shows it, sample
        times at `sourceSampleRate`; 0 the stored generation's rate), `loopLengthSeconds` long. */
    void armGeneration (const Generation& generation, const juce::MidiBuffer& loopMidi, double loopLengthSeconds,
                        double sourceSampleRate = 0.0);

    /** Plays `generation` on its slot: armed as armGeneration does, started at the next bar line
        with DAW-Sync, else in the next block after its receiver's ring is emptied. Returns the slot. */
    int playGeneration (const Generation& generation, const juce::MidiBuffer& loopMidi, double loopLengthSeconds,
                        double sourceSampleRate = 0.0);

    /** Stops the generation that plays (and live clips and parallel streams, as stopPlayback does). */
    void stopGeneration() { stopPlayback(); }

    /** The destination of the generation that plays: -1 the host output, 0 to 4 a receiver. */
    int getGenerationTargetSlot() const noexcept { return player.getTargetSlot(); }

    // Transcription.
    /** Reads the transcription's parameters from the settings group "transcription". */
    void configureTranscription (SettingsManager& settings);

    /** Selects the scale the transcription snaps to (0 none). */
    void selectTranscriptionScale (int scaleCode) noexcept;

    /** The transcription's parameters as they stand. */
    TranscriptionOptions getTranscriptionOptions() const noexcept;

    // Playback as the window shows it.
    /** The playback and recording state of this moment, for one UI tick. The audio thread is
        never held up by it: an engine read that overlaps a block is read again. */
    PlaybackSnapshot getPlaybackSnapshot() const;

    // Read access for the panels that show the lists.
    GenerationManager& getGenerationManager() noexcept { return generationManager; }
    const GenerationManager& getGenerationManager() const noexcept { return generationManager; }
    SharedReceiverRegistry& getReceiverRegistry() noexcept { return receiverRegistry; }
    const SharedReceiverRegistry& getReceiverRegistry() const noexcept { return receiverRegistry; }
    const RecordingEngine& getRecordingEngine() const noexcept { return recordingEngine; }
    const PlaybackEngine& getMasterEngine() const noexcept { return masterEngine; }
    const PlaybackEngine& getGenerationEngine() const noexcept { return player.getEngine(); }
    AlgorithmManager& getAlgorithmManager() noexcept { return *algorithmManager; }
    const Transcription& getTranscription() const noexcept { return transcription; }

private:
    std::atomic<bool> receiverModeEnabled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisAudioProcessor)
};
