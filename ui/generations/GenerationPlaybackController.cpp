#include "ui/generations/GenerationPlaybackController.h"

#include "core/GenerationManager.h"
#include "core/GenerationTiming.h"
#include "core/PluginProcessor.h"
#include "receiver/SharedReceiverRegistry.h"
#include "settings/OVLogger.h"
#include "ui/generations/SelectedPlayback.h"
#include "ui/views/ProcessorPlayback.h"

namespace
{
juce::String firstEight (const juce::String& id)
{
    return id.substring (0, 8);
}
} // namespace

GenerationPlaybackController::GenerationPlaybackController (GenerationManager& m, OrvantisAudioProcessor& p,
                                                            const SharedReceiverRegistry& r)
    : manager (m), processor (p), registry (r)
{
}

//==============================================================================
void GenerationPlaybackController::setPlayingRow (int displayIndex, Refresh refresh)
{
    if (playingRow == displayIndex && refresh == Refresh::whenMoved)
        return;

    playingRow = displayIndex;
    if (onPlayingRowChanged)
        onPlayingRowChanged();
}

int GenerationPlaybackController::slotFor (const Generation& generation) const
{
    if (! receiverMode || generation.targetReceiverUuid.isEmpty())
        return -1;
    return registry.getSlotForUuid (generation.targetReceiverUuid);
}

int GenerationPlaybackController::previewSlotFor (const juce::String& receiverUuid) const
{
    return receiverMode && receiverUuid.isNotEmpty() ? processor.receiverRegistry.getSlotForUuid (receiverUuid) : -1;
}

bool GenerationPlaybackController::isLiveMode() const
{
    return processor.isLiveModeEnabled();
}

void GenerationPlaybackController::setLiveMode (bool on)
{
    processor.setLiveModeEnabled (on);
    if (on)
        setPlayingRow (nothingPlaying);
}

double GenerationPlaybackController::processorRate() const
{
    const auto rate = ProcessorPlayback::sampleRate (processor);
    return rate > 0.0 ? rate : Generation::fallbackSampleRate;
}

//==============================================================================
bool GenerationPlaybackController::showsPlaying (int displayIndex, const Generation& generation) const
{
    const auto busy = ProcessorPlayback::isGenerationPlaybackActive (processor);

    if (playingRow == displayIndex)
        return true;
    if (playingRow == liveClipsPlaying)
        return processor.isLiveModeEnabled() && processor.isLiveClipPlaying (generation.id);
    if (playingRow == nothingPlaying)
        return busy && processor.getPlayingGenerationId() == generation.id;
    if (playingRow == selectionPlaying)
        return busy && generation.isSelectedForPlay;
    return false;
}

bool GenerationPlaybackController::isPlayingHere (int displayIndex, const Generation& generation) const
{
    if (processor.isLiveModeEnabled())
        return processor.isLiveClipPlaying (generation.id);
    return playingRow == displayIndex;
}

bool GenerationPlaybackController::isArmed (const juce::String& generationId) const
{
    return processor.getArmedGenerationId() == generationId;
}

juce::String GenerationPlaybackController::followedIdFor (const Generation& generation) const
{
    return processor.isLiveModeEnabled() ? generation.id : juce::String();
}

//==============================================================================
void GenerationPlaybackController::notifyStarted()
{
    if (onPlaybackStarted)
        onPlaybackStarted();
}

void GenerationPlaybackController::notifyStopped()
{
    if (onPlaybackStopped)
        onPlaybackStopped();
}

void GenerationPlaybackController::armClip (const Clip& clip, double tempo, int slot)
{
    processor.armGenerationForSync (clip.midi, tempo, clip.loopLengthSeconds, clip.generationId, slot, clip.sampleRate);
}

