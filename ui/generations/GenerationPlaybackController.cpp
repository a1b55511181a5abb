/*
 * Passes play, stop, arm and route commands to the processor and keeps playingRow, a single mark
 * for what the list shows as playing: a display index, the selection, the live clips or nothing.
 * Commands change the processor first and then move the mark through setPlayingRow, with callbacks
 * telling the owner. Because the processor can also stop on its own, followProcessor has to be
 * called repeatedly to bring the mark back in line. It also refreshes the snapshot that
 * showsPlaying reads.
 */
#include "ui/generations/GenerationPlaybackController.h"

#include "core/engines/GenerationManager.h"
#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/generations/SelectedPlayback.h"

namespace
{
juce::String firstEight (const juce::String& id)
{
    return id.substring (0, 8);
}
} // namespace

GenerationPlaybackController::GenerationPlaybackController (GenerationManager& m, OrvantisAudioProcessor& p) : manager (m), processor (p)
{
    refreshSnapshot();
}

// Asks the processor afresh, unlike showsPlaying, because a command must act on the state at that
// moment and not on the last stored snapshot.
bool GenerationPlaybackController::isGenerationPlaybackActive() const
{
    return processor.getPlaybackSnapshot().isGenerationPlaybackActive();
}

void GenerationPlaybackController::refreshSnapshot()
{
    snapshot = processor.getPlaybackSnapshot();
}

//==============================================================================
void GenerationPlaybackController::setPlayingRow (int displayIndex, Refresh refresh)
{
    // Without a move the callback is skipped, unless Refresh::always asks for it. The row is
    // stored before the callback runs, so a listener that reads it sees the new value.
    if (playingRow == displayIndex && refresh == Refresh::whenMoved)
        return;

    playingRow = displayIndex;
    if (onPlayingRowChanged)
        onPlayingRowChanged();
}

void GenerationPlaybackController::setReceiverMode (bool on) noexcept
{
    processor.setReceiverModeEnabled (on);
}

bool GenerationPlaybackController::isReceiverMode() const noexcept
{
    return processor.isReceiverModeEnabled();
}

int GenerationPlaybackController::slotFor (const Generation& generation) const
{
    return processor.slotForGeneration (generation);
}

int GenerationPlaybackController::previewSlotFor (const juce::String& receiverUuid) const
{
    return isReceiverMode() ? processor.slotForReceiver (receiverUuid) : -1;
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
    const auto rate = processor.getCurrentSampleRate();
    return rate > 0.0 ? rate : Generation::fallbackSampleRate;
}

//==============================================================================
bool GenerationPlaybackController::showsPlaying (int displayIndex, const Generation& generation) const
{
    // Taken from the stored snapshot, so all rows get the same answer until the next refresh.
    const auto busy = snapshot.isGenerationPlaybackActive();

    if (playingRow == displayIndex)
        return true;
    if (playingRow == liveClipsPlaying)
        return processor.isLiveModeEnabled() && processor.isLiveClipPlaying (generation.id);
    // Playback can run before followProcessor has moved the mark; the row is then found by its id.
    if (playingRow == nothingPlaying)
        return busy && processor.getPlayingGenerationId() == generation.id;
    if (playingRow == selectionPlaying)
        return busy && generation.isSelectedForPlay;
    return false;
}

// Stricter than showsPlaying: outside live mode, a row that sounds as part of the selection, or is
// known only by its id, does not count here.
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

void GenerationPlaybackController::armClip (const Generation& generation, const Clip& clip)
{
    processor.armGeneration (generation, clip.midi, clip.loopLengthSeconds, clip.sampleRate);
}

void GenerationPlaybackController::togglePlay (int displayIndex, const Clip& clip)
{
    if (playingRow == displayIndex)
    {
        processor.stopGeneration();
        setPlayingRow (nothingPlaying);
        notifyStopped();
        return;
    }

    if (isGenerationPlaybackActive())
    {
        // A selection is ended by both stop calls, as in playOrStopSelected.
        const auto wasSelection = playingRow == selectionPlaying;
        processor.stopGeneration();
        if (wasSelection)
            processor.stopAllParallelPlayback();
    }

    const auto* stored = manager.findGeneration (clip.generationId);
    if (stored == nullptr)
        return;

    OVLogger::getInstance()->logInfo ("Play loop " + juce::String (clip.loopStart, 2) + "-" + juce::String (clip.loopEnd, 2)
                                      + "s tempo=" + juce::String (stored->generationTempo, 1));
    processor.playGeneration (*stored, clip.midi, clip.loopLengthSeconds, clip.sampleRate);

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

    // The counts around the change find the edges: 0 to 1 sends the started notice, 1 to 0 the
    // stopped notice, and 1 to 2 sends neither.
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

    // One mark stands for all live clips; showsPlaying tells the rows apart by asking for each id.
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

    armClip (*stored, clip);

    // With row 2 playing, arming row 4 asks for a start in the next block and moves the mark to 4.
    // Arming the row that already plays leaves the mark, and when nothing plays, a leftover mark
    // on something else is cleared.
    const auto busy = isGenerationPlaybackActive();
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
        armClip (armed, *shownClip);
        return;
    }

    // One rate serves the loop's events, its length and the arming, as sample positions read at
    // another rate would shift in time.
    const auto rate = GenerationTiming::effectiveSampleRate (armed, processor.getCurrentSampleRate());
    processor.armGeneration (armed, GenerationTiming::loopRegionMidi (armed, rate), GenerationTiming::loopLengthSeconds (armed, rate),
                             rate);
}