void GenerationPlaybackController::togglePlay (int displayIndex, const Clip& clip)
{
    if (playingRow == displayIndex)
    {
        processor.stopPlayback();
        setPlayingRow (nothingPlaying);
        notifyStopped();
        return;
    }

    if (ProcessorPlayback::isGenerationPlaybackActive (processor))
    {
        const auto wasSelection = playingRow == selectionPlaying;
        processor.stopPlayback();
        if (wasSelection)
            processor.stopAllParallelPlayback();
    }

    const auto* stored = manager.findGeneration (clip.generationId);
    if (stored == nullptr)
        return;

    const auto slot = slotFor (*stored);
    OVLogger::getInstance()->logInfo ("Play loop " + juce::String (clip.loopStart, 2) + "-" + juce::String (clip.loopEnd, 2)
                                      + "s tempo=" + juce::String (stored->generationTempo, 1));

    // The audio thread owns the engine and the rings: the start is handed over armed, in the
    // next block without DAW sync (the receiver's ring reset posted first), else at the next
    // bar line.
    armClip (clip, stored->generationTempo, slot);
    if (processor.isSyncToDawEnabled())
    {
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::atBarLine);
    }
    else
    {
        if (slot >= 0)
            processor.requestReceiverRingReset (slot);
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    }

    setPlayingRow (displayIndex, Refresh::always);
    notifyStarted();

    // The rebuild rebound the rows; the row of this generation follows from the start.
    if (onFollowChanged)
        onFollowChanged (clip.generationId, Follow::restart);
}

void GenerationPlaybackController::toggleLiveClip (int displayIndex, const Clip& clip)
{
    const auto* stored = manager.findGeneration (clip.generationId);
    if (stored == nullptr)
        return;

    OrvantisAudioProcessor::LiveClipState live;
    live.generationId = stored->id;
    live.midi = clip.midi;
    live.tempo = stored->generationTempo;
    live.loopLengthSeconds = clip.loopLengthSeconds;
    live.slot = slotFor (*stored);
    live.sampleRate = clip.sampleRate;

    OVLogger::getInstance()->logInfo ("LiveMode click row=" + juce::String (displayIndex) + " genId=" + firstEight (live.generationId)
                                      + " slot=" + juce::String (live.slot) + " loopDur=" + juce::String (live.loopLengthSeconds, 2));

    const auto before = processor.getNumLiveClips();
    const auto started = ! processor.isLiveClipPlaying (live.generationId);
    if (started)
        processor.setLiveClip (live);
    else
        processor.removeLiveClip (live.generationId);
    const auto after = processor.getNumLiveClips();

    if (before == 0 && after > 0)
        notifyStarted();
    if (before > 0 && after == 0)
        notifyStopped();

    setPlayingRow (after > 0 ? liveClipsPlaying : nothingPlaying);

    if (onFollowChanged)
        onFollowChanged (live.generationId, started ? Follow::startLive : Follow::stop);
    if (onLookChanged)
        onLookChanged();
}

void GenerationPlaybackController::arm (int displayIndex, const Clip& clip)
{
    const auto* stored = manager.findGeneration (clip.generationId);
    if (stored == nullptr)
        return;

    armClip (clip, stored->generationTempo, slotFor (*stored));

    const auto busy = ProcessorPlayback::isGenerationPlaybackActive (processor);
    if (busy && playingRow != displayIndex)
    {
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
        setPlayingRow (displayIndex);
    }
    else if (! busy && playingRow != displayIndex && playingRow != nothingPlaying)
    {
        setPlayingRow (nothingPlaying);
    }

    if (onLookChanged)
        onLookChanged();
}

void GenerationPlaybackController::rearm (const Generation& armed, const Clip* shownClip)
{
    // The row's piano roll holds the loop as the user left it (deleted notes included); a
    // generation without a row (hidden by the filter) re-arms from its stored loop.
    if (shownClip != nullptr)
    {
        armClip (*shownClip, armed.generationTempo, slotFor (armed));
        return;
    }

    const auto rate = GenerationTiming::effectiveSampleRate (armed, processor.getCurrentSampleRate());
    processor.armGenerationForSync (GenerationTiming::loopRegionMidi (armed, rate), armed.generationTempo,
                                    GenerationTiming::loopLengthSeconds (armed, rate), armed.id, slotFor (armed), rate);
}

void GenerationPlaybackController::loopChanged (int displayIndex, const Clip& clip)
{
    if (processor.isLiveModeEnabled())
    {
        if (auto live = processor.getLiveClip (clip.generationId))
        {
            if (clip.loopLengthSeconds > 0.0)
            {
                live->midi = clip.midi;
                live->loopLengthSeconds = clip.loopLengthSeconds;
                live->sampleRate = clip.sampleRate;
                if (processor.isLiveClipPlaying (clip.generationId))
                    processor.setLiveClip (*live);
            }
        }
        return;
    }

    // The playing generation switches to the new loop at the next bar line; the old loop plays
    // until then.
    if (processor.getPlayingGenerationId() == clip.generationId)
    {
        arm (displayIndex, clip);
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::atBarLine);
    }
}

void GenerationPlaybackController::route (int displayIndex, const Clip& clip, const juce::String& receiverUuid)
{
    manager.setTargetReceiverUuid (clip.generationId, receiverUuid);

    if (playingRow == displayIndex)
        routePlayingTo (receiverUuid);

    if (processor.getArmedGenerationId() == clip.generationId)
        if (const auto* stored = manager.findGeneration (clip.generationId))
            armClip (clip, stored->generationTempo, slotFor (*stored));
}

void GenerationPlaybackController::routePlayingTo (const juce::String& receiverUuid)
{
    processor.routePlayingGeneration (receiverUuid.isEmpty() ? -1 : processor.receiverRegistry.getSlotForUuid (receiverUuid));
}

void GenerationPlaybackController::generationDeleting (int displayIndex, const juce::String& id)
{
    const auto wasPlayingRow = playingRow;
    const auto armed = isArmed (id);
    const auto playsHere = wasPlayingRow == displayIndex;

    if (processor.isLiveModeEnabled() && processor.isLiveClipPlaying (id))
    {
        const auto before = processor.getNumLiveClips();
        processor.removeLiveClip (id);
        if (before > 0 && processor.getNumLiveClips() == 0)
        {
            notifyStopped();
            setPlayingRow (nothingPlaying);
        }
    }

    // Only the playing generation's deletion stops playback: an armed generation that waits is
    // disarmed, while another row's playback (or the selection) goes on.
    const auto isThePlayingGeneration = playsHere || (wasPlayingRow == nothingPlaying && processor.getPlayingGenerationId() == id);
    if (isThePlayingGeneration)
        processor.stopPlayback();
    if (isThePlayingGeneration || armed)
        processor.clearPendingGeneration();

    if (playsHere)
    {
        if (processor.isPlayBothEnabled())
            processor.stopMasterPhrase();
        setPlayingRow (nothingPlaying);
        notifyStopped();
    }
}

//==============================================================================
void GenerationPlaybackController::playOrStopSelected()
{
    const auto playing = ProcessorPlayback::isGenerationPlaybackActive (processor);
    OVLogger::getInstance()->logInfo ("PlaySel clicked: playing=" + juce::String (playing ? 1 : 0) + " row=" + juce::String (playingRow));

    if (playing && playingRow == selectionPlaying)
    {
        processor.stopPlayback();
        processor.stopAllParallelPlayback();
        setPlayingRow (nothingPlaying);
        notifyStopped();
        return;
    }

    const auto plan = SelectedPlayback::build (manager.getGenerations(), receiverMode,
                                               [this] (const juce::String& uuid) { return registry.getSlotForUuid (uuid); },
                                               processorRate());
    if (! plan.valid)
        return;

    SelectedPlayback::start (processor, plan);
    setPlayingRow (selectionPlaying, Refresh::always);
    notifyStarted();
}

void GenerationPlaybackController::stopAll()
{
    OVLogger::getInstance()->logInfo ("PANIC: Stopping all, resetting connections");
    processor.stopMasterPhrase();
    processor.stopPlayback();

    // The audio thread owns the rings: it empties them at its next block, silences every
    // receiver and counts the change, so no ring write can overlap the reset.
    processor.requestReceiverRingReset (-1);
    processor.requestHostAllNotesOff();
    processor.clearPreviewNotes();

    setPlayingRow (nothingPlaying);
}

void GenerationPlaybackController::stopWithMaster()
{
    processor.stopPlayback();
    setPlayingRow (nothingPlaying);
}

bool GenerationPlaybackController::followProcessor (const juce::StringArray& shownIds)
{
    if (! ProcessorPlayback::isGenerationPlaybackActive (processor))
    {
        wasPlaybackActive = false;
        return false;
    }

    const auto wasActive = wasPlaybackActive;
    wasPlaybackActive = true;

    if (playingRow == selectionPlaying)
        return true;

    const auto playingId = processor.getPlayingGenerationId();
    if (playingId.isEmpty())
        return false;

    if (wasActive && playingRow == liveClipsPlaying)
        return false;

    if (wasActive && juce::isPositiveAndBelow (playingRow, shownIds.size()) && shownIds[playingRow] == playingId)
        return false;

    const auto index = shownIds.indexOf (playingId);
    if (index < 0)
        return false;

    if (playingRow != index)
        setPlayingRow (index);
    else if (onFollowChanged)
        onFollowChanged (playingId, Follow::restart);
    return false;
}