void GenerationPlaybackController::loopChanged (int displayIndex, const Clip& clip)
{
    if (processor.isLiveModeEnabled())
    {
        // Tempo and slot stay as the live clip has them; only the loop's notes, length and rate
        // are replaced. A loop without length, or a clip that is not playing, changes nothing.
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
        // Arming comes first, so that the new loop is the one waiting when the bar-line start is
        // requested.
        arm (displayIndex, clip);
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::atBarLine);
    }
}

void GenerationPlaybackController::route (int displayIndex, const Clip& clip, const juce::String& receiverUuid)
{
    // The manager is updated first, because the armed clip below is armed again from the stored
    // generation and has to carry the new receiver.
    manager.setTargetReceiverUuid (clip.generationId, receiverUuid);

    if (playingRow == displayIndex)
        routePlayingTo (receiverUuid);

    if (processor.getArmedGenerationId() == clip.generationId)
        if (const auto* stored = manager.findGeneration (clip.generationId))
            armClip (*stored, clip);
}

void GenerationPlaybackController::routePlayingTo (const juce::String& receiverUuid)
{
    processor.routePlayingGeneration (processor.slotForReceiver (receiverUuid));
}

void GenerationPlaybackController::generationDeleting (int displayIndex, const juce::String& id)
{
    // Kept from before the live branch, which can move the mark to nothingPlaying; the later test
    // would then take a removed live clip for a generation playing without a marked row.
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
    // With row 2 playing and row 4 armed, deleting row 4 skips this stop and only clears the
    // pending generation.
    if (isThePlayingGeneration)
        processor.stopGeneration();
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
    const auto playing = isGenerationPlaybackActive();
    OVLogger::getInstance()->logInfo ("PlaySel clicked: playing=" + juce::String (playing ? 1 : 0) + " row=" + juce::String (playingRow));

    // Both tests are needed: after playback ended by itself the mark can still be
    // selectionPlaying, and the press then starts the selection again.
    if (playing && playingRow == selectionPlaying)
    {
        processor.stopGeneration();
        processor.stopAllParallelPlayback();
        setPlayingRow (nothingPlaying);
        notifyStopped();
        return;
    }

    const auto plan = SelectedPlayback::build (
        manager.getGenerations(), isReceiverMode(), [this] (const juce::String& uuid) { return processor.slotForReceiver (uuid); },
        processorRate());
    // An invalid plan returns before anything is touched, so current playback and the mark stay as
    // they are.
    if (! plan.valid)
        return;

    SelectedPlayback::start (processor, plan);
    // The forced refresh matters when the mark is already selectionPlaying from a playback that
    // ended by itself.
    setPlayingRow (selectionPlaying, Refresh::always);
    notifyStarted();
}

// Clears the mark but does not call onPlaybackStopped; stopWithMaster does the same.
void GenerationPlaybackController::stopAll()
{
    OVLogger::getInstance()->logInfo ("PANIC: Stopping all, resetting connections");
    processor.stopMasterPhrase();
    processor.stopGeneration();

    // The audio thread owns the rings: it empties them at its next block, silences every
    // receiver and counts the change, so no ring write can overlap the reset.
    processor.requestReceiverRingReset (-1);
    processor.requestHostAllNotesOff();
    processor.clearPreviewNotes();

    setPlayingRow (nothingPlaying);
}

void GenerationPlaybackController::stopWithMaster()
{
    processor.stopGeneration();
    setPlayingRow (nothingPlaying);
}

// Counts only the rows that pass the filter, so favoritesOnly must match what the list shows. With
// favourites A and C and a plain B between them, C is 1 with the filter and 2 without, and B is -1
// with it.
int GenerationPlaybackController::displayIndexOf (const juce::String& generationId, bool favoritesOnly) const
{
    int index = 0;
    for (const auto& generation : manager.getGenerations())
    {
        if (favoritesOnly && ! generation.isFavorite)
            continue;
        if (generation.id == generationId)
            return index;
        ++index;
    }
    return -1;
}

// True comes back only while the selection plays; every other path returns false.
// wasPlaybackActive carries the state from one call to the next, which is how a start is told from
// steady playback.
bool GenerationPlaybackController::followProcessor (bool favoritesOnly)
{
    refreshSnapshot();
    if (! snapshot.isGenerationPlaybackActive())
    {
        // The processor stopped on its own (the host stopped with DAW-Sync, a recording started):
        // the marked row no longer plays, so its button no longer offers to stop it.
        if (wasPlaybackActive && (playingRow >= 0 || playingRow == selectionPlaying))
            setPlayingRow (nothingPlaying);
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

    const auto index = displayIndexOf (playingId, favoritesOnly);
    // A generation hidden by the filter has no row, so the mark stays; an unchanged row in steady
    // playback needs nothing.
    if (index < 0 || (wasActive && index == playingRow))
        return false;

    // After togglePlay has marked row 3, the first call finds index 3 again and only restarts the
    // following; when another generation has taken over, the mark moves to its row instead.
    if (playingRow != index)
        setPlayingRow (index);
    else if (onFollowChanged)
        onFollowChanged (playingId, Follow::restart);
    return false;
}
